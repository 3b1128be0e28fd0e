#include "SelectionServer.h"

#include "XcbReply.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The most pairs one MULTIPLE request is answered for.
constexpr std::uint32_t MaxPairs = 32;

// A transfer's pieces start small and grow to the largest while the reader takes each within a
// fifth of the patience; a slower reader is sent what it takes in that time, so that a slow link
// delivers every piece within the patience.
constexpr std::size_t FirstPiece = 64 << 10;
constexpr std::size_t LeastPiece = 8 << 10;
constexpr int PiecesInPatience = 5;

} // namespace

TSelectionServer::TSelectionServer(xcb_connection_t* Connection, xcb_window_t Root,
                                   TClock::duration ReaderPatience, TNow Now)
    : FConnection(Connection)
    , FWindow(xcb_generate_id(Connection))
    , FPatience(ReaderPatience)
    , FNow(std::move(Now)) {
    const xcb_setup_t* Setup = xcb_get_setup(Connection);
    FIdMask = Setup->resource_id_mask;
    FIdBase = Setup->resource_id_base;
    // Pieces of up to 1 MiB, as plain owners send on a server that takes requests of 16 MiB:
    // far under what readers take of one property (xsel 4,000,000 bytes), and large enough that
    // a text of 10^8 characters comes as fast as from them; a quarter of a request on a server
    // without BIG-REQUESTS. A text up to that size goes in one property.
    const std::size_t MaxRequest = std::size_t(xcb_get_maximum_request_length(Connection)) * 4;
    FMaxPiece = std::min<std::size_t>(1 << 20, MaxRequest / 4);

    const std::pair<xcb_atom_t*, const char*> Names[] = {
        {&FAtoms.Clipboard, "CLIPBOARD"},
        {&FAtoms.Targets, "TARGETS"},
        {&FAtoms.Timestamp, "TIMESTAMP"},
        {&FAtoms.Multiple, "MULTIPLE"},
        {&FAtoms.SaveTargets, "SAVE_TARGETS"},
        {&FAtoms.Incr, "INCR"},
        {&FAtoms.Null, "NULL"},
        {&FAtoms.Stamp, "_LOREM_FILLER_CLIPBOARD_TIME"},
        {&FAtoms.Text, "TEXT"},
        {&FAtoms.Utf8String, "UTF8_STRING"},
        {&FAtoms.TextPlain, "text/plain"},
        {&FAtoms.TextPlainUtf8, "text/plain;charset=utf-8"},
    };
    std::array<xcb_intern_atom_cookie_t, std::size(Names)> Cookies;
    for (std::size_t I = 0; I < Cookies.size(); ++I)
        Cookies[I] = xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Names[I].second)),
                                     Names[I].second);
    for (std::size_t I = 0; I < Cookies.size(); ++I) {
        const auto Reply = OwnReply(xcb_intern_atom_reply(Connection, Cookies[I], nullptr));
        *Names[I].first = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Never shown; it only owns the selection and hears the server's time.
    const std::uint32_t Values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(Connection, 0, FWindow, Root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, Values);
}

void TSelectionServer::Offer(TText Text) {
    FOffered = std::move(Text);
    // Appending nothing changes nothing, but the server answers with an event that carries
    // its time, which taking a selection needs.
    xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FWindow, FAtoms.Stamp, XCB_ATOM_INTEGER,
                        32, 0, nullptr);
    xcb_flush(FConnection);
}

void TSelectionServer::Acquire(xcb_timestamp_t Time) {
    if (!FOffered)
        return;
    TText Text = std::move(*FOffered);
    FOffered.reset();
    xcb_set_selection_owner(FConnection, FWindow, FAtoms.Clipboard, Time);
    // Somebody may have taken it after that time, and then keeps it.
    FOwned = ServerNamesThisWindow();
    FText = FOwned ? std::move(Text) : TText{};
    FTime = Time;
}

bool TSelectionServer::Handle(const xcb_generic_event_t& Event) {
    switch (Event.response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: {
        const auto& Request = reinterpret_cast<const xcb_selection_request_event_t&>(Event);
        if (Request.owner != FWindow)
            return false;
        this->Request(Request);
        return true;
    }
    case XCB_SELECTION_CLEAR: {
        const auto& Clear = reinterpret_cast<const xcb_selection_clear_event_t&>(Event);
        if (Clear.owner != FWindow)
            return false;
        // Only the server's word counts: any client can send one of its own making (which the
        // server marks as sent), and one from before the selection was last taken is old news.
        // Even then serving ends only if the server names another owner. Running transfers
        // finish.
        const bool Sent = Event.response_type & 0x80;
        if (!Sent && Clear.selection == FAtoms.Clipboard && Clear.time >= FTime &&
            !ServerNamesThisWindow()) {
            FOwned = false;
            FText = {};
        }
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& Notify = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
        if (Notify.window == FWindow) {
            if (Notify.atom == FAtoms.Stamp && Notify.state == XCB_PROPERTY_NEW_VALUE)
                Acquire(Notify.time);
            return true;
        }
        const auto It = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const auto& T) {
            return T.Requestor == Notify.window && T.Property == Notify.atom;
        });
        if (It == FTransfers.end())
            return false;
        // The reader deleted the last piece: it wants the next one.
        if (Notify.state == XCB_PROPERTY_DELETE)
            NextPiece(It);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        // Its id may soon name another client's window, which must get nothing of these.
        const xcb_window_t Window =
            reinterpret_cast<const xcb_destroy_notify_event_t&>(Event).window;
        if (const auto It = FWatches.find(Window); It != FWatches.end()) {
            if (const auto Watch = It->second.lock())
                Watch->Gone();
            FWatches.erase(It);
        }
        std::erase_if(FTransfers, [&](const TTransfer& T) { return T.Requestor == Window; });
        return false;
    }
    default:
        return false;
    }
}

// Any time stamp is served: requests come to this window only while it owns the selection, or
// just after, when the text they ask for is still at hand.
void TSelectionServer::Request(const xcb_selection_request_event_t& Event) {
    xcb_atom_t Answer = XCB_NONE;
    // A request from this connection's own windows would have the program watch and answer
    // itself, or Qt wait for an answer the event loop it blocks would have to send.
    if (FOwned && Event.selection == FAtoms.Clipboard && !IsOwnWindow(Event.requestor)) {
        // Clients of old name no property: the target stands for it.
        const xcb_atom_t Property = Event.property != XCB_NONE ? Event.property : Event.target;
        try {
            const bool Done =
                Event.target == FAtoms.Multiple
                    ? Event.property != XCB_NONE && ConvertMultiple(Event.requestor, Property)
                    : Convert(Event.requestor, Event.target, Property);
            if (Done)
                Answer = Property;
        } catch (...) {
            Notify(Event, XCB_NONE);
            throw;
        }
    }
    Notify(Event, Answer);
}

bool TSelectionServer::Convert(xcb_window_t Requestor, xcb_atom_t Target, xcb_atom_t Property) {
    // A new request into the same property means its reader gave up on the old transfer.
    EndTransferTo(Requestor, Property);
    if (Target == FAtoms.Targets) {
        const xcb_atom_t Targets[] = {
            FAtoms.Targets,     FAtoms.Timestamp,  FAtoms.Multiple,
            FAtoms.SaveTargets, FAtoms.Utf8String, XCB_ATOM_STRING,
            FAtoms.Text,        FAtoms.TextPlain,  FAtoms.TextPlainUtf8,
        };
        Put(Requestor, Property, XCB_ATOM_ATOM, 32, std::size(Targets), Targets);
    } else if (Target == FAtoms.Timestamp) {
        Put(Requestor, Property, XCB_ATOM_INTEGER, 32, 1, &FTime);
    } else if (Target == FAtoms.SaveTargets) {
        // Only a side effect for clipboard managers; the answer carries nothing.
        Put(Requestor, Property, FAtoms.Null, 32, 0, nullptr);
    } else if (IsTextTarget(Target)) {
        // TEXT leaves the encoding to the owner, and ASCII is a STRING.
        const xcb_atom_t Type = Target == FAtoms.Text ? xcb_atom_t(XCB_ATOM_STRING) : Target;
        if (FText.Size > FMaxPiece)
            return StartTransfer(Requestor, Property, Type);
        Put(Requestor, Property, Type, 8, FText.Size, FText.Data);
    } else {
        return false;
    }
    return true;
}

bool TSelectionServer::ConvertMultiple(xcb_window_t Requestor, xcb_atom_t Property) {
    EndTransferTo(Requestor, Property);
    const auto Reply = OwnReply(
        xcb_get_property_reply(FConnection,
                               xcb_get_property(FConnection, 0, Requestor, Property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, MaxPairs * 2),
                               nullptr));
    if (!Reply || Reply->format != 32 || Reply->bytes_after != 0)
        return false;
    const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(Reply.get()));
    std::vector<xcb_atom_t> Pairs(Atoms,
                                  Atoms + xcb_get_property_value_length(Reply.get()) / 4 / 2 * 2);
    // Each pair is answered as a request of its own; a pair that cannot be has its property
    // replaced by None.
    for (std::size_t I = 0; I < Pairs.size(); I += 2)
        if (Pairs[I + 1] == XCB_NONE || Pairs[I + 1] == Property || Pairs[I] == FAtoms.Multiple ||
            !Convert(Requestor, Pairs[I], Pairs[I + 1]))
            Pairs[I + 1] = XCB_NONE;
    Put(Requestor, Property, Reply->type, 32, Pairs.size(), Pairs.data());
    return true;
}

bool TSelectionServer::StartTransfer(xcb_window_t Requestor, xcb_atom_t Property, xcb_atom_t Type) {
    if (!MakeRoom(ClientOf(Requestor)))
        return false;
    FTransfers.reserve(FTransfers.size() + 1);
    std::shared_ptr<TWindowWatch> Watch = this->Watch(Requestor);
    if (!Watch)
        return false;
    // The size announced is a lower bound to the reader.
    const auto Size = std::uint32_t(std::min<std::size_t>(FText.Size, UINT32_MAX));
    Put(Requestor, Property, FAtoms.Incr, 32, 1, &Size);
    const auto Now = FNow();
    FTransfers.push_back({Requestor, Property, Type, FText, 0, Now, Now + FPatience, 0,
                          std::min(FirstPiece, FMaxPiece), std::move(Watch)});
    return true;
}

bool TSelectionServer::MakeRoom(std::uint32_t Client) {
    if (std::size_t(std::count_if(FTransfers.begin(), FTransfers.end(), [&](const TTransfer& T) {
            return ClientOf(T.Requestor) == Client;
        })) >= MaxTransfersPerClient)
        return false;
    if (FTransfers.size() >= MaxTransfers)
        FTransfers.erase(std::min_element(
            FTransfers.begin(), FTransfers.end(),
            [](const TTransfer& A, const TTransfer& B) { return A.Progress < B.Progress; }));
    return true;
}

void TSelectionServer::NextPiece(TTransfers::iterator Transfer) {
    // The reader has just asked for the piece it deleted; since the one before, it took the
    // piece deleted then, which tells how much it takes in a time.
    const auto Now = FNow();
    const auto Took = Now - Transfer->Progress;
    const std::size_t Largest = std::min(FMaxPiece, 2 * Transfer->Piece);
    std::size_t Next = Largest;
    if (Transfer->InFlight >= LeastPiece && Took > FPatience / PiecesInPatience / 2) {
        const double Rate =
            double(Transfer->InFlight) / std::chrono::duration<double>(Took).count();
        const double Fits =
            Rate * std::chrono::duration<double>(FPatience).count() / PiecesInPatience;
        Next = std::clamp(std::size_t(Fits), std::min(LeastPiece, FMaxPiece), Largest);
    }
    Transfer->InFlight = Transfer->Sent == 0 ? 0 : Transfer->Piece;
    if (Transfer->Sent != 0)
        Transfer->Piece = Next;
    const std::size_t Piece = std::min(Transfer->Piece, Transfer->Text.Size - Transfer->Sent);
    Put(Transfer->Requestor, Transfer->Property, Transfer->Type, 8, Piece,
        Transfer->Text.Data + Transfer->Sent);
    Transfer->Sent += Piece;
    Transfer->Progress = Now;
    Transfer->Expiry = Now + FPatience;
    // The empty piece was the last. The X server has handled it before this returns: a
    // process that ends right after (the keeper, once its last reader is done) would otherwise
    // lose it, as the server drops the requests it has not read from a client that has hung up.
    if (Piece == 0) {
        FTransfers.erase(Transfer);
        std::free(
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
        return;
    }
    xcb_flush(FConnection);
}

void TSelectionServer::EndTransferTo(xcb_window_t Requestor, xcb_atom_t Property) {
    const auto It = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const TTransfer& T) {
        return T.Requestor == Requestor && T.Property == Property;
    });
    if (It != FTransfers.end())
        FTransfers.erase(It);
}

std::optional<TSelectionServer::TClock::time_point> TSelectionServer::NextExpiry() const {
    const auto It = std::min_element(
        FTransfers.begin(), FTransfers.end(),
        [](const TTransfer& A, const TTransfer& B) { return A.Expiry < B.Expiry; });
    if (It == FTransfers.end())
        return std::nullopt;
    return It->Expiry;
}

void TSelectionServer::Expire() {
    const auto Now = FNow();
    std::vector<std::pair<TTransfer*, xcb_get_property_cookie_t>> Due;
    for (TTransfer& T : FTransfers)
        if (T.Expiry <= Now)
            Due.emplace_back(&T, xcb_get_property(FConnection, 0, T.Requestor, T.Property,
                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    if (Due.empty())
        return;
    // A piece that is gone has been taken: the word of it comes as an event, and the patience
    // starts again at this look.
    for (auto& [Transfer, Cookie] : Due) {
        const auto Piece = OwnReply(xcb_get_property_reply(FConnection, Cookie, nullptr));
        if (Piece && Piece->type == XCB_NONE)
            Transfer->Expiry = Now + FPatience;
    }
    std::erase_if(FTransfers, [&](const TTransfer& T) { return T.Expiry <= Now; });
    xcb_flush(FConnection);
}

// Property changes tell when the reader has taken a piece; the window's destruction ends its
// transfers. All transfers to one window share its watch.
std::shared_ptr<TWindowWatch> TSelectionServer::Watch(xcb_window_t Window) {
    std::erase_if(FWatches, [](const auto& Entry) { return Entry.second.expired(); });
    if (const auto It = FWatches.find(Window); It != FWatches.end())
        return It->second.lock();
    std::shared_ptr<TWindowWatch> Watch = TWindowWatch::Start(FConnection, Window);
    if (Watch)
        FWatches.emplace(Window, Watch);
    return Watch;
}

// A requestor's window may be gone already: whatever the server says of that goes nowhere.
void TSelectionServer::Put(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type, int Format,
                           std::size_t Count, const void* Data) {
    xcb_discard_reply(FConnection, xcb_change_property_checked(
                                       FConnection, XCB_PROP_MODE_REPLACE, Window, Property, Type,
                                       std::uint8_t(Format), std::uint32_t(Count), Data)
                                       .sequence);
}

void TSelectionServer::Notify(const xcb_selection_request_event_t& Request, xcb_atom_t Property) {
    xcb_selection_notify_event_t Event{};
    Event.response_type = XCB_SELECTION_NOTIFY;
    Event.time = Request.time;
    Event.requestor = Request.requestor;
    Event.selection = Request.selection;
    Event.target = Request.target;
    Event.property = Property;
    // The server reads a full 32-byte event.
    std::array<char, 32> Wire{};
    std::memcpy(Wire.data(), &Event, sizeof Event);
    xcb_discard_reply(FConnection, xcb_send_event_checked(FConnection, 0, Request.requestor,
                                                          XCB_EVENT_MASK_NO_EVENT, Wire.data())
                                       .sequence);
    xcb_flush(FConnection);
}

bool TSelectionServer::ServerNamesThisWindow() const {
    const auto Owner = OwnReply(xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, FAtoms.Clipboard), nullptr));
    return Owner && Owner->owner == FWindow;
}

bool TSelectionServer::IsOwnWindow(xcb_window_t Window) const {
    return (Window & ~FIdMask) == FIdBase;
}

bool TSelectionServer::IsTextTarget(xcb_atom_t Target) const {
    return Target == FAtoms.Utf8String || Target == XCB_ATOM_STRING || Target == FAtoms.Text ||
           Target == FAtoms.TextPlain || Target == FAtoms.TextPlainUtf8;
}

std::uint32_t TSelectionServer::ClientOf(xcb_window_t Window) const {
    return Window & ~FIdMask;
}

std::vector<TSelectionServer::TRunning> TSelectionServer::GiveUpTransfers() {
    std::vector<TRunning> Running;
    for (const TTransfer& T : FTransfers)
        Running.push_back({T.Requestor, T.Property, T.Type, T.Text, T.Sent});
    FTransfers.clear();
    xcb_flush(FConnection);
    return Running;
}

bool TSelectionServer::TakeOverTransfer(TRunning Transfer) {
    FTransfers.reserve(FTransfers.size() + 1);
    // Watched first: a deletion after the look below comes as an event, one before it shows.
    std::shared_ptr<TWindowWatch> Watch = this->Watch(Transfer.Requestor);
    if (!Watch)
        return false;
    const auto Piece = OwnReply(
        xcb_get_property_reply(FConnection,
                               xcb_get_property(FConnection, 0, Transfer.Requestor,
                                                Transfer.Property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                               nullptr));
    const auto Now = FNow();
    FTransfers.push_back({Transfer.Requestor, Transfer.Property, Transfer.Type,
                          std::move(Transfer.Text), Transfer.Sent, Now, Now + FPatience, 0,
                          std::min(FirstPiece, FMaxPiece), std::move(Watch)});
    if (!Piece || Piece->type == XCB_NONE)
        NextPiece(std::prev(FTransfers.end()));
    xcb_flush(FConnection);
    return true;
}
