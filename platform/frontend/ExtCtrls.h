#pragma once

#include "Controls.h"

#include <vector>

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    void SetBevelOuter(TBevelCut Value);

protected:
    int BevelSize() const override { return FBevelOuter == bvNone ? 0 : 1; }

private:
    TWSPanel* FPanel;
    TBevelCut FBevelOuter = bvRaised;
};

// A captioned box of mutually exclusive choices, laid out column by column. Tab enters it at
// its selected item, the first one when none is; the arrow keys move the selection through
// the items in their order, round the ends.
class TRadioGroup : public TControl {
public:
    explicit TRadioGroup(TComponent* AOwner);

    const std::vector<String>& Items() const { return FItems; }
    void SetItems(const std::vector<String>& Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    // -1 when no item is selected.
    int ItemIndex() const;
    void SetItemIndex(int Value);

    // Where item Index sits inside the group.
    TRect ItemRect(int Index) const;
    // The item Steps on from item Index, round the ends; -1 without items.
    int StepItem(int Index, int Steps) const;
    // The item that Tab enters the group at; -1 without items.
    int TabItem() const;

    bool TabStop() const override { return !FItems.empty(); }

protected:
    void BoundsChanged() override { ArrangeItems(); }
    // The access key gives the group the focus.
    bool AccessKeyPressed() override;

private:
    // Only a move of the selection to another item is a change, and a click.
    void Changed() override;
    void ItemStepped(int Item, int Steps) override;
    // After the selection changed from From: Tab enters at the selected item, and a move to
    // another item is a click.
    void Selected(int From);
    void ArrangeItems();

    TWSRadioGroup* FGroup;
    std::vector<String> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
};
