// Readers that take their time, against the program and against its keeper after Exit: readers
// on slow links (a socket that passes the X server's bytes on at a rate, in front of Xvfb), a
// prompt reader while the owner is stopped (SIGSTOP, as Ctrl+Z or a debugger stops it), and a
// reader beside clients that fill every transfer with requests they never read. Each gets the
// whole text.

#include "ClipboardTest.h"
#include "FillText.h"
#include "SameText.h"
#include "SlowLink.h"
#include "SourceText.h"
#include "Wait.h"
#include "XClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class TOwner { Program, Keeper };

// The program on an X server of its own with Amount characters on the clipboard, served by the
// program or, after Exit, by its keeper.
class TOwnerSession {
public:
    std::string Start(TOwner Owner, std::int32_t Amount) {
        // What the program leaves running when it ends is this process's to end.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        if (std::string Error = FSession.Start(); !Error.empty())
            return Error;
        if (std::string Error = FSession.Generate(Amount); !Error.empty())
            return Error;
        FPid = FSession.Pid();
        if (Owner == TOwner::Keeper) {
            if (FSession.TimeExit() < 0)
                return "could not click Exit";
            FKeeper = FindKeeper();
            if (FKeeper <= 0)
                return "no keeper after Exit";
            FPid = FKeeper;
        }
        return {};
    }

    ~TOwnerSession() {
        if (FKeeper > 0) {
            kill(FKeeper, SIGCONT);
            kill(FKeeper, SIGTERM);
            waitpid(FKeeper, nullptr, 0);
        }
        FSession.Stop();
    }

    const std::string& Display() const { return FSession.Display(); }
    // The process that serves the clipboard.
    pid_t Owner() const { return FPid; }

private:
    TProgramOnX FSession{LOREM_PROGRAM};
    pid_t FPid = -1, FKeeper = -1;
};

// xclip reads the clipboard on Display; what it printed, or nothing when it failed.
std::optional<std::string> Xclip(const std::string& Display) {
    return Shell("DISPLAY=" + Display + " timeout 90 xclip -o -selection clipboard -t UTF8_STRING");
}

struct TReadCase {
    const char* Name;
    TOwner Owner;
    std::int32_t Amount;
    double Rate;                // of the reader's link, bytes a second
    std::chrono::seconds Pause; // of the owner, once a tenth of the text has come
};

void PrintTo(const TReadCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class TakingItsTime : public testing::TestWithParam<TReadCase> {};

TEST_P(TakingItsTime, TheReaderGetsTheWholeText) {
    const TReadCase& Case = GetParam();
    TOwnerSession Session;
    ASSERT_EQ(Session.Start(Case.Owner, Case.Amount), "");
    TSlowLink Link(Session.Display(), Case.Rate);
    ASSERT_FALSE(Link.Display().empty()) << "no display for the link";
    auto Read = std::async(std::launch::async, [&] { return Xclip(Link.Display()); });
    if (Case.Pause > 0s) {
        ASSERT_TRUE(
            WaitUntil([&] { return Link.ToClients() >= std::size_t(Case.Amount) / 10; }, 60s, 10ms))
            << "the reading did not start";
        kill(Session.Owner(), SIGSTOP);
        std::this_thread::sleep_for(Case.Pause);
        kill(Session.Owner(), SIGCONT);
    }
    const auto Got = Read.get();
    ASSERT_TRUE(Got) << "xclip failed or did not end";
    EXPECT_TRUE(SameText(*Got, GenerateFillText(SourceText, Case.Amount).View()));
}

const TReadCase ReadCases[] = {
    {"ProgramAt150kBps", TOwner::Program, 5000000, 150e3, 0s},
    {"ProgramAt1MBps", TOwner::Program, 5000000, 1e6, 0s},
    {"ProgramStoppedFor6s", TOwner::Program, 100000000, 20e6, 6s},
    {"KeeperAt150kBps", TOwner::Keeper, 5000000, 150e3, 0s},
    {"KeeperAt1MBps", TOwner::Keeper, 5000000, 1e6, 0s},
    {"KeeperStoppedFor6s", TOwner::Keeper, 100000000, 20e6, 6s},
};

INSTANTIATE_TEST_SUITE_P(Readers, TakingItsTime, testing::ValuesIn(ReadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Clients that ask for the text in pieces and never read a piece, as many as fill every
// transfer the owner runs, each asking again every few seconds, for as long as they live.
class TIdleRequests {
public:
    static constexpr int Clients = 8, RequestsEach = 8;

    explicit TIdleRequests(const std::string& Display) {
        std::promise<bool> Asked;
        FAsked = Asked.get_future();
        FThread = std::thread([this, Display, Asked = std::move(Asked)]() mutable {
            std::vector<std::unique_ptr<TXClient>> Idle;
            std::vector<std::vector<xcb_window_t>> Windows(Clients);
            for (int C = 0; C < Clients; ++C) {
                Idle.push_back(std::make_unique<TXClient>(Display));
                for (int R = 0; R < RequestsEach; ++R)
                    Windows[std::size_t(C)].push_back(Idle.back()->NewWindow());
            }
            bool First = true;
            std::unique_lock<std::mutex> Locked(FLock);
            do {
                bool AllAnnounced = true;
                for (int C = 0; C < Clients; ++C) {
                    TXClient& Client = *Idle[std::size_t(C)];
                    for (const xcb_window_t Window : Windows[std::size_t(C)])
                        Client.Ask(Window, "STRING", Client.ReaderProperty());
                    for (const xcb_window_t Window : Windows[std::size_t(C)]) {
                        const auto Answer = Client.Answer(Window, 5s);
                        AllAnnounced = AllAnnounced && Answer && *Answer != XCB_NONE &&
                                       Client.IsIncr(Client.Read(Window, *Answer));
                    }
                }
                if (std::exchange(First, false))
                    Asked.set_value(AllAnnounced);
            } while (!FStopped.wait_for(Locked, 4s, [this] { return FStop; }));
        });
    }

    ~TIdleRequests() {
        {
            const std::lock_guard<std::mutex> Locked(FLock);
            FStop = true;
        }
        FStopped.notify_all();
        FThread.join();
    }

    // Whether every request of the first round was answered with a transfer in pieces.
    bool FillTheTransfers() { return FAsked.get(); }

private:
    std::mutex FLock;
    std::condition_variable FStopped;
    bool FStop = false;
    std::future<bool> FAsked;
    std::thread FThread;
};

class BesideIdleRequests : public testing::TestWithParam<TOwner> {};

TEST_P(BesideIdleRequests, AReaderGetsTheWholeText) {
    constexpr std::int32_t Amount = 5000000;
    TOwnerSession Session;
    ASSERT_EQ(Session.Start(GetParam(), Amount), "");
    TIdleRequests Idle(Session.Display());
    ASSERT_TRUE(Idle.FillTheTransfers());
    const auto Got = Xclip(Session.Display());
    ASSERT_TRUE(Got) << "the reader was refused";
    EXPECT_TRUE(SameText(*Got, GenerateFillText(SourceText, Amount).View()));
}

INSTANTIATE_TEST_SUITE_P(Owners, BesideIdleRequests,
                         testing::Values(TOwner::Program, TOwner::Keeper), [](const auto& Info) {
                             return Info.param == TOwner::Program ? "Program" : "Keeper";
                         });

} // namespace
