// The text on the clipboard after the program has ended: users generate, close the tool and
// paste. Another program reads it whole through every target, until a third program takes the
// clipboard, and then nothing of the program is left. This test process adopts what the program
// leaves running when it ends, so that it can watch it and reap it.

#include "DesktopTest.h"
#include "SameText.h"
#include "XClient.h"

#include "FillText.h"
#include "SourceText.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const char* const TextTargets[] = {"UTF8_STRING", "STRING", "TEXT", "text/plain",
                                   "text/plain;charset=utf-8"};

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// A field of /proc/<Pid>/status, in bytes.
double StatusBytes(pid_t Pid, const std::string& Field) {
    std::istringstream Status(ReadFile("/proc/" + std::to_string(Pid) + "/status"));
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind(Field + ":", 0) == 0)
            return std::strtod(Line.c_str() + Field.size() + 1, nullptr) * 1024.0;
    return 0;
}

// This process's children named like the program, apart from the program itself.
std::vector<pid_t> LeftBehind(pid_t Program) {
    std::vector<pid_t> Found;
    DIR* Proc = opendir("/proc");
    while (const dirent* Entry = Proc ? readdir(Proc) : nullptr) {
        const pid_t Pid = std::atoi(Entry->d_name);
        if (Pid <= 0 || Pid == Program)
            continue;
        // "pid (comm) state ppid ..."
        const std::string Stat = ReadFile("/proc/" + std::to_string(Pid) + "/stat");
        const auto Open = Stat.find('('), Close = Stat.rfind(')');
        if (Open == std::string::npos || Close == std::string::npos)
            continue;
        std::istringstream Rest(Stat.substr(Close + 2));
        char State;
        pid_t Parent = 0;
        Rest >> State >> Parent;
        if (Parent == getpid() && Stat.substr(Open + 1, Close - Open - 1) == "lorem-filler")
            Found.push_back(Pid);
    }
    if (Proc)
        closedir(Proc);
    return Found;
}

// Where the descriptors of Pid lead.
std::vector<std::string> Descriptors(pid_t Pid) {
    std::vector<std::string> Targets;
    const std::string Dir = "/proc/" + std::to_string(Pid) + "/fd";
    DIR* Fds = opendir(Dir.c_str());
    while (const dirent* Entry = Fds ? readdir(Fds) : nullptr) {
        if (Entry->d_name[0] == '.')
            continue;
        char Target[256] = {};
        if (readlink((Dir + "/" + Entry->d_name).c_str(), Target, sizeof Target - 1) > 0)
            Targets.emplace_back(Target);
    }
    if (Fds)
        closedir(Fds);
    return Targets;
}

// The exit status of Pid, a child of this process, once it has ended; nothing if it has not
// ended within Timeout.
std::optional<int> Ended(pid_t Pid, std::chrono::milliseconds Timeout) {
    std::optional<int> Status;
    DesktopTest::WaitUntil(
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

struct TAfterExit {
    const char* Name;
    std::int32_t Amount;
    void (*End)(DesktopTest&);
    bool SilentManager; // a clipboard manager runs that never answers
};

void PrintTo(const TAfterExit& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ClipboardAfterExit : public DesktopTest, public testing::WithParamInterface<TAfterExit> {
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

    // Generates Amount, ends the program as the case says, and returns what it left running.
    pid_t GenerateAndEnd(std::optional<TSilentClipboardManager>& Manager) {
        const TAfterExit& Case = GetParam();
        Click(At::Amount);
        Key({"ctrl+a"});
        Type(std::to_string(Case.Amount));
        const std::string Copied = ClipboardAfter([&] { Key({"alt+g"}); });
        EXPECT_TRUE(SameText(Copied, Expected()));
        if (Case.SilentManager) {
            Manager.emplace(Display());
            EXPECT_TRUE(Manager->Running());
        }
        ProgramAnon = StatusBytes(Program().Pid(), "RssAnon");
        Case.End(*this);
        const auto Status = Program().WaitFor(10s);
        EXPECT_EQ(Status, std::optional<int>(0)) << "the program did not end well";
        const auto Left = LeftBehind(Program().Pid());
        EXPECT_EQ(Left.size(), 1u) << "nothing, or more than one process, keeps the text";
        return Left.empty() ? -1 : Left.front();
    }

    const std::string& Expected() {
        if (FExpected.empty())
            FExpected = GenerateFillText(SourceText, GetParam().Amount).ToStdString();
        return FExpected;
    }

    double ProgramAnon = 0;

private:
    std::string FExpected;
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

    // What keeps the text: no second copy of it, no window, only the descriptors it needs.
    EXPECT_LE(StatusBytes(Keeper, "RssAnon"), ProgramAnon + 16.0 * 1024 * 1024);
    int Sockets = 0;
    for (const std::string& Target : Descriptors(Keeper)) {
        Sockets += Target.rfind("socket:", 0) == 0;
        EXPECT_TRUE(Target == "/dev/null" || Target.rfind("socket:", 0) == 0) << Target;
    }
    EXPECT_EQ(Sockets, 1) << "it should hold its X connection and nothing else";
    const auto Shown = Client.ViewableWindows();

    OfferClipboard("another program's text");
    EXPECT_EQ(Ended(Keeper, 10s), std::optional<int>(0)) << "it did not end with the clipboard";
    EXPECT_EQ(Client.ViewableWindows(), Shown) << "it had a window on screen";
    EXPECT_TRUE(LeftBehind(Program().Pid()).empty());
    EXPECT_EQ(Client.ReadTarget("UTF8_STRING"),
              std::optional<std::string>("another program's text"));
}

TEST_P(ClipboardAfterExit, EndsWithTheXServer) {
    std::optional<TSilentClipboardManager> Manager;
    const pid_t Keeper = GenerateAndEnd(Manager);
    ASSERT_GT(Keeper, 0);
    Manager.reset();
    StopXServer();
    EXPECT_TRUE(Ended(Keeper, 10s).has_value()) << "it is still running";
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

INSTANTIATE_TEST_SUITE_P(
    Desktop, ClipboardAfterExit,
    testing::Values(TAfterExit{"Exit500", 500, ClickExit, false},
                    TAfterExit{"CloseBox1000000", 1000000, ClickCloseBox, false},
                    TAfterExit{"Exit100000000", 100000000, ClickExit, false},
                    TAfterExit{"SilentManagerExit500", 500, ClickExit, true},
                    TAfterExit{"SilentManagerCloseBox100000000", 100000000, ClickCloseBox, true}),
    [](const testing::TestParamInfo<TAfterExit>& Info) { return std::string(Info.param.Name); });

} // namespace
