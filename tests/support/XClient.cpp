/*
 * Talks to an X server through XCB as a second client beside the program under test: it reads
 * selections, owns them, and watches owners and properties. Every event taken from the connection
 * passes Note, which keeps count for the selection owned here; an event that a wait does not want
 * goes to FKept, where a later wait finds it, so events may come in another order than they are
 * asked for. Reading a selection goes through Ask, Answer, Read and, for a value sent in pieces,
 * ReadIncremental. TSilentClipboardManager runs such a client on a thread of its own.
 */
#include "XClient.h"

#include <poll.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// XCB allocates replies and events with malloc, so they are released with free, not delete.
template <class T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TReply<T> Take(T* Reply) {
    return TReply<T>(Reply, &std::free);
}

int Type(const xcb_generic_event_t& Event) {
    // The top bit marks an event sent by another client, as a selection's owner sends its answer:
    // 0x9f becomes 0x1f, which is 31, XCB_SELECTION_NOTIFY.
    return Event.response_type & 0x7f;
}

} // namespace

TXClient::TXClient(const std::string& Display) {
    int Screen = 0;
    FConnection = xcb_connect(Display.c_str(), &Screen);
    // xcb_connect gives a connection object even when it fails, so the destructor can disconnect
    // it in either case.
    if (xcb_connection_has_error(FConnection))
        return;
    auto Roots = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
    // The display name chooses the screen: ":1.1" gives 1 and so one step. The walk stops at the
    // last screen.
    for (; Screen > 0 && Roots.rem > 1; --Screen)
        xcb_screen_next(&Roots);
    FScreen = Roots.data;
    // FScreen must be set by now, since NewWindow takes the root and the visual from it.
    FReader = NewWindow();
    FProperty = Atom("LOREM_TEST_SELECTION");
}

TXClient::~TXClient() {
    xcb_disconnect(FConnection);
}

bool TXClient::Connected() const {
    return !xcb_connection_has_error(FConnection);
}

xcb_window_t TXClient::Root() const {
    return FScreen ? FScreen->root : XCB_NONE;
}

xcb_atom_t TXClient::Atom(const std::string& Name) {
    const auto Reply = Take(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, std::uint16_t(Name.size()), Name.c_str()),
        nullptr));
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string TXClient::AtomName(xcb_atom_t Atom) {
    const auto Reply =
        Take(xcb_get_atom_name_reply(FConnection, xcb_get_atom_name(FConnection, Atom), nullptr));
    return Reply ? std::string(xcb_get_atom_name_name(Reply.get()),
                               std::size_t(xcb_get_atom_name_name_length(Reply.get())))
                 : std::string();
}

xcb_window_t TXClient::NewWindow(xcb_window_t Id) {
    const xcb_window_t Window = Id != XCB_NONE ? Id : xcb_generate_id(FConnection);
    // Without this mask the window would get no property notices, on which ReadIncremental and
    // ServerTime wait.
    const std::uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Window, Root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual, XCB_CW_EVENT_MASK,
                      &Mask);
    xcb_flush(FConnection);
    return Window;
}

void TXClient::DestroyWindow(xcb_window_t Window) {
    xcb_destroy_window(FConnection, Window);
    xcb_flush(FConnection);
}

xcb_window_t TXClient::Cover(int X, int Y, int Width, int Height) {
    const xcb_window_t Window = xcb_generate_id(FConnection);
    // The values must follow the order of the mask's bits: the background comes before
    // override-redirect, which keeps a window manager from placing or framing the window.
    const std::uint32_t Values[] = {FScreen->black_pixel, 1};
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Window, Root(), std::int16_t(X),
                      std::int16_t(Y), std::uint16_t(Width), std::uint16_t(Height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, Values);
    xcb_map_window(FConnection, Window);
    Sync();
    return Window;
}

std::vector<xcb_window_t> TXClient::ViewableWindows() {
    std::vector<xcb_window_t> Viewable;
    // Only direct children of the root are looked at, from the bottom of the stack to the top. One
    // destroyed meanwhile has no attributes and is passed over.
    const auto Tree =
        Take(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, Root()), nullptr));
    if (!Tree)
        return Viewable;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
    for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
        const auto Attributes = Take(xcb_get_window_attributes_reply(
            FConnection, xcb_get_window_attributes(FConnection, Children[I]), nullptr));
        if (Attributes && Attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            Viewable.push_back(Children[I]);
    }
    return Viewable;
}

void TXClient::Watch(xcb_window_t Window) {
    const std::uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Replaces what this client had selected on the window before; the choices of other clients
    // stay.
    xcb_change_window_attributes(FConnection, Window, XCB_CW_EVENT_MASK, &Mask);
    Sync();
}

void TXClient::Sync() {
    // The question itself does not matter: the server handles a client's requests in order, so its
    // reply shows that all earlier ones are done and that the events they caused for this client
    // have arrived.
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

void TXClient::Ask(xcb_window_t Requestor, const std::string& Target, xcb_atom_t Property,
                   const std::string& Selection) {
    xcb_convert_selection(FConnection, Requestor, Atom(Selection), Atom(Target), Property,
                          XCB_CURRENT_TIME);
    xcb_flush(FConnection);
}

std::optional<xcb_atom_t> TXClient::Answer(xcb_window_t Requestor, TMilliseconds Timeout) {
    // Two outcomes differ here: XCB_NONE is an answer that refuses the conversion, nullopt means
    // that no answer came in time.
    xcb_atom_t Property = XCB_NONE;
    const bool Answered = WaitFor(
        [&](const xcb_generic_event_t& Event) {
            if (Type(Event) != XCB_SELECTION_NOTIFY)
                return false;
            const auto& Notify = reinterpret_cast<const xcb_selection_notify_event_t&>(Event);
            if (Notify.requestor != Requestor)
                return false;
            Property = Notify.property;
            return true;
        },
        Timeout);
    if (!Answered)
        return std::nullopt;
    return Property;
}

TXClient::TProperty TXClient::Read(xcb_window_t Window, xcb_atom_t Property, bool Delete) {
    TProperty Value;
    const auto Reply =
        Take(xcb_get_property_reply(FConnection,
                                    xcb_get_property(FConnection, Delete, Window, Property,
                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                    nullptr));
    if (Reply) {
        Value.Type = Reply->type;
        Value.Format = Reply->format;
        Value.Bytes.assign(static_cast<const char*>(xcb_get_property_value(Reply.get())),
                           std::size_t(xcb_get_property_value_length(Reply.get())));
    }
    return Value;
}

void TXClient::Write(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type, int Format,
                     const void* Data, std::uint32_t Count) {
    // Count is in units of Format, not in bytes: 3 with format 32 are 12 bytes.
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Window, Property, Type,
                        std::uint8_t(Format), Count, Data);
    xcb_flush(FConnection);
}

void TXClient::Delete(xcb_window_t Window, xcb_atom_t Property) {
    xcb_delete_property(FConnection, Window, Property);
    xcb_flush(FConnection);
}

bool TXClient::IsIncr(const TProperty& Value) {
    return Value.Type == Atom("INCR");
}

void TXClient::Note(const xcb_generic_event_t& Event) {
    // The owner is compared so that events for a window that owned a selection earlier neither
    // count nor end the present ownership.
    if (Type(Event) == XCB_SELECTION_REQUEST &&
        reinterpret_cast<const xcb_selection_request_event_t&>(Event).owner == FOwner)
        ++FRequests;
    if (Type(Event) == XCB_SELECTION_CLEAR &&
        reinterpret_cast<const xcb_selection_clear_event_t&>(Event).owner == FOwner)
        FOwner = XCB_NONE;
}

xcb_generic_event_t* TXClient::Next(TMilliseconds Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
        // XCB's own queue is asked before the socket: an event read along with a reply waits
        // there, and poll would not see it. The caller must free what is returned.
        if (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
            Note(*Event);
            return Event;
        }
        const auto Left =
            std::chrono::duration_cast<TMilliseconds>(Deadline - std::chrono::steady_clock::now());
        if (Left.count() <= 0 || xcb_connection_has_error(FConnection))
            return nullptr;
        pollfd Fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        // Sleeps at most 100 ms at a time, then looks at the queue and the connection again: 250
        // ms left become 100, 100 and 50.
        poll(&Fd, 1, int(std::min<long long>(Left.count(), 100)));
    }
}

bool TXClient::WaitFor(const std::function<bool(const xcb_generic_event_t&)>& Wanted,
                       TMilliseconds Timeout) {
    // Events kept by earlier waits are searched first, so one that came before this call satisfies
    // it. The event found is used up.
    if (Arrived(Wanted))
        return true;
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
        const auto Left =
            std::chrono::duration_cast<TMilliseconds>(Deadline - std::chrono::steady_clock::now());
        if (Left.count() <= 0)
            return false;
        auto Event = Take(Next(Left));
        // No event means that the time ran out or the connection broke; the two are not told
        // apart.
        if (!Event)
            return false;
        if (Wanted(*Event))
            return true;
        FKept.push_back(std::move(Event));
    }
}

bool TXClient::Arrived(const std::function<bool(const xcb_generic_event_t&)>& Wanted) {
    // Everything that has come is moved to FKept before the search, so the oldest match is found
    // first and the others keep their order. Nothing here blocks.
    while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
        Note(*Event);
        FKept.push_back(Take(Event));
    }
    const auto It =
        std::find_if(FKept.begin(), FKept.end(), [&](const auto& Event) { return Wanted(*Event); });
    if (It == FKept.end())
        return false;
    FKept.erase(It);
    return true;
}

void TXClient::WatchOwners(const std::string& Selection) {
    if (FOwnerNotify < 0) {
        const xcb_query_extension_reply_t* Fixes =
            xcb_get_extension_data(FConnection, &xcb_xfixes_id);
        if (!Fixes || !Fixes->present)
            return;
        // The server assigns extension events their numbers at run time, so the type is the
        // extension's first number plus the offset. Without XFixes it stays negative, and
        // WaitForNewOwner fails at once.
        FOwnerNotify = Fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        // XFixes wants the version agreed before its other requests; the reply itself is not
        // needed.
        std::free(xcb_xfixes_query_version_reply(
            FConnection, xcb_xfixes_query_version(FConnection, 5, 0), nullptr));
    }
    xcb_xfixes_select_selection_input(FConnection, Root(), Atom(Selection),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    // Once this returns, the server reports each take of the selection that follows, so the caller
    // can act right away.
    Sync();
}

bool TXClient::WaitForNewOwner(TMilliseconds Timeout) {
    return FOwnerNotify >= 0 &&
           WaitFor([&](const xcb_generic_event_t& Event) { return Type(Event) == FOwnerNotify; },
                   Timeout);
}

void TXClient::Forget() {
    // Brings in the events of what was done so far, so that they are dropped here and do not reach
    // a later wait. They still pass Note, so the request count and the ownership stay right.
    Sync();
    while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
        Note(*Event);
        std::free(Event);
    }
    FKept.clear();
}

void TXClient::ClickWherePointerRests() {
    // The pointer is not moved: for buttons XTest ignores the coordinates. The time of 0 means
    // without delay.
    xcb_test_fake_input(FConnection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, Root(), 0, 0, 0);
    xcb_test_fake_input(FConnection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, Root(), 0, 0, 0);
    xcb_flush(FConnection);
}

bool TXClient::WaitForNewValue(xcb_window_t Window, xcb_atom_t Property, TMilliseconds Timeout) {
    return WaitFor(
        [&](const xcb_generic_event_t& Event) {
            if (Type(Event) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& Notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            // A deletion raises the same kind of event, so the state is checked. A notice kept
            // from before counts as well; call Forget first where only a later value should.
            return Notify.window == Window && Notify.atom == Property &&
                   Notify.state == XCB_PROPERTY_NEW_VALUE;
        },
        Timeout);
}

// Takes several transfers side by side on one window. Each owner writes a piece, waits until its
// property is deleted, and ends with an empty piece; the texts come back in the order of
// Properties.
std::optional<std::vector<std::string>>
TXClient::ReadIncremental(xcb_window_t Window, const std::vector<xcb_atom_t>& Properties,
                          const std::function<void(std::size_t, const TProperty&)>& Piece) {
    std::vector<std::string> Texts(Properties.size());
    std::vector<bool> Done(Properties.size(), false);
    // Deleting an announcement, and then each piece, asks for the next piece.
    for (const xcb_atom_t Property : Properties)
        Delete(Window, Property);
    for (std::size_t Left = Properties.size(); Left > 0;) {
        std::size_t Index = 0;
        const bool Came = WaitFor([&](const xcb_generic_event_t& Event) {
            if (Type(Event) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& Notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            if (Notify.window != Window || Notify.state != XCB_PROPERTY_NEW_VALUE)
                return false;
            const auto It = std::find(Properties.begin(), Properties.end(), Notify.atom);
            Index = std::size_t(It - Properties.begin());
            // The order of the two tests matters: for an unknown atom Index equals the size of
            // Done and must not be used.
            return It != Properties.end() && !Done[Index];
        });
        if (!Came)
            return std::nullopt;
        // The delete asks for the next piece. The announcement left a notice of its own, which may
        // lead here early: the read then finds nothing, or already the first piece, whose own
        // notice later finds nothing.
        const TProperty Value = Read(Window, Properties[Index], true);
        if (Value.Type == XCB_NONE) // a value written before the last one was taken
            continue;
        // Piece is called for the empty last piece too.
        if (Piece)
            Piece(Index, Value);
        if (Value.Bytes.empty()) {
            Done[Index] = true;
            --Left;
        }
        Texts[Index] += Value.Bytes;
    }
    return Texts;
}

std::optional<std::string> TXClient::ReadTarget(const std::string& Target) {
    Ask(FReader, Target, FProperty);
    const auto Property = Answer(FReader);
    if (!Property || *Property == XCB_NONE)
        return std::nullopt;
    const TProperty Value = Read(FReader, *Property);
    // An INCR announcement is not deleted here, because ReadIncremental does so to start the
    // transfer; a second deletion could remove the first piece unread.
    if (!IsIncr(Value)) {
        Delete(FReader, *Property);
        return Value.Bytes;
    }
    const auto Texts = ReadIncremental(FReader, {*Property});
    if (!Texts)
        return std::nullopt;
    return Texts->front();
}

std::vector<std::string> TXClient::Targets() {
    std::vector<std::string> Names;
    Ask(FReader, "TARGETS", FProperty);
    const auto Property = Answer(FReader);
    if (!Property || *Property == XCB_NONE)
        return Names;
    const TProperty Value = Read(FReader, *Property, true);
    // Atoms are 4 bytes each, so 12 bytes give three names; an incomplete rest is left out. The
    // copy avoids reading an atom from an unaligned address.
    for (std::size_t At = 0; At + 4 <= Value.Bytes.size(); At += 4) {
        xcb_atom_t Atom;
        std::memcpy(&Atom, Value.Bytes.data() + At, 4);
        Names.push_back(AtomName(Atom));
    }
    return Names;
}

bool TXClient::Own(const std::string& Selection) {
    FOwner = NewWindow();
    xcb_set_selection_owner(FConnection, FOwner, Atom(Selection), XCB_CURRENT_TIME);
    // The server does not say whether a claim succeeded, so it is asked who the owner is.
    return StillOwns(Selection);
}

bool TXClient::StillOwns(const std::string& Selection) {
    // Once Note has seen a SelectionClear for this window the answer is false without asking;
    // otherwise the server decides, even if the event has not been read yet.
    return FOwner != XCB_NONE && OwnerOf(Selection) == FOwner;
}

xcb_window_t TXClient::OwnerOf(const std::string& Selection) {
    const auto Reply = Take(xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, Atom(Selection)), nullptr));
    return Reply ? Reply->owner : xcb_window_t(XCB_NONE);
}

int TXClient::UnansweredRequests() {
    // The condition matches nothing; the call is made to pass all waiting events through Note. The
    // kept ones are then dropped, so the list does not grow when this is called in a loop. The
    // count runs since the client began, not since the last call.
    Arrived([](const xcb_generic_event_t&) { return false; });
    FKept.clear();
    return FRequests;
}

bool TXClient::OwnerAnswers(TMilliseconds Timeout) {
    // A window of its own for each question, so that a late answer to an earlier one, which names
    // another requestor, is not taken for this one.
    const xcb_window_t Window = NewWindow();
    Ask(Window, "TARGETS", FProperty);
    // A refusal counts as an answer. Without an owner the server itself refuses, which gives true
    // too.
    const bool Answered = Answer(Window, Timeout).has_value();
    DestroyWindow(Window);
    return Answered;
}

xcb_timestamp_t TXClient::ServerTime() {
    const xcb_atom_t Property = Atom("LOREM_TEST_TIME");
    // Appending nothing leaves the property's value as it is but still raises a notice, and that
    // carries the server's time. If none comes, XCB_CURRENT_TIME is returned.
    xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FReader, Property, XCB_ATOM_INTEGER, 32,
                        0, nullptr);
    xcb_flush(FConnection);
    xcb_timestamp_t Time = XCB_CURRENT_TIME;
    WaitFor([&](const xcb_generic_event_t& Event) {
        if (Type(Event) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& Notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
        if (Notify.window != FReader || Notify.atom != Property)
            return false;
        Time = Notify.time;
        return true;
    });
    return Time;
}

void TXClient::ForgeSelectionClear(xcb_window_t Owner, const std::string& Selection,
                                   xcb_timestamp_t Time) {
    xcb_selection_clear_event_t Event{};
    Event.response_type = XCB_SELECTION_CLEAR;
    Event.time = Time;
    Event.owner = Owner;
    Event.selection = Atom(Selection);
    // The server takes a full 32-byte event.
    char Wire[32] = {};
    std::memcpy(Wire, &Event, sizeof Event);
    // With an empty event mask the server delivers the event to the client that made the window
    // Owner, whatever that client has selected.
    xcb_send_event(FConnection, 0, Owner, XCB_EVENT_MASK_NO_EVENT, Wire);
    Sync();
}

TSilentClipboardManager::TSilentClipboardManager(const std::string& Display) {
    std::atomic<bool> Started{false};
    // Started may be taken by reference, since the constructor waits until it is set and the
    // thread does not use it afterwards. Display is copied because the thread outlives the
    // argument. FOwned is settled when the constructor returns.
    FThread = std::thread([this, Display, &Started] {
        TXClient Client(Display);
        FOwned = Client.Connected() && Client.Own("CLIPBOARD_MANAGER");
        Started = true;
        while (!FStop) {
            // Matches nothing, so it gathers events for 50 ms; that is also about how long the
            // destructor may wait for the loop to see FStop.
            Client.WaitFor([](const xcb_generic_event_t&) { return false; },
                           TXClient::TMilliseconds(50));
            FRequests = Client.UnansweredRequests();
            FOwned = Client.StillOwns("CLIPBOARD_MANAGER");
        }
    });
    while (!Started)
        std::this_thread::yield();
}

TSilentClipboardManager::~TSilentClipboardManager() {
    FStop = true;
    // The thread writes FOwned and FRequests, so it must end before the members are destroyed.
    FThread.join();
}
