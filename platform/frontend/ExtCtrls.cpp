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
    const int From = FGroup->ItemIndex();
    FItemIndex = Value;
    FGroup->SetItemIndex(ItemIndex());
    Selected(From);
}

void TRadioGroup::Changed() {
    const int From = ItemIndex();
    FItemIndex = FGroup->ItemIndex();
    Selected(From);
}

void TRadioGroup::Selected(int From) {
    FGroup->SetTabItem(TabItem());
    if (ItemIndex() >= 0 && ItemIndex() != From)
        Click();
}

int TRadioGroup::StepItem(int Index, int Steps) const {
    const int Count = static_cast<int>(FItems.size());
    return Count == 0 ? -1 : ((Index + Steps) % Count + Count) % Count;
}

int TRadioGroup::TabItem() const {
    return ItemIndex() >= 0 ? ItemIndex() : FItems.empty() ? -1 : 0;
}

void TRadioGroup::ItemStepped(int Item, int Steps) {
    const int Next = StepItem(Item, Steps);
    if (Next < 0)
        return;
    // The focus moves first. An item that gets the focus may report itself chosen (Win32's
    // radio buttons do); the move is a click once either way.
    FGroup->SetTabItem(Next);
    SetFocus();
    const int From = ItemIndex();
    FItemIndex = Next;
    FGroup->SetItemIndex(Next);
    Selected(From);
}

bool TRadioGroup::AccessKeyPressed() {
    SetFocus();
    return true;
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
