#include "QtForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

void TFormWidget::closeEvent(QCloseEvent* Event) {
    Event->accept();
    FEvents.Closed();
}

namespace {

template <class T> using TXReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TXReply<T> Owned(T* Reply) {
    return TXReply<T>(Reply, &std::free);
}

// Asks the window manager for the frame it will put around a window that is not mapped
// yet (_NET_REQUEST_FRAME_EXTENTS).
class TFrameRequest {
public:
    explicit TFrameRequest(QWidget* Window)
        : FWindow(Window) {
        auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        FConnection = X11 ? X11->connection() : nullptr;
        if (!FConnection)
            return;
        // Everything about the root window is asked before the window is created, so
        // that the answers do not wait behind its creation.
        const auto RequestCookie = AtomCookie("_NET_REQUEST_FRAME_EXTENTS");
        const auto ExtentsCookie = AtomCookie("_NET_FRAME_EXTENTS");
        const auto SupportedCookie = AtomCookie("_NET_SUPPORTED");
        const xcb_atom_t Request = Atom(RequestCookie), Supported = Atom(SupportedCookie);
        FExtents = Atom(ExtentsCookie);
        const xcb_window_t Root = RootWindow();
        if (!Request || !Supported || !FExtents || !Root)
            return;
        // Only a window manager that says it answers is asked; another would keep us waiting.
        const auto List = Owned(xcb_get_property_reply(
            FConnection,
            xcb_get_property(FConnection, false, Root, Supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!List || List->format != 32)
            return;
        const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(List.get()));
        const int Count = xcb_get_property_value_length(List.get()) / 4;
        if (std::find(Atoms, Atoms + Count, Request) == Atoms + Count)
            return;

        FId = static_cast<xcb_window_t>(Window->winId());
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = FId;
        Message.type = Request;
        xcb_send_event(FConnection, false, Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&Message));
        xcb_flush(FConnection);
    }

    // The frame's left, top, right and bottom, in the window's pixels; none where the
    // window manager does not answer within a moment.
    QMargins Frame() const {
        if (!FId)
            return {};
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        for (;;) {
            const auto Value = Owned(xcb_get_property_reply(
                FConnection,
                xcb_get_property(FConnection, false, FId, FExtents, XCB_ATOM_CARDINAL, 0, 4),
                nullptr));
            if (Value && Value->format == 32 && xcb_get_property_value_length(Value.get()) == 16) {
                // Left, right, top, bottom, in the server's pixels.
                const auto* E =
                    static_cast<const std::uint32_t*>(xcb_get_property_value(Value.get()));
                const qreal Ratio = FWindow->devicePixelRatioF();
                return QMargins(qRound(E[0] / Ratio), qRound(E[2] / Ratio), qRound(E[1] / Ratio),
                                qRound(E[3] / Ratio));
            }
            if (std::chrono::steady_clock::now() >= Deadline)
                return {};
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    xcb_intern_atom_cookie_t AtomCookie(const char* Name) const {
        return xcb_intern_atom(FConnection, false, std::strlen(Name), Name);
    }
    xcb_atom_t Atom(xcb_intern_atom_cookie_t Cookie) const {
        const auto R = Owned(xcb_intern_atom_reply(FConnection, Cookie, nullptr));
        return R ? R->atom : XCB_ATOM_NONE;
    }
    // The root window of the screen that DISPLAY names, where the toolkit puts its windows.
    xcb_window_t RootWindow() const {
        char* Host = nullptr;
        int Display = 0, Screen = 0;
        if (xcb_parse_display(nullptr, &Host, &Display, &Screen))
            std::free(Host);
        for (auto It = xcb_setup_roots_iterator(xcb_get_setup(FConnection)); It.rem;
             xcb_screen_next(&It), --Screen)
            if (Screen <= 0)
                return It.data->root;
        return 0;
    }

    QWidget* FWindow;
    xcb_connection_t* FConnection = nullptr;
    xcb_atom_t FExtents = XCB_ATOM_NONE;
    xcb_window_t FId = 0;
};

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
        // The whole window, frame included, is centred where the window manager tells its
        // frame before the window appears; elsewhere the client area is. setGeometry places
        // the client area, leaving the frame to the window manager.
        const QMargins Frame = TFrameRequest(Window).Frame();
        const QRect Whole =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, FSize.grownBy(Frame), Area);
        Window->setGeometry(Whole.marginsRemoved(Frame));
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
