#include "ExtCtrls.h"

#include "Forms.h"

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner) {
    FPanel = TakeHandle(WidgetSet().CreatePanel(*this));
    SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    FPanel->SetBevelOuter(Value);
    AlignControls();
}

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner) {
    FGroup = TakeHandle(WidgetSet().CreateRadioGroup(*this));
}

void TRadioGroup::SetItems(const std::vector<String>& Value) {
    FItems = Value;
    FGroup->SetItems(FItems);
    ArrangeItems();
    // Kept for items that come later, as the layout may give the index first.
    SetItemIndex(FItemIndex);
}

void TRadioGroup::SetColumns(int Value) {
    FColumns = Value < 1 ? 1 : Value;
    ArrangeItems();
}

int TRadioGroup::ItemIndex() const {
    return FItemIndex >= 0 && FItemIndex < static_cast<int>(FItems.size()) ? FItemIndex : -1;
}

void TRadioGroup::SetItemIndex(int Value) {
    FItemIndex = Value;
    FGroup->SetItemIndex(ItemIndex());
}

void TRadioGroup::Changed() {
    FItemIndex = FGroup->ItemIndex();
    Click();
}

TRect TRadioGroup::ItemRect(int Index) const {
    const int Count = static_cast<int>(FItems.size());
    const int Rows = (Count + FColumns - 1) / FColumns;
    // Items are placed for the text height the layout was made for, like every other
    // coordinate of it.
    const auto* Form = dynamic_cast<const TForm*>(Owner());
    const int TextHeight = Form ? Form->TextHeight() : WidgetSet().TextHeight(Font());
    const int CellWidth = (Width() - 10) / FColumns;
    const int FreeHeight = Height() - TextHeight - 5;
    const int CellHeight = Rows > 0 ? FreeHeight / Rows : 0;
    const int TopMargin = TextHeight + 1 + (Rows > 0 ? FreeHeight % Rows : 0) / 2;
    return {8 + (Index / Rows) * CellWidth, TopMargin + (Index % Rows) * CellHeight, CellWidth,
            CellHeight};
}

void TRadioGroup::ArrangeItems() {
    std::vector<TRect> Cells;
    for (int I = 0; I < static_cast<int>(FItems.size()); ++I)
        Cells.push_back(ItemRect(I));
    FGroup->SetItemBounds(Cells);
}
