#include "QtForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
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
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

void TFormWidget::closeEvent(QCloseEvent* Event) {
    Event->accept();
    FEvents.Closed();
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

namespace {

template <class T> using TXReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TXReply<T> Owned(T* Reply) {
    return TXReply<T>(Reply, &std::free);
}

// The layer of IceWM's older hints (_WIN_LAYER) that stays above normal windows.
constexpr std::uint32_t WinLayerOnTop = 6;

} // namespace

// The form's window as the X server and the window manager see it.
struct TQtForm::TX11 {
    xcb_connection_t* Connection;
    xcb_window_t Root = 0;
    xcb_atom_t RequestExtents, Extents, State, MaximizedVert, MaximizedHorz, FullScreen, Layer;
    // The window manager answers _NET_REQUEST_FRAME_EXTENTS, as it says.
    bool Answers = false;

    // Everything about the root window is asked before the window is created, so that the
    // answers do not wait behind its creation.
    explicit TX11(xcb_connection_t* AConnection)
        : Connection(AConnection) {
        const char* Names[] = {"_NET_SUPPORTED",
                               "_NET_REQUEST_FRAME_EXTENTS",
                               "_NET_FRAME_EXTENTS",
                               "_NET_WM_STATE",
                               "_NET_WM_STATE_MAXIMIZED_VERT",
                               "_NET_WM_STATE_MAXIMIZED_HORZ",
                               "_NET_WM_STATE_FULLSCREEN",
                               "_WIN_LAYER",
                               "_NET_SUPPORTING_WM_CHECK",
                               "_NET_WM_NAME",
                               "UTF8_STRING"};
        xcb_intern_atom_cookie_t Cookies[std::size(Names)];
        for (std::size_t I = 0; I < std::size(Names); ++I)
            Cookies[I] = xcb_intern_atom(Connection, false, std::strlen(Names[I]), Names[I]);
        xcb_atom_t Atoms[std::size(Names)];
        for (std::size_t I = 0; I < std::size(Names); ++I) {
            const auto R = Owned(xcb_intern_atom_reply(Connection, Cookies[I], nullptr));
            Atoms[I] = R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        const xcb_atom_t Supported = Atoms[0];
        RequestExtents = Atoms[1];
        Extents = Atoms[2];
        State = Atoms[3];
        MaximizedVert = Atoms[4];
        MaximizedHorz = Atoms[5];
        FullScreen = Atoms[6];
        Layer = Atoms[7];
        Root = RootWindow();
        // Only a window manager that says it answers is asked; another would keep us waiting.
        // Fluxbox says so and never answers: it tells the frame only after mapping.
        if (Root && Supported && RequestExtents) {
            const auto List = Property(Root, Supported, XCB_ATOM_ATOM, 4096);
            Answers = std::find(List.begin(), List.end(), RequestExtents) != List.end() &&
                      WindowManagerName(Atoms[8], Atoms[9], Atoms[10]) != "Fluxbox";
        }
    }

    // The name the window manager gives itself on its check window.
    std::string WindowManagerName(xcb_atom_t Check, xcb_atom_t Name, xcb_atom_t Utf8) const {
        const auto Window = Property(Root, Check, XCB_ATOM_WINDOW, 1);
        if (Window.size() != 1)
            return {};
        const auto Value = Owned(xcb_get_property_reply(
            Connection, xcb_get_property(Connection, false, Window[0], Name, Utf8, 0, 64),
            nullptr));
        if (!Value || Value->format != 8)
            return {};
        return {static_cast<const char*>(xcb_get_property_value(Value.get())),
                std::size_t(xcb_get_property_value_length(Value.get()))};
    }

    std::vector<std::uint32_t> Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type,
                                        std::uint32_t Longs) const {
        const auto Value = Owned(xcb_get_property_reply(
            Connection, xcb_get_property(Connection, false, Window, Name, Type, 0, Longs),
            nullptr));
        if (!Value || Value->format != 32)
            return {};
        const auto* First = static_cast<const std::uint32_t*>(xcb_get_property_value(Value.get()));
        return {First, First + xcb_get_property_value_length(Value.get()) / 4};
    }

    // The frame's left, top, right and bottom in the window's pixels, once the window manager
    // has told it.
    std::optional<QMargins> Frame(QWidget* Window) const {
        const auto E = Property(Id(Window), Extents, XCB_ATOM_CARDINAL, 4);
        if (E.size() != 4)
            return std::nullopt;
        // Left, right, top, bottom, in the server's pixels.
        const qreal Ratio = Window->devicePixelRatioF();
        return QMargins(qRound(E[0] / Ratio), qRound(E[2] / Ratio), qRound(E[1] / Ratio),
                        qRound(E[3] / Ratio));
    }

    // Asks the window manager for the frame it will put around Window, which is not mapped
    // yet; none where it does not answer. One that says it answers does so at once, but a busy
    // machine may keep it from running for a while.
    std::optional<QMargins> FrameBeforeMapping(QWidget* Window) const {
        if (!Answers)
            return std::nullopt;
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = Id(Window);
        Message.type = RequestExtents;
        SendToRoot(Message);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            if (const auto Answer = Frame(Window))
                return Answer;
            if (std::chrono::steady_clock::now() >= Deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // IceWM switches off staying on top (_NET_WM_STATE_ABOVE removed) only for a window whose
    // layer was asked for as on top; the state before mapping alone does not count as asking.
    void AskForLayerOnTop(QWidget* Window) const {
        if (Layer)
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Id(Window), Layer,
                                XCB_ATOM_CARDINAL, 32, 1, &WinLayerOnTop);
    }

    // Takes back a window manager's maximizing or filling the screen with the window.
    void KeepSize(QWidget* Window) const {
        const auto States = Property(Id(Window), State, XCB_ATOM_ATOM, 64);
        const auto Has = [&](xcb_atom_t A) {
            return A && std::find(States.begin(), States.end(), A) != States.end();
        };
        if (Has(MaximizedVert) || Has(MaximizedHorz))
            RemoveStates(Window, MaximizedVert, MaximizedHorz);
        if (Has(FullScreen))
            RemoveStates(Window, FullScreen, XCB_ATOM_NONE);
    }

private:
    static xcb_window_t Id(QWidget* Window) { return static_cast<xcb_window_t>(Window->winId()); }

    void RemoveStates(QWidget* Window, xcb_atom_t First, xcb_atom_t Second) const {
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = Id(Window);
        Message.type = State;
        // Remove, the two states, asked by a normal application.
        Message.data.data32[0] = 0;
        Message.data.data32[1] = First;
        Message.data.data32[2] = Second;
        Message.data.data32[3] = 1;
        SendToRoot(Message);
    }

    void SendToRoot(const xcb_client_message_event_t& Message) const {
        xcb_send_event(Connection, false, Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&Message));
        xcb_flush(Connection);
    }

    // The root window of the screen that DISPLAY names, where the toolkit puts its windows.
    xcb_window_t RootWindow() const {
        char* Host = nullptr;
        int Display = 0, Screen = 0;
        if (xcb_parse_display(nullptr, &Host, &Display, &Screen))
            std::free(Host);
        for (auto It = xcb_setup_roots_iterator(xcb_get_setup(Connection)); It.rem;
             xcb_screen_next(&It), --Screen)
            if (Screen <= 0)
                return It.data->root;
        return 0;
    }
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
