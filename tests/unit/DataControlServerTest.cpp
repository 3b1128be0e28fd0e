// The data-control server against a compositor of the test's own (libwayland-server, on a socket
// pair, in a thread of its own), which records what the client asks and sends the events that
// readers and other programs cause: each reader gets the whole text once, stalled readers end,
// a transfer goes on in another server, and the selection is given up when the compositor says.

#include "DataControlServer.h"

#include "data-control-v1-server.h"

#include <wayland-client.h>
#include <wayland-server.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = TDataControlServer::TClock;

// No test waits this long for a reader to end: the stalled-reader test hands Expire a time in the
// future instead.
constexpr auto Patience = 5s;

// A compositor with one seat, and the data-control global unless told otherwise.
class TFakeCompositor {
public:
    // Everything here is set up in the test's thread before FThread starts, so no locking is
    // needed yet. From then until the destructor has joined the thread, the server side (FDisplay,
    // its client and resources) is touched only by tasks passed to Do.
    explicit TFakeCompositor(bool DataControl = true) {
        FDisplay = wl_display_create();
        wl_global_create(FDisplay, &wl_seat_interface, 1, this,
                         [](wl_client* Client, void*, std::uint32_t Version, std::uint32_t Id) {
                             // The seat has no request handlers. Version 1 has no release request
                             // either, so a client that binds it only to name it to the
                             // data-control manager sends nothing that would need one.
                             wl_resource_create(Client, &wl_seat_interface, int(Version), Id);
                         });
        if (DataControl)
            wl_global_create(FDisplay, &zwlr_data_control_manager_v1_interface, 1, this,
                             BindManager);
        int Pair[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair);
        // Each end of the pair passes to the library: wl_client_destroy closes the compositor's
        // end, wl_display_disconnect the client's. Neither is closed by hand.
        FClient = wl_client_create(FDisplay, Pair[0]);
        FClientDisplay = wl_display_connect_to_fd(Pair[1]);
        FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        FWakeSource = wl_event_loop_add_fd(wl_display_get_event_loop(FDisplay), FWake,
                                           WL_EVENT_READABLE, RunTasks, this);
        FThread = std::thread([this] {
            // FStop can be a plain bool because only a task sets it, and tasks run in this same
            // thread. The flush must follow each dispatch: the next one waits without a timeout,
            // and events still in the buffer would not reach the client.
            while (!FStop) {
                wl_event_loop_dispatch(wl_display_get_event_loop(FDisplay), -1);
                wl_display_flush_clients(FDisplay);
            }
        });
    }
    // Stopping goes through a task, which both wakes the loop and sets FStop where it is read. The
    // client is destroyed first, since that runs the resources' destroy handlers, which still use
    // FSources and FSelection. Tests declare the server under test after the compositor, so it is
    // gone before its connection is closed here.
    ~TFakeCompositor() {
        Do([this] {
            if (FClient)
                wl_client_destroy(FClient);
            FStop = true;
        });
        FThread.join();
        if (FClientDisplay)
            wl_display_disconnect(FClientDisplay);
        wl_event_source_remove(FWakeSource);
        wl_display_destroy(FDisplay);
        close(FWake);
    }

    wl_display* Client() const { return FClientDisplay; }

    // Runs Task in the compositor's thread and waits for it.
    void Do(std::function<void()> Task) {
        std::promise<void> Done;
        {
            std::lock_guard Lock(FMutex);
            FTasks.push_back([&] {
                Task();
                Done.set_value();
            });
        }
        const std::uint64_t One = 1;
        write(FWake, &One, sizeof One);
        Done.get_future().wait();
    }

    // The types the source that is the selection offered; empty where there is none.
    std::vector<std::string> SelectionTypes() {
        // The list is copied in the compositor's thread, which also fills it, and keeps the order
        // in which the types were offered.
        std::vector<std::string> Types;
        Do([&] {
            if (FSelection)
                Types = FSources[FSelection];
        });
        return Types;
    }
    // A reader asks the selection for Type: the read end of its pipe.
    int Read(const std::string& Type) {
        // The selection must exist, so tests first wait until SelectionTypes is not empty. The
        // caller owns the descriptor returned and has to close it; ReadAll does so itself.
        int Pipe[2];
        pipe2(Pipe, O_CLOEXEC);
        Do([&] {
            zwlr_data_control_source_v1_send_send(FSelection, Type.c_str(), Pipe[1]);
            // libwayland duplicates the descriptor for the message, so this copy can go at once.
            // It has to: while a write end stayed open here, the reader would never see the end of
            // the text.
            close(Pipe[1]);
        });
        return Pipe[0];
    }
    // Another program takes the selection.
    void TakeSelection() {
        Do([&] {
            // Only the event is sent: the cancelled source stays in FSources until the client
            // destroys it, while SelectionTypes is empty from now on.
            if (FSelection)
                zwlr_data_control_source_v1_send_cancelled(FSelection);
            FSelection = nullptr;
        });
    }
    // The compositor goes away for this client.
    void Disconnect() {
        Do([&] {
            wl_client_destroy(FClient);
            // Tells the destructor that the client is already destroyed.
            FClient = nullptr;
        });
    }

private:
    static int RunTasks(int Fd, std::uint32_t, void* Data) {
        auto* Self = static_cast<TFakeCompositor*>(Data);
        std::uint64_t Count;
        // Reading sets the eventfd's counter back to zero; otherwise the loop would wake again and
        // again. Several writes may merge into one wake-up, so the whole list is taken below, and
        // a later wake-up that finds it empty does no harm.
        read(Fd, &Count, sizeof Count);
        std::vector<std::function<void()>> Tasks;
        {
            std::lock_guard Lock(Self->FMutex);
            Tasks.swap(Self->FTasks);
        }
        for (auto& Task : Tasks)
            Task();
        return 0;
    }

    // Works for the manager, source and device resources, whose user data is the compositor. The
    // seat's resource has none.
    static TFakeCompositor* Of(wl_resource* Resource) {
        return static_cast<TFakeCompositor*>(wl_resource_get_user_data(Resource));
    }
    static void Destroy(wl_client*, wl_resource* Resource) { wl_resource_destroy(Resource); }

    static void BindManager(wl_client* Client, void* Data, std::uint32_t Version,
                            std::uint32_t Id) {
        // The library keeps the pointer to this table rather than a copy, so it is static, as are
        // those below. The handlers stand in the order of the protocol's requests.
        static const struct zwlr_data_control_manager_v1_interface Manager = {CreateSource,
                                                                              GetDevice, Destroy};
        wl_resource* Resource =
            wl_resource_create(Client, &zwlr_data_control_manager_v1_interface, int(Version), Id);
        wl_resource_set_implementation(Resource, &Manager, Data, nullptr);
    }
    static void CreateSource(wl_client* Client, wl_resource* Manager, std::uint32_t Id) {
        static const struct zwlr_data_control_source_v1_interface Source = {
            [](wl_client*, wl_resource* Resource, const char* Type) {
                Of(Resource)->FSources[Resource].push_back(Type);
            },
            Destroy};
        wl_resource* Resource =
            wl_resource_create(Client, &zwlr_data_control_source_v1_interface, 1, Id);
        // Runs both when the client destroys the source and when the whole client goes, so
        // FSelection never points to a freed resource.
        wl_resource_set_implementation(Resource, &Source, Of(Manager), [](wl_resource* R) {
            TFakeCompositor* Self = Of(R);
            Self->FSources.erase(R);
            if (Self->FSelection == R)
                Self->FSelection = nullptr;
        });
        Of(Manager)->FSources[Resource];
    }
    static void GetDevice(wl_client* Client, wl_resource* Manager, std::uint32_t Id, wl_resource*) {
        // The last handler, for the primary selection, can be null: that request came with version
        // 2, and the global is offered as version 1.
        static const struct zwlr_data_control_device_v1_interface Device = {
            [](wl_client*, wl_resource* Resource, wl_resource* Source) {
                TFakeCompositor* Self = Of(Resource);
                // The former source is told that it lost the selection, but not where the same
                // source is set again. A null Source clears the selection.
                if (Self->FSelection && Self->FSelection != Source)
                    zwlr_data_control_source_v1_send_cancelled(Self->FSelection);
                Self->FSelection = Source;
            },
            Destroy, nullptr};
        wl_resource* Resource =
            wl_resource_create(Client, &zwlr_data_control_device_v1_interface, 1, Id);
        wl_resource_set_implementation(Resource, &Device, Of(Manager), nullptr);
    }

    wl_display* FDisplay;
    wl_client* FClient;
    wl_display* FClientDisplay;
    int FWake;
    wl_event_source* FWakeSource;
    std::thread FThread;
    bool FStop = false;
    // Guards FTasks alone; FSources and FSelection need no lock, being used only in the
    // compositor's thread.
    std::mutex FMutex;
    std::vector<std::function<void()>> FTasks;
    std::map<wl_resource*, std::vector<std::string>> FSources;
    wl_resource* FSelection = nullptr;
};

TDataControlServer::TText TextOf(const std::string& Chars) {
    // The text points into this heap copy and carries its owner along. Pointing into Chars would
    // dangle as soon as a caller's temporary, as in TextOf("text"), was gone.
    auto Kept = std::make_shared<std::string>(Chars);
    return {Kept->data(), Kept->size(), Kept};
}

// Serves until Done, as the program's loop does: the compositor's events and the readers'
// pipes.
void ServeUntil(TDataControlServer& Server, const std::function<bool()>& Done) {
    // Running out of time is not reported here: the loop just ends, and the caller's next
    // expectation fails.
    const auto Deadline = TClock::now() + 20s;
    while (!Done() && TClock::now() < Deadline) {
        std::vector<pollfd> Fds = {{Server.DisplayFd(), POLLIN, 0}};
        for (const int Fd : Server.WritingFds())
            Fds.push_back({Fd, POLLOUT, 0});
        // The short timeout lets Done be asked again even when no descriptor stirs, since it often
        // depends on other threads.
        poll(Fds.data(), Fds.size(), 10);
        ASSERT_TRUE(Server.Dispatch());
        // Entry 0 is the display, so the pipes start at 1. Any event counts, so a pipe whose
        // reader has gone (POLLERR) also reaches Write.
        for (std::size_t I = 1; I < Fds.size(); ++I)
            if (Fds[I].revents)
                Server.Write(Fds[I].fd);
    }
}

// All that comes through Fd, read in another thread, until its end.
std::future<std::string> ReadAll(int Fd) {
    // A thread of its own is needed because the test's thread must go on serving: the long text
    // does not fit in a pipe, so reading and writing have to overlap.
    return std::async(std::launch::async, [Fd] {
        std::string Got;
        char Buffer[65536];
        for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) > 0;)
            Got.append(Buffer, std::size_t(N));
        close(Fd);
        return Got;
    });
}

std::string LongText() {
    // 8 MiB is far more than a pipe holds by default, so a transfer cannot end in one write. The
    // letters stand 4099 bytes apart, not a multiple of a page, so a lost or repeated block shows:
    // 'a' at 0, 'r' at 4099 (4099 % 26 = 17), 'i' at 8198.
    std::string Text(8 << 20, 'x');
    for (std::size_t I = 0; I < Text.size(); I += 4099)
        Text[I] = char('a' + I % 26);
    return Text;
}

TEST(DataControlServer, IsNotAvailableWhereTheCompositorOffersNoDataControl) {
    TFakeCompositor Compositor(false);
    TDataControlServer Server(Compositor.Client(), Patience);
    EXPECT_FALSE(Server.Available());
    Server.Offer(TextOf("text"));
    EXPECT_FALSE(Server.Owns());
}

TEST(DataControlServer, OffersTheTextInEveryTextType) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience);
    ASSERT_TRUE(Server.Available());
    Server.Offer(TextOf("text"));
    // Ownership counts from the call on, before the compositor has seen the request; the types
    // need the loop below to get there.
    EXPECT_TRUE(Server.Owns());
    const std::vector<std::string> Want = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                           "TEXT", "STRING"};
    ServeUntil(Server, [&] { return Compositor.SelectionTypes() == Want; });
    EXPECT_EQ(Compositor.SelectionTypes(), Want);
}

class DataControlServerBytes : public testing::TestWithParam<TDataControlServer::TBytes> {};

TEST_P(DataControlServerBytes, EveryReaderGetsTheWholeTextInAnyTypeAndUnknownTypesNothing) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience, GetParam());
    const std::string Text = LongText();
    Server.Offer(TextOf(Text));
    ServeUntil(Server, [&] { return !Compositor.SelectionTypes().empty(); });
    std::vector<std::future<std::string>> Readers;
    for (const char* Type : {"text/plain;charset=utf-8", "STRING", "text/plain"})
        Readers.push_back(ReadAll(Compositor.Read(Type)));
    auto Refused = ReadAll(Compositor.Read("image/png"));
    // This wait may end at once, if the requests to send have not arrived yet. The next one goes
    // on serving until the readers have seen the end of their pipes.
    ServeUntil(Server, [&] { return !Server.Busy() && Server.WritingFds().empty(); });
    ServeUntil(Server, [&] {
        return std::all_of(Readers.begin(), Readers.end(),
                           [](auto& R) { return R.wait_for(0s) == std::future_status::ready; });
    });
    for (auto& Reader : Readers)
        EXPECT_EQ(Reader.get(), Text);
    EXPECT_EQ(Refused.get(), "");
}

INSTANTIATE_TEST_SUITE_P(Bytes, DataControlServerBytes,
                         testing::Values(TDataControlServer::TBytes::Copied,
                                         TDataControlServer::TBytes::Lent),
                         [](const auto& Info) {
                             return Info.param == TDataControlServer::TBytes::Lent ? "Lent"
                                                                                   : "Copied";
                         });

TEST(DataControlServer, AStalledReaderEndsAfterThePatience) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience);
    Server.Offer(TextOf(LongText()));
    ServeUntil(Server, [&] { return !Compositor.SelectionTypes().empty(); });
    // Nobody reads from this pipe, so the transfer sticks once it is full.
    const int Pipe = Compositor.Read("text/plain");
    ServeUntil(Server, [&] { return Server.Busy(); });
    ASSERT_TRUE(Server.NextExpiry());
    // Time is passed in, so both sides of the limit are tested without waiting: a millisecond
    // before the expiry the transfer stays, and a full patience from now it is over.
    Server.Expire(*Server.NextExpiry() - 1ms);
    EXPECT_TRUE(Server.Busy());
    Server.Expire(TClock::now() + Patience);
    EXPECT_FALSE(Server.Busy());
    EXPECT_FALSE(Server.NextExpiry());
    close(Pipe);
}

TEST(DataControlServer, ATransferGoesOnInAnotherServerFromWhereItStopped) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience);
    const std::string Text = LongText();
    Server.Offer(TextOf(Text));
    ServeUntil(Server, [&] { return !Compositor.SelectionTypes().empty(); });
    const int Pipe = Compositor.Read("text/plain");
    ServeUntil(Server, [&] { return Server.Busy(); });
    // ServeUntil returns before it hands the new pipe to Write, so a Sent above zero means that
    // Dispatch itself wrote the first part. With no reader yet, it cannot have written all.
    std::vector<TDataControlServer::TRunning> Running = Server.GiveUpTransfers();
    ASSERT_EQ(Running.size(), 1u);
    EXPECT_GT(Running[0].Sent, 0u);
    EXPECT_LT(Running[0].Sent, Text.size());
    EXPECT_FALSE(Server.Busy());

    // The first part still lies in the pipe. The reader gets the exact text only if Taker, which
    // has offered nothing itself, starts at Sent without a gap or a repeat.
    auto Reader = ReadAll(Pipe);
    TFakeCompositor Other;
    TDataControlServer Taker(Other.Client(), Patience);
    Taker.TakeOverTransfer(std::move(Running[0]));
    ServeUntil(Taker, [&] { return !Taker.Busy(); });
    EXPECT_EQ(Reader.get(), Text);
}

TEST(DataControlServer, GivesUpTheSelectionWhenAnotherProgramTakesIt) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience);
    Server.Offer(TextOf("first"));
    ServeUntil(Server, [&] { return !Compositor.SelectionTypes().empty(); });
    Compositor.TakeSelection();
    ServeUntil(Server, [&] { return !Server.Owns(); });
    EXPECT_FALSE(Server.Owns());
    Server.Offer(TextOf("second"));
    EXPECT_TRUE(Server.Owns());
    // TakeSelection left no selection, so types showing up again can only belong to the second
    // offer.
    ServeUntil(Server, [&] { return !Compositor.SelectionTypes().empty(); });
    auto Reader = ReadAll(Compositor.Read("text/plain"));
    ServeUntil(Server, [&] { return Reader.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(Reader.get(), "second");
}

TEST(DataControlServer, SaysSoWhenTheConnectionBreaks) {
    TFakeCompositor Compositor;
    TDataControlServer Server(Compositor.Client(), Patience);
    Server.Offer(TextOf("text"));
    Compositor.Disconnect();
    bool Broke = false;
    // ServeUntil would not do here, as it asserts that Dispatch succeeds. The loop gives the break
    // about two seconds (200 rounds of up to 10 ms) to be noticed.
    for (int I = 0; I < 200 && !Broke; ++I) {
        pollfd Fd{Server.DisplayFd(), POLLIN, 0};
        poll(&Fd, 1, 10);
        Broke = !Server.Dispatch();
    }
    EXPECT_TRUE(Broke);
}

} // namespace
