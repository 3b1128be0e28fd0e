#include "StdCtrls.h"

#include <string>

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner) {
    SetHandle(WidgetSet().CreateLabel(*this));
}

TButton::TButton(TComponent* AOwner)
    : TControl(AOwner) {
    SetHandle(WidgetSet().CreateButton(*this));
}

TCheckBox::TCheckBox(TComponent* AOwner)
    : TControl(AOwner) {
    auto Handle = WidgetSet().CreateCheckBox(*this);
    FCheckBox = Handle.get();
    SetHandle(std::move(Handle));
}

TMemo::TMemo(TComponent* AOwner)
    : TControl(AOwner) {
    auto Handle = WidgetSet().CreateMemo(*this);
    FMemo = Handle.get();
    SetHandle(std::move(Handle));
    SetScrollBars(ssNone);
}

void TMemo::SetText(const String& Value) {
    FText = Value;
    FMemo->SetText(FText);
}

void TMemo::SetLines(const std::vector<String>& Lines) {
    std::string Joined;
    for (const String& Line : Lines)
        Joined.append(Line.View()).append("\n");
    SetText(Joined);
}

void TMemo::CopyToClipboard() {
    const TWSMemo::TSelection Selected = FMemo->Selection();
    if (Selected.Length == 0)
        return;
    WidgetSet().SetClipboardText(
        Selected.Length == FText.Length()
            ? FText
            : String(FText.View().substr(Selected.Start, Selected.Length)));
}
