#pragma once

// A Wayland seat's clipboard held through the data-control protocol, which lets a client without
// a window set the selection: the program (on a connection of its own beside the toolkit's) and
// the process that keeps the text after the program's end both serve it with this. Plain
// libwayland-client, driven from whichever loop runs it.
//
// Every type carries the same bytes, the program's texts being ASCII, shared, never copied. Each
// reader gets a pipe of its own, written as far as it reads and no further, so that a slow
// reader holds up no other.

#include "SelectionServer.h"

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

class TDataControlServer {
public:
    using TClock = std::chrono::steady_clock;
    using TText = TSelectionServer::TText;

    // The types the text is offered as: the Wayland ones, and the X names that programs under
    // Xwayland ask for.
    static const std::vector<const char*>& Types();

    // How the texts' bytes go into the readers' pipes: copied, or lent where they are pages of
    // memory files that no one changes (the keeper's): the pipes then hold the pages themselves
    // (vmsplice), which stay valid after an unmap, and the readers copy them out. Never lent
    // are bytes of the heap, whose pages hold other data once they are freed.
    enum class TBytes { Copied, Lent };

    // On Display, which stays the caller's and outlives the server; a reader that takes nothing
    // for Patience has given up. Asks the compositor what it offers (a round trip).
    TDataControlServer(wl_display* Display, std::chrono::milliseconds Patience,
                       TBytes Bytes = TBytes::Copied);
    ~TDataControlServer();
    TDataControlServer(const TDataControlServer&) = delete;
    TDataControlServer& operator=(const TDataControlServer&) = delete;

    // Whether the compositor lets this client hold the selection: it announces the protocol and
    // a seat.
    bool Available() const { return FDevice != nullptr; }
    // Makes Text the seat's selection (sent at once).
    void Offer(TText Text);
    bool Owns() const { return FOwned; }
    const TText& Text() const { return FText; }
    // Readers still being written to.
    bool Busy() const { return !FTransfers.empty(); }

    // The connection's descriptor, to wait on for reading.
    int DisplayFd() const;
    // Reads and handles what the compositor sent, without waiting; false once the connection has
    // broken.
    bool Dispatch();
    // Waits until the compositor has handled all that was sent, handling what it sends
    // meanwhile; false once the connection has broken.
    bool Sync();
    // The readers' pipes to wait on for writing.
    std::vector<int> WritingFds() const;
    // Writes to the reader of Fd as much as its pipe takes.
    void Write(int Fd);
    // When Expire should next run, while readers are open.
    std::optional<TClock::time_point> NextExpiry() const;
    // Ends the transfers whose reader has taken nothing for a while.
    void Expire(TClock::time_point Now);

    // A reader's transfer as another process can go on with it: the bytes from Sent on are still
    // to go into Fd.
    struct TRunning {
        int Fd;
        TText Text;
        std::size_t Sent;
    };
    // The transfers still running, whose pipes become the caller's; this server serves them no
    // further.
    std::vector<TRunning> GiveUpTransfers();
    // Goes on with a transfer that another process ran; its pipe becomes this server's.
    void TakeOverTransfer(TRunning Transfer);
    // The most transfers that run at a time.
    static constexpr std::size_t MaxTransfers = 32;

private:
    struct TSource {
        TDataControlServer* Server;
        zwlr_data_control_source_v1* Proxy;
        TText Text;
    };
    struct TTransfer {
        int Fd;
        TText Text;
        std::size_t Sent;
        TClock::time_point Expiry;
    };

    static void Global(void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
                       std::uint32_t Version);
    static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
    static void Send(void* Data, zwlr_data_control_source_v1*, const char* Type, std::int32_t Fd);
    static void Cancelled(void* Data, zwlr_data_control_source_v1*);
    void Start(int Fd, TText Text, std::size_t Sent);
    void Drop(std::list<TSource>::iterator Source);

    wl_display* FDisplay;
    std::chrono::milliseconds FPatience;
    TBytes FBytes;
    wl_registry* FRegistry = nullptr;
    wl_seat* FSeat = nullptr;
    zwlr_data_control_manager_v1* FManager = nullptr;
    zwlr_data_control_device_v1* FDevice = nullptr;
    // The selection's source last, and those the compositor has not cancelled yet before it.
    std::list<TSource> FSources;
    TText FText;
    bool FOwned = false;
    std::vector<TTransfer> FTransfers;
};
