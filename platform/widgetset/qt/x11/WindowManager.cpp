/*
 * Talks to the X server over XCB about the root window and a form's window. The constructor
 * interns the atoms, finds the root and decides whether the window manager can be asked for a
 * frame in advance; the other methods rely on what it stored. Reads go through Property, which
 * gives an empty list on failure, and requests to the window manager are client messages that
 * leave through SendToRoot. An atom that could not be had is XCB_ATOM_NONE, which the code tests
 * for before relying on the optional ones.
 */
#include "WindowManager.h"

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

namespace {

// XCB allocates replies with malloc and leaves them to the caller, so they are released with free,
// not delete.
template <class T> using TXReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TXReply<T> Owned(T* Reply) {
    return TXReply<T>(Reply, &std::free);
}

// The layer of IceWM's older hints (_WIN_LAYER) that stays above normal windows.
constexpr std::uint32_t WinLayerOnTop = 6;

} // namespace

TWindowManager::TWindowManager(xcb_connection_t* AConnection)
    : Connection(AConnection) {
    // The order is fixed: the indices into Atoms below pick each atom by its place in this list.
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
    // All requests go out before the first reply is awaited, so the eleven names cost about one
    // round trip rather than eleven.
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
        // Room for 4096 atoms; a name further down the list would not be found, and Answers would
        // stay false.
        const auto List = Property(Root, Supported, XCB_ATOM_ATOM, 4096);
        Answers = std::find(List.begin(), List.end(), RequestExtents) != List.end() &&
                  WindowManagerName(Atoms[8], Atoms[9], Atoms[10]) != "Fluxbox";
    }
}

std::string TWindowManager::WindowManagerName(xcb_atom_t Check, xcb_atom_t Name,
                                              xcb_atom_t Utf8) const {
    const auto Window = Property(Root, Check, XCB_ATOM_WINDOW, 1);
    if (Window.size() != 1)
        return {};
    // Reads at most 64 units of four bytes, so 256 bytes of name. The value has no terminating
    // NUL, hence the explicit length below.
    const auto Value = Owned(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, Window[0], Name, Utf8, 0, 64), nullptr));
    if (!Value || Value->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(Value.get())),
            std::size_t(xcb_get_property_value_length(Value.get()))};
}

// Longs limits the answer in 32-bit units. A missing property comes back with format 0 and one of
// another type without a value, so both end as an empty list, as does a failed request.
std::vector<std::uint32_t> TWindowManager::Property(xcb_window_t Window, xcb_atom_t Name,
                                                    xcb_atom_t Type, std::uint32_t Longs) const {
    const auto Value = Owned(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, Window, Name, Type, 0, Longs), nullptr));
    if (!Value || Value->format != 32)
        return {};
    const auto* First = static_cast<const std::uint32_t*>(xcb_get_property_value(Value.get()));
    // The length is in bytes: four cardinals give 16, hence 4 elements. They are copied out
    // because the reply is freed on return.
    return {First, First + xcb_get_property_value_length(Value.get()) / 4};
}

std::optional<QMargins> TWindowManager::Frame(QWidget* Window) const {
    const auto E = Property(Id(Window), Extents, XCB_ATOM_CARDINAL, 4);
    if (E.size() != 4)
        return std::nullopt;
    // Left, right, top, bottom, in the server's pixels.
    const qreal Ratio = Window->devicePixelRatioF();
    // QMargins takes left, top, right, bottom, so the middle two change places. At a ratio of 2,
    // the values 2, 2, 48, 4 become left 1, top 24, right 1, bottom 2.
    return QMargins(qRound(E[0] / Ratio), qRound(E[2] / Ratio), qRound(E[1] / Ratio),
                    qRound(E[3] / Ratio));
}

// Sends the request, then polls the property every 200 microseconds for up to a second, blocking
// the calling thread meanwhile. The property is read before the clock is checked, so it is looked
// at least once even if the thread was held up past the deadline.
std::optional<QMargins> TWindowManager::FrameBeforeMapping(QWidget* Window) const {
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

void TWindowManager::AskForLayerOnTop(QWidget* Window) const {
    if (Layer)
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Id(Window), Layer, XCB_ATOM_CARDINAL,
                            32, 1, &WinLayerOnTop);
}

// Sends nothing unless the window manager has set one of these states. The two maximized states
// share one message, which has room for two; removing one that is not set changes nothing. Full
// screen needs a message of its own.
void TWindowManager::KeepSize(QWidget* Window) const {
    const auto States = Property(Id(Window), State, XCB_ATOM_ATOM, 64);
    const auto Has = [&](xcb_atom_t A) {
        // The test for A keeps an atom that could not be had from matching.
        return A && std::find(States.begin(), States.end(), A) != States.end();
    };
    if (Has(MaximizedVert) || Has(MaximizedHorz))
        RemoveStates(Window, MaximizedVert, MaximizedHorz);
    if (Has(FullScreen))
        RemoveStates(Window, FullScreen, XCB_ATOM_NONE);
}

// Asking Qt for winId creates the native window if there is none yet.
xcb_window_t TWindowManager::Id(QWidget* Window) {
    return static_cast<xcb_window_t>(Window->winId());
}

void TWindowManager::RemoveStates(QWidget* Window, xcb_atom_t First, xcb_atom_t Second) const {
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Id(Window);
    Message.type = State;
    // Remove, the two states, asked by a normal application.
    Message.data.data32[0] = 0;
    Message.data.data32[1] = First;
    // XCB_ATOM_NONE is 0, which tells the window manager that there is no second state.
    Message.data.data32[2] = Second;
    Message.data.data32[3] = 1;
    SendToRoot(Message);
}

// The event goes to the root, with the form's window named inside it, because the window manager
// listens there for these masks. The flush matters: no reply is awaited, so the message could
// otherwise stay in XCB's buffer.
void TWindowManager::SendToRoot(const xcb_client_message_event_t& Message) const {
    xcb_send_event(Connection, false, Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Message));
    xcb_flush(Connection);
}

xcb_window_t TWindowManager::RootWindow() const {
    char* Host = nullptr;
    int Display = 0, Screen = 0;
    if (xcb_parse_display(nullptr, &Host, &Display, &Screen))
        std::free(Host);
    // Counts Screen down while walking the screens. For ":0.1" it starts at 1, passes the first
    // screen, reaches 0 and returns the second one's root. A number beyond the last screen gives
    // 0, and the constructor then leaves Answers false.
    for (auto It = xcb_setup_roots_iterator(xcb_get_setup(Connection)); It.rem;
         xcb_screen_next(&It), --Screen)
        if (Screen <= 0)
            return It.data->root;
    return 0;
}
