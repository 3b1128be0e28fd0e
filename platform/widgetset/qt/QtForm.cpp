#include "QtForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>

void TFormWidget::closeEvent(QCloseEvent* Event) {
    Event->accept();
    FEvents.Closed();
}

namespace {

Qt::WindowFlags WindowFlagsFor(TBorderStyle Border, bool StayOnTop) {
    Qt::WindowFlags Flags = Qt::Window;
    if (Border == bsDialog)
        Flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    if (StayOnTop)
        Flags |= Qt::WindowStaysOnTopHint;
    return Flags;
}

} // namespace

TQtForm::TQtForm(TWSControlEvents& Events)
    : TQtHandle(new TFormWidget(Events)) {}

void TQtForm::SetBounds(const TRect& Bounds) {
    // The window is placed when it is shown; only its size is the form's.
    FSize = QSize(Bounds.Width, Bounds.Height);
    if (FBorderStyle == bsDialog)
        Widget()->setFixedSize(FSize);
    else
        Widget()->resize(FSize);
}

void TQtForm::SetCaption(const String& Value) {
    Widget()->setWindowTitle(ToQString(Value));
}

void TQtForm::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    ApplyWindowFlags();
    SetBounds({0, 0, FSize.width(), FSize.height()});
}

void TQtForm::SetStayOnTop(bool Value) {
    if (Value == FStayOnTop)
        return;
    FStayOnTop = Value;
    ApplyWindowFlags();
}

void TQtForm::ApplyWindowFlags() {
    const Qt::WindowFlags Flags = WindowFlagsFor(FBorderStyle, FStayOnTop);
    if (QWindow* Window = Widget()->windowHandle()) {
        // A live window: change its flags in place and tell the widget without letting
        // it re-create the native window.
        Window->setFlags(Flags);
        Widget()->overrideWindowFlags(Flags);
    } else {
        Widget()->setWindowFlags(Flags);
    }
}

void TQtForm::Show(bool Centred) {
    TFormWidget* Window = Widget();
    if (Centred) {
        const QRect Area =
            (Window->screen() ? Window->screen() : QGuiApplication::primaryScreen())->geometry();
        // The window manager's frame is unknown until the window is mapped, so the client
        // area is what gets centred: setGeometry places it without the frame, where move
        // would put the frame's corner at the client area's centred corner.
        Window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, FSize, Area));
    }
    Window->show();
    // The first control in the Tab order starts with the focus.
    if (!Window->focusWidget())
        for (QWidget* W = Window->nextInFocusChain(); W != Window; W = W->nextInFocusChain())
            if (W->isVisibleTo(Window) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus)) {
                W->setFocus(Qt::TabFocusReason);
                break;
            }
}

void TQtForm::Close() {
    Widget()->close();
}
