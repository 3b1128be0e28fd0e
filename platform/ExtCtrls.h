#pragma once

#include "Controls.h"

#include <vector>

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    void SetBevelOuter(TBevelCut Value);

protected:
    int BevelSize() const override { return FBevelOuter == bvNone ? 0 : 1; }

private:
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
    int ItemIndex() const;
    void SetItemIndex(int Value);

    // Where item Index sits inside the group, as Left, Top, Width, Height.
    struct TRect {
        int Left, Top, Width, Height;
    };
    TRect ItemRect(int Index) const;

protected:
    void CaptionChanged() override;
    void BoundsChanged() override { ArrangeButtons(); }

private:
    void ArrangeButtons();
    void UpdateTabStop();
    // Moves the focus and the selection Step items on from item Index, round the ends.
    void StepFrom(int Index, int Step);

    std::vector<String> FItems;
    int FColumns = 1;
    int FItemIndex = -1;
    class QButtonGroup* FGroup;
};
