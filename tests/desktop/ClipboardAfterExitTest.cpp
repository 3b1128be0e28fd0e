// The text on the clipboard after the program has ended: users generate, close the tool and
// paste. Another program reads it whole through every target, until a third program takes the
// clipboard, and then nothing of the program is left. Every way of ending the program (Exit, the
// close box, Alt+F4, SIGTERM, SIGHUP, SIGINT) does the same, and a reader in the middle of the
// text gets the rest of it. This test process adopts what the program leaves running when it
// ends (its keeper), so that it can watch it and reap it.

#include "DesktopTest.h"
#include "Files.h"
#include "Proc.h"
#include "SameText.h"
#include "XClient.h"

#include "FillText.h"
#include "SourceText.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

const char* const TextTargets[] = {"UTF8_STRING", "STRING", "TEXT", "text/plain",
                                   "text/plain;charset=utf-8"};

// This process's children named like the program (the keeper's name starts so too), apart
// from the program itself.
std::vector<pid_t> LeftBehind(pid_t Program) {
    std::vector<pid_t> Found;
    for (const pid_t Pid : ChildrenNamed("lorem-filler"))
        if (Pid != Program)
            Found.push_back(Pid);
    return Found;
}

// The exit status of Pid, a child of this process, once it has ended; nothing if it has not
// ended within Timeout.
std::optional<int> Ended(pid_t Pid, std::chrono::milliseconds Timeout) {
    std::optional<int> Status;
    WaitUntil(
        [&] {
            int WaitStatus = 0;
            if (waitpid(Pid, &WaitStatus, WNOHANG) != Pid)
                return false;
            Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : 128 + WTERMSIG(WaitStatus);
            return true;
        },
        Timeout);
    return Status;
}

// Whether the program's window is off the screen (or gone).
bool WindowGone(const DesktopTest& T) {
    try {
        return !T.Viewable();
    } catch (const std::exception&) {
        return true;
    }
}

struct TAfterExit {
    const char* Name;
    std::int32_t Amount;
    void (*End)(DesktopTest&);
    bool SilentManager; // a clipboard manager runs that never answers
};

void PrintTo(const TAfterExit& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The program's end, and what it leaves: one process that keeps the text.
class TEndTest : public DesktopTest {
protected:
    void SetUp() override {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        DesktopTest::SetUp();
    }
    void TearDown() override {
        DesktopTest::TearDown();
        for (const pid_t Pid : LeftBehind(-1))
            Ended(Pid, 5s);
    }

    // Types Amount and presses Alt+G, as users do; the clipboard then holds the text.
    void Generate(std::int32_t Amount) {
        FExpected = GenerateFillText(SourceText, Amount).ToStdString();
        Click(At::Amount);
        Key({"ctrl+a"});
        Type(std::to_string(Amount));
        const std::string Copied = ClipboardAfter([&] { Key({"alt+g"}); });
        EXPECT_TRUE(SameText(Copied, Expected()));
    }

    // Waits for the program's end and returns what it left running.
    pid_t Keeper() {
        const auto Status = Program().WaitFor(10s);
        EXPECT_EQ(Status, std::optional<int>(0)) << "the program did not end well";
        const auto Left = LeftBehind(Program().Pid());
        EXPECT_EQ(Left.size(), 1u) << "nothing, or more than one process, keeps the text";
        return Left.empty() ? -1 : Left.front();
    }

    // Another program takes the clipboard: the keeper ends with it.
    void TakeClipboardFrom(pid_t Keeper) {
        OfferClipboard("another program's text");
        EXPECT_EQ(Ended(Keeper, 10s), std::optional<int>(0)) << "it did not end with the clipboard";
        EXPECT_TRUE(LeftBehind(Program().Pid()).empty());
    }

    const std::string& Expected() const { return FExpected; }

private:
    std::string FExpected;
};

class ClipboardAfterExit : public TEndTest, public testing::WithParamInterface<TAfterExit> {
protected:
    // Generates the case's amount, ends the program as the case says, and returns what it left
    // running.
    pid_t GenerateAndEnd(std::optional<TSilentClipboardManager>& Manager) {
        const TAfterExit& Case = GetParam();
        Generate(Case.Amount);
        if (Case.SilentManager) {
            Manager.emplace(Display());
            EXPECT_TRUE(Manager->Running());
        }
        Case.End(*this);
        return Keeper();
    }
};

TEST_P(ClipboardAfterExit, StaysWholeUntilAnotherProgramTakesTheClipboard) {
    std::optional<TSilentClipboardManager> Manager;
    const pid_t Keeper = GenerateAndEnd(Manager);
    if (Manager) {
        EXPECT_EQ(Manager->Requests(), 0) << "the program waited for the clipboard manager";
    }
    ASSERT_GT(Keeper, 0);

    TXClient Client(Display());
    const auto Offered = Client.Targets();
    for (const char* Target : TextTargets) {
        EXPECT_NE(std::find(Offered.begin(), Offered.end(), Target), Offered.end()) << Target;
        const RunResult Read =
            RunTool({"xclip", "-o", "-selection", "clipboard", "-t", Target}, ToolEnv(), 60s);
        EXPECT_EQ(Read.Status, 0) << Target << ": " << Read.Err;
        EXPECT_TRUE(SameText(Read.Out, Expected())) << Target;
    }

    // What keeps the text: a program of its own, not a copy of this one; the text's memory
    // shared, not copied; no window; only the descriptors it needs (its standard error is the
    // program's, a file here).
    EXPECT_NE(Executable(Keeper), LOREM_FILLER_PROGRAM);
    EXPECT_LE(ProcBytes(Keeper, "status", "RssAnon"), 16.0 * 1024 * 1024);
    int Sockets = 0;
    for (const std::string& Target : Descriptors(Keeper)) {
        Sockets += Target.rfind("socket:", 0) == 0;
        EXPECT_TRUE(Target == "/dev/null" || Target.rfind("socket:", 0) == 0 ||
                    Target == SessionDir() + "/program.log")
            << Target;
    }
    EXPECT_EQ(Sockets, 1) << "it should hold its X connection and nothing else";
    // Nor a folder of the program's, which could then not be unmounted while it runs.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(Keeper) + "/cwd"),
              std::filesystem::path("/"));
    const auto Shown = Client.ViewableWindows();

    TakeClipboardFrom(Keeper);
    EXPECT_EQ(Client.ViewableWindows(), Shown) << "it had a window on screen";
    EXPECT_EQ(Client.ReadTarget("UTF8_STRING"),
              std::optional<std::string>("another program's text"));
}

TEST_P(ClipboardAfterExit, EndsWithTheXServerInOneLine) {
    std::optional<TSilentClipboardManager> Manager;
    const pid_t Keeper = GenerateAndEnd(Manager);
    ASSERT_GT(Keeper, 0);
    Manager.reset();
    const std::string Before = ProgramOutput();
    StopXServer();
    EXPECT_EQ(Ended(Keeper, 10s), std::optional<int>(1)) << "it is still running, or crashed";
    const std::string Said = ProgramOutput().substr(Before.size());
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_TRUE(Contains(Said, "X display")) << Said;
}

// Whether xclip gives the fill text of Length characters, compared piece by piece as it comes,
// so that the largest text is never held here.
testing::AssertionResult XclipReadsFillText(const std::vector<std::string>& Env,
                                            std::size_t Length) {
    std::string Command = "env";
    for (const std::string& Variable : Env)
        Command += " '" + Variable + "'";
    Command += " xclip -o -selection clipboard -t UTF8_STRING";
    FILE* Read = popen(Command.c_str(), "r");
    if (!Read)
        return testing::AssertionFailure() << "xclip did not start";
    constexpr std::size_t Piece = 1 << 20;
    std::string Want;
    while (Want.size() < SourceText.size() + Piece)
        Want += SourceText;
    std::string Got(Piece, '\0');
    std::size_t At = 0, Differs = std::string::npos;
    while (const std::size_t N = std::fread(Got.data(), 1, Piece, Read)) {
        const std::size_t Last = At + N == Length ? N - 1 : N; // the period is looked at below
        if (Differs == std::string::npos && At + N <= Length &&
            std::memcmp(Got.data(), Want.data() + At % SourceText.size(), Last) != 0)
            Differs = At;
        if (At + N == Length && Got[N - 1] != '.')
            Differs = At + N - 1;
        At += N;
    }
    const int Status = pclose(Read);
    if (Status != 0)
        return testing::AssertionFailure() << "xclip ended with " << Status;
    if (At != Length)
        return testing::AssertionFailure() << At << " characters where " << Length << " were due";
    if (Differs != std::string::npos)
        return testing::AssertionFailure() << "differs in the piece at " << Differs;
    return testing::AssertionSuccess();
}

// The largest text, mapped from the repeated source's block: the keeper maps the same block, and
// its memory stays that block's, however much of the text has been read.
class TheLargestTextAfterExit : public TEndTest {};

TEST_F(TheLargestTextAfterExit, IsKeptWithoutACopyAndReadWhole) {
    constexpr std::int32_t Amount = 2147483647;
    Click(At::Amount);
    Key({"ctrl+a"});
    Type(std::to_string(Amount));
    ClipboardTakenOverBy([&] { Key({"alt+g"}); });
    Click(At::Exit);
    const pid_t Keeper = TEndTest::Keeper();
    ASSERT_GT(Keeper, 0);
    EXPECT_TRUE(XclipReadsFillText(ToolEnv(), Amount));
    // The block (19,303 pages) and the keeper's own few megabytes.
    const double Block = double(SourceText.size()) * 4096;
    EXPECT_LE(ProcBytes(Keeper, "status", "RssAnon"), 16.0 * 1024 * 1024);
    EXPECT_LE(ProcBytes(Keeper, "smaps_rollup", "Pss"), Block + 16.0 * 1024 * 1024);
    TakeClipboardFrom(Keeper);
}

// What the amount box copied is Qt's own on the clipboard; Exit waits for no clipboard manager to
// take it either.
class ExitAfterACopyOfTheAmount : public DesktopTest {};

TEST_F(ExitAfterACopyOfTheAmount, WaitsForNoClipboardManager) {
    Click(At::Amount);
    EXPECT_EQ(ClipboardAfter([&] { Key({"ctrl+a", "ctrl+c"}); }), "500");
    TSilentClipboardManager Manager(Display());
    ASSERT_TRUE(Manager.Running());
    Click(At::Exit);
    EXPECT_EQ(Program().WaitFor(10s), std::optional<int>(0));
    EXPECT_EQ(Manager.Requests(), 0) << "the program waited for the clipboard manager";
}

void ClickExit(DesktopTest& T) {
    T.Click(At::Exit);
}

void ClickCloseBox(DesktopTest& T) {
    T.ClickCloseBox();
}

void PressAltF4(DesktopTest& T) {
    T.Key({"alt+F4"});
}

template <int Signal> void Send(DesktopTest& T) {
    kill(T.Program().Pid(), Signal);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, ClipboardAfterExit,
    testing::Values(TAfterExit{"Exit500", 500, ClickExit, false},
                    TAfterExit{"CloseBox1000000", 1000000, ClickCloseBox, false},
                    TAfterExit{"Exit100000000", 100000000, ClickExit, false},
                    TAfterExit{"SilentManagerExit500", 500, ClickExit, true},
                    TAfterExit{"SilentManagerCloseBox100000000", 100000000, ClickCloseBox, true},
                    TAfterExit{"AltF4_1000000", 1000000, PressAltF4, false},
                    TAfterExit{"Sigterm500", 500, Send<SIGTERM>, false},
                    TAfterExit{"Sigterm100000000", 100000000, Send<SIGTERM>, false},
                    TAfterExit{"Sighup1000000", 1000000, Send<SIGHUP>, false},
                    TAfterExit{"Sigint1000000", 1000000, Send<SIGINT>, false}),
    [](const testing::TestParamInfo<TAfterExit>& Info) { return std::string(Info.param.Name); });

// A reader in the middle of 10^8 characters, taking one piece every 300 ms, when the program is
// ended: the window goes at once, and the reader still gets the whole text, each way of ending.
struct TEnding {
    const char* Name;
    void (*End)(DesktopTest&);
};

void PrintTo(const TEnding& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class EndDuringARead : public TEndTest, public testing::WithParamInterface<TEnding> {};

TEST_P(EndDuringARead, TheReaderGetsTheWholeTextAndTheKeeperKeepsIt) {
    constexpr std::int32_t Amount = 100000000;
    // Pieces taken slowly before the end, and after it, across the hand-over.
    constexpr std::size_t SlowBefore = 2, SlowAfter = 5;
    Generate(Amount);
    TXClient Reader(Display());
    Reader.Ask(Reader.Reader(), "UTF8_STRING", Reader.ReaderProperty());
    ASSERT_EQ(Reader.Answer(Reader.Reader()), std::optional<xcb_atom_t>(Reader.ReaderProperty()));
    ASSERT_TRUE(Reader.IsIncr(Reader.Read(Reader.Reader(), Reader.ReaderProperty())));

    std::size_t Pieces = 0, EndedAt = 0;
    bool GoneAtOnce = false;
    const auto Texts = Reader.ReadIncremental(
        Reader.Reader(), {Reader.ReaderProperty()}, [&](std::size_t, const auto&) {
            ++Pieces;
            if (Pieces == SlowBefore) {
                GetParam().End(*this);
                // Before the reader takes another piece.
                GoneAtOnce = WaitUntil([&] { return WindowGone(*this); }, 5s);
                EndedAt = Pieces;
            }
            if (Pieces <= SlowBefore + SlowAfter)
                std::this_thread::sleep_for(300ms);
        });
    EXPECT_TRUE(GoneAtOnce) << "the window stayed while the program ended";
    ASSERT_TRUE(Texts.has_value()) << "the reader was cut off after " << Pieces << " pieces";
    EXPECT_TRUE(SameText(Texts->front(), Expected()));
    EXPECT_GT(Pieces, EndedAt + 1) << "the read did not run across the end";

    const pid_t Keeper = this->Keeper();
    ASSERT_GT(Keeper, 0);
    EXPECT_TRUE(SameText(ReadClipboard("UTF8_STRING", 60s), Expected()));
    TakeClipboardFrom(Keeper);
}

// Another program took the clipboard during the read: the reader still gets the whole text after
// Exit, and the clipboard stays the other program's.
class ExitAfterTheClipboardWasTaken : public TEndTest {};

TEST_F(ExitAfterTheClipboardWasTaken, TheReaderStillGetsTheWholeText) {
    Generate(100000000);
    TXClient Reader(Display());
    Reader.Ask(Reader.Reader(), "UTF8_STRING", Reader.ReaderProperty());
    ASSERT_EQ(Reader.Answer(Reader.Reader()), std::optional<xcb_atom_t>(Reader.ReaderProperty()));
    ASSERT_TRUE(Reader.IsIncr(Reader.Read(Reader.Reader(), Reader.ReaderProperty())));
    std::size_t Pieces = 0;
    const auto Texts = Reader.ReadIncremental(Reader.Reader(), {Reader.ReaderProperty()},
                                              [&](std::size_t, const auto&) {
                                                  if (++Pieces == 1) {
                                                      OfferClipboard("another program's text");
                                                      Click(At::Exit);
                                                  }
                                                  if (Pieces <= 4)
                                                      std::this_thread::sleep_for(300ms);
                                              });
    ASSERT_TRUE(Texts.has_value()) << "the reader was cut off after " << Pieces << " pieces";
    EXPECT_TRUE(SameText(Texts->front(), Expected()));
    EXPECT_EQ(Program().WaitFor(10s), std::optional<int>(0));
    for (const pid_t Keeper : LeftBehind(Program().Pid()))
        EXPECT_EQ(Ended(Keeper, 10s), std::optional<int>(0)) << "it stayed after the transfer";
    EXPECT_EQ(Reader.ReadTarget("UTF8_STRING"),
              std::optional<std::string>("another program's text"));
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, EndDuringARead,
    testing::Values(TEnding{"Exit", ClickExit}, TEnding{"CloseBox", ClickCloseBox},
                    TEnding{"AltF4", PressAltF4}, TEnding{"Sigterm", Send<SIGTERM>},
                    TEnding{"Sighup", Send<SIGHUP>}, TEnding{"Sigint", Send<SIGINT>}),
    [](const testing::TestParamInfo<TEnding>& Info) { return std::string(Info.param.Name); });

// The memory files of Pid that hold a text, as another process of the user's reaches them: its
// descriptors, and (for a process with the rights, as tests run as root) its mappings.
std::vector<std::string> TextFiles(pid_t Pid) {
    std::vector<std::string> Paths;
    const std::string Proc = "/proc/" + std::to_string(Pid);
    DIR* Fds = opendir((Proc + "/fd").c_str());
    while (const dirent* Entry = Fds ? readdir(Fds) : nullptr) {
        char Target[256] = {};
        const std::string Path = Proc + "/fd/" + Entry->d_name;
        if (Entry->d_name[0] != '.' && readlink(Path.c_str(), Target, sizeof Target - 1) > 0 &&
            std::string_view(Target).starts_with("/memfd:lorem-filler-text"))
            Paths.push_back(Path);
    }
    if (Fds)
        closedir(Fds);
    std::istringstream Maps(ReadFile(Proc + "/maps"));
    for (std::string Line; std::getline(Maps, Line);)
        if (Line.find("/memfd:lorem-filler-text") != std::string::npos)
            Paths.push_back(Proc + "/map_files/" + Line.substr(0, Line.find(' ')));
    return Paths;
}

// A hostile program of the same user: opens each of Pid's text files through /proc, reads back
// its seals, and tries to write into it, to grow it and to cut it short; each must be refused.
// Returns how many it could open.
std::size_t Tamper(pid_t Pid) {
    std::size_t Opened = 0;
    const std::vector<std::string> Paths = TextFiles(Pid);
    for (const std::string& Path : Paths) {
        SCOPED_TRACE(Path);
        const int Fd = open(Path.c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0)
            continue;
        ++Opened;
        const int Seals = fcntl(Fd, F_GET_SEALS);
        EXPECT_EQ(Seals & (F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK),
                  F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK)
            << "seals " << Seals;
        struct stat Info {};
        fstat(Fd, &Info);
        EXPECT_LT(pwrite(Fd, "HACKED", 6, 0), 0) << "a write went in";
        EXPECT_NE(ftruncate(Fd, Info.st_size + 4096), 0) << "it grew";
        EXPECT_NE(ftruncate(Fd, 0), 0) << "it was cut short";
        close(Fd);
    }
    return Opened;
}

// The text's memory files, in the program and in its keeper, are sealed against writing, growing
// and shrinking before the text is offered: another process of the user's changes nothing that
// readers get, and the program goes on (a file cut short under its mappings would end it). A
// short text lives in the program's own memory, its keeper's copy in a file; a long one is mapped
// from the repeated block in either.
class SealedText : public TEndTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(SealedText, NoOtherProcessChangesWhatReadersGet) {
    Generate(GetParam());
    // A long text's block, which the program keeps open to hand it on.
    EXPECT_GE(Tamper(Program().Pid()), GetParam() >= 100000000 ? 1u : 0u);
    EXPECT_TRUE(SameText(ReadClipboard("UTF8_STRING", 60s), Expected()));
    EXPECT_TRUE(Program().Running()) << ProgramOutput();
    ClickExit(*this);
    const pid_t Keeper = this->Keeper();
    ASSERT_GT(Keeper, 0);
    // Its descriptors are closed once mapped; its mappings only a process with the rights opens.
    const std::size_t Opened = Tamper(Keeper);
    if (geteuid() == 0) {
        EXPECT_GE(Opened, 1u) << "the keeper maps no memory file of the text";
    }
    EXPECT_TRUE(SameText(ReadClipboard("UTF8_STRING", 60s), Expected()));
    EXPECT_FALSE(Contains(ProgramOutput(), "lost")) << ProgramOutput();
    TakeClipboardFrom(Keeper);
}

INSTANTIATE_TEST_SUITE_P(Desktop, SealedText, testing::Values(3000000, 100000000));

} // namespace
