#include "StdCtrls.h"

#include "Forms.h"

#include <string>

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner) {
    TakeHandle(WidgetSet().CreateLabel(*this));
}

TButton::TButton(TComponent* AOwner)
    : TControl(AOwner) {
    TakeHandle(WidgetSet().CreateButton(*this));
}

bool TButton::AccessKeyPressed() {
    SetFocus();
    Click();
    return true;
}

bool TButton::EnterPressed() {
    Click();
    return true;
}

bool TCheckBox::AccessKeyPressed() {
    SetFocus();
    // No Click here, unlike in TButton: the change of the mark comes back through Changed, which
    // makes the click.
    SetChecked(!Checked());
    return true;
}

TCheckBox::TCheckBox(TComponent* AOwner)
    : TControl(AOwner) {
    FCheckBox = TakeHandle(WidgetSet().CreateCheckBox(*this));
}

TMemo::TMemo(TComponent* AOwner)
    : TControl(AOwner) {
    FMemo = TakeHandle(WidgetSet().CreateMemo(*this));
    SetScrollBars(ssNone);
}

void TMemo::SetLines(const std::vector<String>& Lines) {
    // Two lines "a" and "b" become "a\nb\n"; an empty list gives an empty text.
    std::string Joined;
    for (const String& Line : Lines)
        Joined.append(Line.View()).append("\n");
    SetText(Joined);
}

void TMemo::CopyToClipboard() {
    const String Selected = FMemo->SelText();
    if (!Selected.IsEmpty())
        WidgetSet().SetClipboardText(Selected);
}

void TMemo::CopyRequested() {
    Application->Dispatch([this](TObject*) { CopyToClipboard(); }, this);
}
