#include "QtForm.h"

#include "WindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

void TFormWidget::closeEvent(QCloseEvent* Event) {
    Event->accept();
    FEvents.Closed();
}

void TFormWidget::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) &&
        minimumSize() == maximumSize())
        // Once the state change is through.
        QMetaObject::invokeMethod(
            this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); },
            Qt::QueuedConnection);
}

void TFormWidget::keyPressEvent(QKeyEvent* Event) {
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        Event->modifiers() == Qt::NoModifier && FEvents.DialogKey(dkEnter)) {
        Event->accept();
        return;
    }
    QWidget::keyPressEvent(Event);
}

bool TFormWidget::nativeEvent(const QByteArray& EventType, void* Message, qintptr* Result) {
    if (PropertyChanged && EventType == "xcb_generic_event_t") {
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        if ((Event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            PropertyChanged(static_cast<const xcb_property_notify_event_t*>(Message)->atom);
    }
    return QWidget::nativeEvent(EventType, Message, Result);
}

// The form's window as the X server and the window manager see it.
struct TQtForm::TX11 : TWindowManager {
    using TWindowManager::TWindowManager;
};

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
    : TQtHandle(new TFormWidget(Events), Events) {
    Widget()->PropertyChanged = [this](std::uint32_t Atom) { PropertyChanged(Atom); };
}

TQtForm::~TQtForm() = default;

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
    if (!FX11)
        if (auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            if (X11->connection())
                FX11 = std::make_unique<TX11>(X11->connection());
    if (Centred) {
        // The whole window, frame included, is centred where the window manager tells its
        // frame before the window appears; elsewhere the client area is, until the window
        // manager tells the frame after mapping.
        const auto Frame = FX11 ? FX11->FrameBeforeMapping(Window) : std::nullopt;
        FCentreOnFrame = FX11 && !Frame;
        Window->setGeometry(CentredClientArea(Frame.value_or(QMargins())));
    }
    if (FX11 && FStayOnTop)
        FX11->AskForLayerOnTop(Window);
    Window->show();
}

QRect TQtForm::CentredClientArea(const QMargins& Frame) const {
    QWidget* Window = Widget();
    const QRect Area =
        (Window->screen() ? Window->screen() : QGuiApplication::primaryScreen())->geometry();
    // setGeometry places the client area, leaving the frame to the window manager.
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, FSize.grownBy(Frame), Area)
        .marginsRemoved(Frame);
}

void TQtForm::PropertyChanged(std::uint32_t Atom) {
    if (!FX11)
        return;
    if (Atom == FX11->Extents && FCentreOnFrame) {
        // Moved once, as soon as the frame is known, before much of it is drawn.
        if (const auto Frame = FX11->Frame(Widget())) {
            FCentreOnFrame = false;
            const QRect Client = CentredClientArea(*Frame);
            if (Client != Widget()->geometry())
                Widget()->setGeometry(Client);
        }
    } else if (Atom == FX11->State && FBorderStyle == bsDialog) {
        FX11->KeepSize(Widget());
    }
}

void TQtForm::Close() {
    Widget()->close();
}
