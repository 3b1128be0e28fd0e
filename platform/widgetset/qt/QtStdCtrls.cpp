/*
 * Turns calls on labels, buttons, check boxes and memos into calls on one Qt widget each, and what
 * the user does there into calls on Events. Each constructor hands its new widget to TQtHandle,
 * which deletes it with the handle. The callbacks hold Events by reference, so it has to outlive
 * the handle.
 */
#include "QtStdCtrls.h"

TQtLabel::TQtLabel(TWSControlEvents& Events)
    : TQtHandle(new TClickableWidget<QLabel>, Events) {
    // Qt's default guesses the format and would render a caption that looks like HTML as rich
    // text.
    Widget()->setTextFormat(Qt::PlainText);
    Widget()->Clicked = [&Events] { Events.Clicked(); };
}

void TQtLabel::SetCaption(const String& Value) {
    Widget()->setText(ToQString(Value));
}

TQtButton::TQtButton(TWSControlEvents& Events)
    : TQtHandle(new QPushButton, Events) {
    // In a dialog Qt makes push buttons auto-default, and Enter would then click them.
    Widget()->setAutoDefault(false);
    QObject::connect(Widget(), &QPushButton::clicked, [&Events] { Events.Clicked(); });
}

void TQtButton::SetCaption(const String& Value) {
    Widget()->setText(ToQString(Value));
}

TQtCheckBox::TQtCheckBox(TWSControlEvents& Events)
    : TQtHandle(new QCheckBox, Events) {
    // toggled fires for a change made by SetChecked as well as by the user, but not when the value
    // stays the same.
    QObject::connect(Widget(), &QCheckBox::toggled, [&Events] { Events.Changed(); });
}

void TQtCheckBox::SetCaption(const String& Value) {
    Widget()->setText(ToQString(Value));
}

bool TQtCheckBox::Checked() const {
    return Widget()->isChecked();
}

void TQtCheckBox::SetChecked(bool Value) {
    Widget()->setChecked(Value);
}

void TQtCheckBox::SetAlignment(TLeftRight Value) {
    // Right to left puts the box after its caption: with taLeftJustify the text is on the left.
    Widget()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

TQtMemo::TQtMemo(TWSMemoEvents& Events)
    : TQtHandle(new TMemoView, Events) {
    Widget()->Clicked = [&Events] { Events.Clicked(); };
    Widget()->CopyRequested = [&Events] { Events.CopyRequested(); };
}

void TQtMemo::SetText(const String& Value) {
    Widget()->Host().SetText(Value);
}

const String& TQtMemo::Text() const {
    return Widget()->Host().Text();
}

void TQtMemo::SelectAll() {
    Widget()->Host().SelectAll();
}

String TQtMemo::SelText() const {
    return Widget()->Host().SelText();
}

void TQtMemo::SetReadOnly(bool Value) {
    Widget()->Host().SetReadOnly(Value);
}

void TQtMemo::SetWordWrap(bool Value) {
    Widget()->Host().SetWordWrap(Value);
}

void TQtMemo::SetScrollBars(TScrollStyle Value) {
    // Each bar is shown always or never, whatever the text's size: ssVertical gives Vertical true
    // and Horizontal false.
    const bool Vertical = Value == ssVertical || Value == ssBoth;
    const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
    Widget()->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Widget()->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
}

void TQtMemo::SetBorderStyle(TBorderStyle Value) {
    Widget()->setFrameStyle(Value != bsNone ? QFrame::StyledPanel | QFrame::Sunken
                                            : QFrame::NoFrame);
}
