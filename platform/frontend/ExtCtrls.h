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

// A captioned box of mutually exclusive choices, laid out column by column.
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

protected:
    void BoundsChanged() override { ArrangeItems(); }

private:
    // A move of the selection to another item is a click.
    void Changed() override;
    void ArrangeItems();

    TWSRadioGroup* FGroup;
    std::vector<String> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
};
