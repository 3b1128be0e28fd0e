#pragma once

// The CLIPBOARD selection served to other X clients from shared bytes, never converted or
// copied. Plain xcb, so that both the program (from Qt's event loop) and the process that keeps
// the text after the program has ended (from a loop of its own) can drive it.
//
// Every text target carries the same bytes: the program's texts are ASCII. A text larger than
// one piece goes in pieces (INCR), each transfer tied to the one request that started it.

#include "WindowWatch.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TSelectionServer {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = std::function<TClock::time_point()>;

    // A reader that shows no progress for this long has given up.
    static constexpr std::chrono::milliseconds Patience{5000};
    // What one client, and all of them together, may hold open at a time: every transfer keeps
    // a piece in the X server until its reader takes it.
    static constexpr std::size_t MaxTransfersPerClient = 8;
    static constexpr std::size_t MaxTransfers = 64;

    // Size bytes at Data, alive for as long as Keep is.
    struct TText {
        const char* Data = nullptr;
        std::size_t Size = 0;
        std::shared_ptr<const void> Keep;
    };

    // Makes the window that owns the selection, on the screen of Root. A reader that shows no
    // progress for ReaderPatience loses its transfer; Now tells the time.
    TSelectionServer(xcb_connection_t* Connection, xcb_window_t Root,
                     TClock::duration ReaderPatience = Patience, TNow Now = TClock::now);
    // Leaves the window to the connection, which may be gone already.
    ~TSelectionServer() = default;
    TSelectionServer(const TSelectionServer&) = delete;
    TSelectionServer& operator=(const TSelectionServer&) = delete;

    // Takes the selection with Text as soon as the server has told the time (an event that
    // Handle sees shortly).
    void Offer(TText Text);
    // Waiting for that event.
    bool Offering() const { return bool(FOffered); }
    bool Owns() const { return FOwned; }
    const TText& Text() const { return FText; }
    // Transfers in pieces that are still running.
    bool Busy() const { return !FTransfers.empty(); }
    // The window that owns the selection.
    xcb_window_t Window() const { return FWindow; }

    // Handles Event if it concerns the selection or a running transfer; false leaves it to
    // others. Requests from this connection's own windows are refused.
    bool Handle(const xcb_generic_event_t& Event);
    // When Expire should next run, while transfers are open.
    std::optional<TClock::time_point> NextExpiry() const;
    // Ends the transfers whose reader has shown no progress for the patience. A reader that has
    // taken its piece meanwhile, whose word is still on its way to this connection (a loop that
    // was held up, a process that was stopped), keeps its transfer.
    void Expire();

    // A transfer in pieces as another process can go on with it: the bytes from Sent on are
    // still to go, each piece once the reader has deleted the one before.
    struct TRunning {
        xcb_window_t Requestor;
        xcb_atom_t Property;
        xcb_atom_t Type;
        TText Text;
        std::size_t Sent;
    };
    // The transfers still running, which this server hands on and serves no further.
    std::vector<TRunning> GiveUpTransfers();
    // Goes on with a transfer that another process ran, sending the next piece at once when the
    // reader has deleted the last one already. False when the reader's window is gone.
    bool TakeOverTransfer(TRunning Transfer);

private:
    struct TTransfer {
        xcb_window_t Requestor;
        xcb_atom_t Property;
        xcb_atom_t Type;
        TText Text;
        std::size_t Sent;
        // The reader's last sign of progress, and the piece it has been taking since.
        TClock::time_point Progress;
        TClock::time_point Expiry;
        std::size_t InFlight;
        std::size_t Piece; // the size of the next one
        std::shared_ptr<TWindowWatch> Watch;
    };
    using TTransfers = std::vector<TTransfer>;

    void Acquire(xcb_timestamp_t Time);
    void Request(const xcb_selection_request_event_t& Event);
    bool Convert(xcb_window_t Requestor, xcb_atom_t Target, xcb_atom_t Property);
    bool ConvertMultiple(xcb_window_t Requestor, xcb_atom_t Property);
    bool StartTransfer(xcb_window_t Requestor, xcb_atom_t Property, xcb_atom_t Type);
    // Room for one more transfer of Client's, made by ending the one whose reader has been
    // idle longest where all are taken; false where Client holds its share.
    bool MakeRoom(std::uint32_t Client);
    void NextPiece(TTransfers::iterator Transfer);
    void EndTransferTo(xcb_window_t Requestor, xcb_atom_t Property);
    std::shared_ptr<TWindowWatch> Watch(xcb_window_t Window);
    void Put(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type, int Format,
             std::size_t Count, const void* Data);
    void Notify(const xcb_selection_request_event_t& Request, xcb_atom_t Property);
    // Whether the X server names this window the owner of the clipboard.
    bool ServerNamesThisWindow() const;
    bool IsOwnWindow(xcb_window_t Window) const;
    bool IsTextTarget(xcb_atom_t Target) const;
    std::uint32_t ClientOf(xcb_window_t Window) const;

    xcb_connection_t* FConnection;
    xcb_window_t FWindow;
    TClock::duration FPatience;
    TNow FNow;
    std::size_t FMaxPiece;
    std::uint32_t FIdMask, FIdBase;
    struct {
        xcb_atom_t Clipboard, Targets, Timestamp, Multiple, SaveTargets, Incr, Null, Stamp, Text,
            Utf8String, TextPlain, TextPlainUtf8;
    } FAtoms{};
    std::optional<TText> FOffered;
    TText FText;
    bool FOwned = false;
    xcb_timestamp_t FTime = XCB_CURRENT_TIME;
    TTransfers FTransfers;
    // The watches of the requestors' windows, each kept by the transfers to its window.
    std::map<xcb_window_t, std::weak_ptr<TWindowWatch>> FWatches;
};
