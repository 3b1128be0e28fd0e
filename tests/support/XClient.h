#pragma once

// An X client of the tests' own. It reads the clipboard the way the selection protocol allows,
// and also the ways a careless or hostile client does: one that dies or gives up in the middle,
// destroys its window, asks with several targets at once or names somebody else's window. It
// can own selections too. Events it was not waiting for are kept for the waits that follow.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TXClient {
public:
    using TMilliseconds = std::chrono::milliseconds;
    static constexpr TMilliseconds DefaultTimeout{30000};

    explicit TXClient(const std::string& Display);
    ~TXClient();
    TXClient(const TXClient&) = delete;
    TXClient& operator=(const TXClient&) = delete;

    bool Connected() const;
    xcb_connection_t* Connection() const { return FConnection; }
    xcb_window_t Root() const;
    // The window and property ReadTarget uses. A client that connects when this one has gone
    // may be given the same ids.
    xcb_window_t Reader() const { return FReader; }
    xcb_atom_t ReaderProperty() const { return FProperty; }

    xcb_atom_t Atom(const std::string& Name);
    std::string AtomName(xcb_atom_t Atom);

    // An unmapped window that reports its property changes. Id gives it an id this client used
    // before and has freed; otherwise a new one.
    xcb_window_t NewWindow(xcb_window_t Id = XCB_NONE);
    void DestroyWindow(xcb_window_t Window);
    // A black window on top of everything at the place given in screen coordinates.
    xcb_window_t Cover(int X, int Y, int Width, int Height);
    // The top-level windows that are on screen.
    std::vector<xcb_window_t> ViewableWindows();
    // Reports the property changes of somebody else's window to this client too.
    void Watch(xcb_window_t Window);
    // Returns once the server has handled every request sent before the call.
    void Sync();

    // Asks the owner of Selection to put Target into Property of Requestor.
    void Ask(xcb_window_t Requestor, const std::string& Target, xcb_atom_t Property,
             const std::string& Selection = "CLIPBOARD");
    // The property the owner answered in, XCB_NONE when it refused; nothing on time-out.
    std::optional<xcb_atom_t> Answer(xcb_window_t Requestor,
                                     TMilliseconds Timeout = DefaultTimeout);

    struct TProperty {
        xcb_atom_t Type = XCB_NONE; // XCB_NONE: there is no such property
        int Format = 0;
        std::string Bytes;
    };
    TProperty Read(xcb_window_t Window, xcb_atom_t Property, bool Delete = false);
    void Write(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type, int Format,
               const void* Data, std::uint32_t Count);
    void Delete(xcb_window_t Window, xcb_atom_t Property);
    bool IsIncr(const TProperty& Value);

    // Waits for an event that Wanted takes; the others are kept for later waits.
    bool WaitFor(const std::function<bool(const xcb_generic_event_t&)>& Wanted,
                 TMilliseconds Timeout = DefaultTimeout);
    // Whether an event that Wanted takes has arrived, taking it if so.
    bool Arrived(const std::function<bool(const xcb_generic_event_t&)>& Wanted);
    // A new value of Property on Window (written by anyone).
    bool WaitForNewValue(xcb_window_t Window, xcb_atom_t Property,
                         TMilliseconds Timeout = DefaultTimeout);

    // Takes the streams of pieces announced with INCR in Properties of Window, each to its empty
    // last piece; the announcements have been read and are still there. Piece is shown every
    // piece as it comes. Nothing when a stream stalls.
    std::optional<std::vector<std::string>> ReadIncremental(
        xcb_window_t Window, const std::vector<xcb_atom_t>& Properties,
        const std::function<void(std::size_t Index, const TProperty& Piece)>& Piece = {});

    // The whole text of Target, as a well-behaved reader takes it; nothing when refused.
    std::optional<std::string> ReadTarget(const std::string& Target);
    // The atom names the owner offers (TARGETS).
    std::vector<std::string> Targets();

    // Takes Selection and keeps it for as long as this client lives or until someone else takes
    // it; the requests that come meanwhile are counted and never answered.
    bool Own(const std::string& Selection);
    bool StillOwns(const std::string& Selection);
    // The window that owns Selection, XCB_NONE if none does.
    xcb_window_t OwnerOf(const std::string& Selection);
    int UnansweredRequests();

    // Has the server tell this client of every new owner of Selection (XFixes).
    void WatchOwners(const std::string& Selection = "CLIPBOARD");
    // A new owner of a selection that WatchOwners watches.
    bool WaitForNewOwner(TMilliseconds Timeout = DefaultTimeout);
    // Forgets every event that has come.
    void Forget();
    // Presses and releases the first button where the pointer rests, through XTest.
    void ClickWherePointerRests();

    // Whether the owner of CLIPBOARD answers at all (a TARGETS request in time).
    bool OwnerAnswers(TMilliseconds Timeout);

    // The server's time at the call, as a change to a property tells it.
    xcb_timestamp_t ServerTime();
    // Sends Owner a SelectionClear for Selection (SendEvent), as if the server had told it that
    // somebody else took the selection at Time.
    void ForgeSelectionClear(xcb_window_t Owner, const std::string& Selection,
                             xcb_timestamp_t Time);

private:
    xcb_generic_event_t* Next(TMilliseconds Timeout);
    void Note(const xcb_generic_event_t& Event);

    xcb_connection_t* FConnection = nullptr;
    xcb_screen_t* FScreen = nullptr;
    xcb_window_t FReader = XCB_NONE;
    xcb_window_t FOwner = XCB_NONE;
    xcb_atom_t FProperty = XCB_NONE;
    int FRequests = 0;
    int FOwnerNotify = -1; // the XFixes event of a new selection owner, once watched
    std::deque<std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>> FKept;
};

// A clipboard manager that takes the CLIPBOARD_MANAGER selection and then never answers
// anyone, in a thread of its own.
class TSilentClipboardManager {
public:
    explicit TSilentClipboardManager(const std::string& Display);
    ~TSilentClipboardManager();
    bool Running() const { return FOwned; }
    // Requests that came and were never answered.
    int Requests() const { return FRequests; }

private:
    std::atomic<bool> FStop{false};
    std::atomic<bool> FOwned{false};
    std::atomic<int> FRequests{0};
    std::thread FThread;
};
