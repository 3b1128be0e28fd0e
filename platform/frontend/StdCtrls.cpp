/*
 * Gives the standard controls their behaviour on top of the widget set. A constructor makes the
 * widget and hands it to TakeHandle; later calls go to that widget, while TMemo also keeps its
 * text itself.
 */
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

void TMemo::SetText(const String& Value) {
    FText = Value;
    FMemo->SetText(FText);
}

void TMemo::SetLines(const std::vector<String>& Lines) {
    // Two lines "a" and "b" become "a\nb\n"; an empty list gives an empty text.
    std::string Joined;
    for (const String& Line : Lines)
        Joined.append(Line.View()).append("\n");
    SetText(Joined);
}

void TMemo::CopyToClipboard() {
    const TWSMemo::TSelection Selected = FMemo->Selection();
    if (Selected.Length == 0)
        return;
    // A part of the text shares its characters too.
    WidgetSet().SetClipboardText(FText.Slice(Selected.Start, Selected.Length));
}

void TMemo::CopyRequested() {
    Application->Dispatch([this](TObject*) { CopyToClipboard(); }, this);
}
