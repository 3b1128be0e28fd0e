/*
 * Offers one text as the selection of a Wayland session through the data control protocol and
 * writes it into the pipe of each reader that asks. The constructor binds the seat and the manager
 * and obtains the device; Offer then announces a source, and the display's callbacks Send and
 * Cancelled, run while events are dispatched, start transfers and retire sources. A transfer too
 * large for one turn stays in FTransfers, to be continued by calling Write on the descriptors from
 * WritingFds and ended by Expire when its reader stalls. Running transfers can also move to
 * another server through GiveUpTransfers and TakeOverTransfer.
 */
#include "DataControlServer.h"

#include "data-control-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What one write hands a reader's pipe, which the pipe is widened to where the system lets it:
// fewer wake-ups of either side.
constexpr std::size_t Piece = 1 << 20;
// What one turn of the loop writes to one reader at most, so that the others, and the window,
// get their turns.
constexpr std::size_t PiecesPerTurn = 8;

} // namespace

// Offer announces exactly these types and Send refuses others. Each of them gets the same bytes,
// with no conversion between encodings.
const std::vector<const char*>& TDataControlServer::Types() {
    static const std::vector<const char*> All = {"text/plain;charset=utf-8", "text/plain",
                                                 "UTF8_STRING", "TEXT", "STRING"};
    return All;
}

TDataControlServer::TDataControlServer(wl_display* Display, std::chrono::milliseconds Patience,
                                       TBytes Bytes)
    : FDisplay(Display)
    , FPatience(Patience)
    , FBytes(Bytes) {
    // Static because libwayland keeps the pointer to a listener, not a copy of it.
    static const wl_registry_listener Listener = {Global, GlobalRemoved};
    FRegistry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(FRegistry, &Listener, this);
    wl_display_roundtrip(FDisplay);
    // The round trip has run Global for each object the server announced. If either is still null,
    // FDevice stays null too and Offer does nothing.
    if (!FManager || !FSeat)
        return;
    // Other programs' selections come as offers that this server never reads.
    static const zwlr_data_control_device_v1_listener DeviceListener = {
        [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
        [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* Offer) {
            if (Offer)
                zwlr_data_control_offer_v1_destroy(Offer);
        },
        [](void* Data, zwlr_data_control_device_v1* Device) {
            // The server has ended this device. Clearing the pointer keeps Offer and the
            // destructor from using a destroyed proxy.
            auto* Self = static_cast<TDataControlServer*>(Data);
            zwlr_data_control_device_v1_destroy(Device);
            Self->FDevice = nullptr;
            Self->FOwned = false;
        },
        [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* Offer) {
            if (Offer)
                zwlr_data_control_offer_v1_destroy(Offer);
        }};
    FDevice = zwlr_data_control_manager_v1_get_data_device(FManager, FSeat);
    zwlr_data_control_device_v1_add_listener(FDevice, &DeviceListener, this);
    wl_display_roundtrip(FDisplay);
}

// Unfinished readers see their pipe end early. The display itself is not disconnected here, so it
// must still be open at this point; the final flush sends the destroy requests queued above.
TDataControlServer::~TDataControlServer() {
    for (const TTransfer& Transfer : FTransfers)
        close(Transfer.Fd);
    for (const TSource& Source : FSources)
        zwlr_data_control_source_v1_destroy(Source.Proxy);
    if (FDevice)
        zwlr_data_control_device_v1_destroy(FDevice);
    if (FManager)
        zwlr_data_control_manager_v1_destroy(FManager);
    if (FSeat)
        wl_seat_destroy(FSeat);
    wl_registry_destroy(FRegistry);
    wl_display_flush(FDisplay);
}

void TDataControlServer::Global(void* Data, wl_registry* Registry, std::uint32_t Name,
                                const char* Interface, std::uint32_t) {
    auto* Self = static_cast<TDataControlServer*>(Data);
    // The first seat: a headless or single-seat session has one.
    if (std::strcmp(Interface, wl_seat_interface.name) == 0 && !Self->FSeat)
        Self->FSeat =
            static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
    else if (std::strcmp(Interface, zwlr_data_control_manager_v1_interface.name) == 0)
        Self->FManager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(Registry, Name, &zwlr_data_control_manager_v1_interface, 1));
}

void TDataControlServer::Offer(TText Text) {
    if (!FDevice)
        return;
    static const zwlr_data_control_source_v1_listener Listener = {Send, Cancelled};
    zwlr_data_control_source_v1* Proxy = zwlr_data_control_manager_v1_create_data_source(FManager);
    // The listener gets the address of this list element, so the element must not move while its
    // source lives; a std::list keeps it in place when others are added or erased. The previous
    // source stays in the list until the server cancels it.
    FSources.push_back({this, Proxy, Text});
    zwlr_data_control_source_v1_add_listener(Proxy, &Listener, &FSources.back());
    // The types have to be announced before set_selection, as the protocol forbids adding them
    // afterwards.
    for (const char* Type : Types())
        zwlr_data_control_source_v1_offer(Proxy, Type);
    zwlr_data_control_device_v1_set_selection(FDevice, Proxy);
    wl_display_flush(FDisplay);
    FText = std::move(Text);
    FOwned = true;
}

void TDataControlServer::Send(void* Data, zwlr_data_control_source_v1*, const char* Type,
                              std::int32_t Fd) {
    auto* Source = static_cast<TSource*>(Data);
    TDataControlServer& Self = *Source->Server;
    const auto& Known = Types();
    if (Self.FTransfers.size() >= MaxTransfers ||
        std::none_of(Known.begin(), Known.end(),
                     [&](const char* Name) { return std::strcmp(Name, Type) == 0; })) {
        close(Fd);
        return;
    }
    // Start can throw only before the transfer is in the list, so the descriptor is closed once,
    // here, and not a second time by the destructor.
    try {
        Self.Start(Fd, Source->Text, 0);
    } catch (...) {
        // No memory to note the reader: it is refused (no exception crosses the C library).
        close(Fd);
    }
}

void TDataControlServer::Cancelled(void* Data, zwlr_data_control_source_v1*) {
    auto* Source = static_cast<TSource*>(Data);
    TDataControlServer& Self = *Source->Server;
    const auto It = std::find_if(Self.FSources.begin(), Self.FSources.end(),
                                 [&](const TSource& S) { return &S == Source; });
    // Only the newest source stands for the current selection. After two offers the list holds A
    // and B: cancelling A, replaced by B, leaves FOwned true, while cancelling B clears it.
    if (std::next(It) == Self.FSources.end())
        Self.FOwned = false;
    Self.Drop(It);
}

void TDataControlServer::Drop(std::list<TSource>::iterator Source) {
    zwlr_data_control_source_v1_destroy(Source->Proxy);
    FSources.erase(Source);
}

// Takes over Fd. The transfer is listed first because Write looks it up by descriptor;
// non-blocking mode then keeps a slow reader from stalling the loop. A failure to widen the pipe
// is ignored, as it costs only speed.
void TDataControlServer::Start(int Fd, TText Text, std::size_t Sent) {
    FTransfers.push_back({Fd, std::move(Text), Sent, TClock::now() + FPatience});
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    fcntl(Fd, F_SETFD, FD_CLOEXEC);
    fcntl(Fd, F_SETPIPE_SZ, int(Piece));
    Write(Fd);
}

int TDataControlServer::DisplayFd() const {
    return wl_display_get_fd(FDisplay);
}

bool TDataControlServer::Dispatch() {
    // Fails when events are already queued; those are then dispatched below without reading the
    // socket.
    if (wl_display_prepare_read(FDisplay) == 0)
        wl_display_read_events(FDisplay);
    wl_display_dispatch_pending(FDisplay);
    wl_display_flush(FDisplay);
    return wl_display_get_error(FDisplay) == 0;
}

bool TDataControlServer::Sync() {
    // Blocks until the server has handled every request sent so far.
    return wl_display_roundtrip(FDisplay) >= 0;
}

std::vector<int> TDataControlServer::WritingFds() const {
    std::vector<int> Fds;
    for (const TTransfer& Transfer : FTransfers)
        Fds.push_back(Transfer.Fd);
    return Fds;
}

// Writes until the text ends, the pipe is full or the turn is used up: 8 pieces of 1 MiB, so 8 MiB
// at most. The end of the text and a failed write both close the descriptor and erase the entry,
// so no iterator into FTransfers may be held across a call.
void TDataControlServer::Write(int Fd) {
    const auto It = std::find_if(FTransfers.begin(), FTransfers.end(),
                                 [&](const TTransfer& T) { return T.Fd == Fd; });
    if (It == FTransfers.end())
        return;
    bool Wrote = false;
    for (std::size_t Turn = 0;; ++Turn) {
        const std::size_t Left = It->Text.Size - It->Sent;
        if (Left == 0)
            break;
        if (Turn == PiecesPerTurn) {
            It->Expiry = TClock::now() + FPatience;
            return;
        }
        iovec Part{const_cast<char*>(It->Text.Data + It->Sent), std::min(Left, Piece)};
        // Lent bytes are not copied: the pipe refers to the pages themselves, so they must stay
        // unchanged until the reader has taken them, even after the transfer has ended.
        ssize_t Put = FBytes == TBytes::Lent ? vmsplice(Fd, &Part, 1, SPLICE_F_NONBLOCK) : -1;
        // A reader's descriptor that is no pipe takes copies.
        if (FBytes == TBytes::Copied || (Put < 0 && errno == EINVAL))
            Put = write(Fd, Part.iov_base, Part.iov_len);
        if (Put > 0) {
            It->Sent += std::size_t(Put);
            Wrote = true;
            continue;
        }
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put < 0 && errno == EAGAIN) {
            // Only progress renews the deadline, so a reader that takes nothing for FPatience
            // falls to Expire.
            if (Wrote)
                It->Expiry = TClock::now() + FPatience;
            return;
        }
        // The reader has gone.
        break;
    }
    close(Fd);
    FTransfers.erase(It);
}

std::optional<TDataControlServer::TClock::time_point> TDataControlServer::NextExpiry() const {
    if (FTransfers.empty())
        return std::nullopt;
    // Write renews deadlines one by one, so the list is not in order of expiry.
    return std::min_element(
               FTransfers.begin(), FTransfers.end(),
               [](const TTransfer& A, const TTransfer& B) { return A.Expiry < B.Expiry; })
        ->Expiry;
}

void TDataControlServer::Expire(TClock::time_point Now) {
    std::erase_if(FTransfers, [&](const TTransfer& T) {
        // A deadline equal to Now counts as passed, so a loop that sleeps until NextExpiry finds
        // that transfer due.
        if (T.Expiry > Now)
            return false;
        close(T.Fd);
        return true;
    });
}

std::vector<TDataControlServer::TRunning> TDataControlServer::GiveUpTransfers() {
    std::vector<TRunning> Running;
    for (TTransfer& Transfer : FTransfers)
        Running.push_back({Transfer.Fd, std::move(Transfer.Text), Transfer.Sent});
    // The descriptors now belong to the caller; left in the list, they would be closed by the
    // destructor.
    FTransfers.clear();
    return Running;
}

void TDataControlServer::TakeOverTransfer(TRunning Transfer) {
    if (FTransfers.size() >= MaxTransfers) {
        close(Transfer.Fd);
        return;
    }
    // Resumes after the bytes already sent, with a fresh deadline.
    Start(Transfer.Fd, std::move(Transfer.Text), Transfer.Sent);
}
