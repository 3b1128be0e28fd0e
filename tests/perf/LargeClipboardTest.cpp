// A large text on the clipboard, as other programs see it: the program runs on its own X
// server (no window manager), generates 10^8 characters when the user types the amount and
// clicks, and other clients read the clipboard through every plain-text target it offers.

#include "FillText.h"
#include "SourceText.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this list, which Environment copies for the child
// processes.
extern char** environ;

namespace {

// A character of this text takes one byte, so the tests use the same number for sizes and as the
// unit of their memory bounds.
constexpr std::int32_t Amount = 100000000;

// A child process, stopped and reaped when this goes.
class TProcess {
public:
    // The program is looked up on PATH. A failed start throws nothing and shows only as a Pid of
    // -1. KeepFd, if given, is one descriptor that the child is to inherit.
    TProcess(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
             int KeepFd = -1) {
        // These point into the strings of Args and Env, which outlive the spawn, and each ends in
        // the null pointer that exec needs. The casts serve the signature only.
        std::vector<char*> Argv, Envp;
        for (const std::string& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        for (const std::string& E : Env)
            Envp.push_back(const_cast<char*>(E.c_str()));
        Envp.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        // The flag is cleared in this process, so children started later would inherit the
        // descriptor too, until the caller closes it.
        if (KeepFd >= 0) // a descriptor without close-on-exec is inherited as it is
            fcntl(KeepFd, F_SETFD, 0);
        if (posix_spawnp(&FPid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
    }
    ~TProcess() {
        // A pid of -1 must not get here: kill would take it to mean every process that this one
        // may signal.
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            // Waits without a limit, so once the destructor returns the child is gone and leaves
            // no zombie.
            waitpid(FPid, nullptr, 0);
        }
    }
    // A copy would signal the same pid a second time, when it may already belong to another
    // process.
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
};

// The Qt platform and Wayland variables are left out, or the program could open its window in the
// session that runs the tests instead of on the test's server. Matching includes the equals sign,
// so longer names that merely start alike are kept.
std::vector<std::string> Environment(const std::string& Display) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string Var = *E;
        if (Var.rfind("DISPLAY=", 0) != 0 && Var.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            Var.rfind("WAYLAND_DISPLAY=", 0) != 0)
            Env.push_back(Var);
    }
    Env.push_back("DISPLAY=" + Display);
    return Env;
}

// Runs a shell command on the test's display; its standard output, or nothing if it failed.
std::optional<std::string> Shell(const std::string& Command) {
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe)
        return std::nullopt;
    std::string Out;
    std::vector<char> Buffer(1 << 20);
    for (std::size_t Got; (Got = std::fread(Buffer.data(), 1, Buffer.size(), Pipe.get())) > 0;)
        Out.append(Buffer.data(), Got);
    // release gives up ownership first, so the pipe is closed once, here, where the status can be
    // read. The deleter serves only for leaving early.
    const int Status = pclose(Pipe.release());
    if (Status != 0)
        return std::nullopt;
    return Out;
}

// The program's memory, as any other process can read it.
struct TMemoryProbe {
    pid_t Pid;
    // The kernel writes lines such as "VmRSS: 2048 kB"; strtod skips the blanks and stops at the
    // unit, and 2048 * 1024 gives 2097152 bytes. A process that has ended, or a field that is not
    // there, gives 0.
    double Field(const char* Name) const {
        std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
        const std::string Prefix = std::string(Name) + ":";
        for (std::string Line; std::getline(Status, Line);)
            if (Line.rfind(Prefix, 0) == 0)
                return std::strtod(Line.c_str() + Prefix.size(), nullptr) * 1024.0;
        return 0;
    }
    // Starts the peak afresh; returns what is resident now.
    double Reset() const {
        // Writing 5 sets the kernel's peak (VmHWM) back to the current resident size. The unnamed
        // stream closes at the end of the statement, so the reset has happened before VmRSS is
        // read.
        std::ofstream("/proc/" + std::to_string(Pid) + "/clear_refs") << "5";
        return Field("VmRSS");
    }
    double Peak() const { return Field("VmHWM"); }
};

// A clipboard client that reads the way the selection protocol allows: it asks for a target
// and takes the answer piece by piece, deleting each piece only when told to.
class TClipboardReader {
public:
    explicit TClipboardReader(const std::string& Display)
        : FConnection(xcb_connect(Display.c_str(), nullptr)) {
        // xcb_connect returns an object even when it fails, so the error is asked for separately.
        // The window and atoms then stay unset, and callers check Connected before making a
        // request.
        if (xcb_connection_has_error(FConnection))
            return;
        xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        FWindow = xcb_generate_id(FConnection);
        // The window is not mapped; it is only the place where the owner puts its answers. Without
        // this mask the server would not report new pieces, and NextPiece would run into its time
        // limit.
        const std::uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, Screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual, XCB_CW_EVENT_MASK,
                          &Mask);
        FProperty = Atom("LOREM_TEST_SELECTION");
        FIncr = Atom("INCR");
    }
    ~TClipboardReader() { xcb_disconnect(FConnection); }

    bool Connected() const { return !xcb_connection_has_error(FConnection); }

    // Creates the name on the server if it is new. Each call waits for a round trip, which is why
    // the two atoms that are compared often are kept in fields.
    xcb_atom_t Atom(const std::string& Name) {
        const auto Cookie =
            xcb_intern_atom(FConnection, 0, std::uint16_t(Name.size()), Name.c_str());
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(FConnection, Cookie, nullptr), &std::free);
        return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    std::string AtomName(xcb_atom_t Atom) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> Reply(
            xcb_get_atom_name_reply(FConnection, xcb_get_atom_name(FConnection, Atom), nullptr),
            &std::free);
        // The name in the reply has no terminating null, so its length must be passed along.
        return Reply ? std::string(xcb_get_atom_name_name(Reply.get()),
                                   std::size_t(xcb_get_atom_name_name_length(Reply.get())))
                     : std::string();
    }

    struct TPiece {
        xcb_atom_t Type = XCB_ATOM_NONE;
        std::string Bytes;
    };

    // Asks for Target; the first answer is the whole text, or the announcement of pieces.
    std::optional<TPiece> Request(const std::string& Target) {
        // The owner writes the text, converted to Target, into FProperty of FWindow and then sends
        // a SelectionNotify. That event names no property if the owner refuses.
        xcb_convert_selection(FConnection, FWindow, Atom("CLIPBOARD"), Atom(Target), FProperty,
                              XCB_CURRENT_TIME);
        xcb_flush(FConnection);
        bool Refused = false;
        // The write of the property raises a PropertyNotify before the answer arrives. WaitFor
        // drops it here, so NextPiece does not later mistake the announcement for the first piece.
        const bool Answered = WaitFor([&](const xcb_generic_event_t* Event) {
            // The top bit marks events sent by another client, as this one is: 0x9f becomes 0x1f,
            // the number of SelectionNotify.
            if ((Event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            Refused = reinterpret_cast<const xcb_selection_notify_event_t*>(Event)->property ==
                      XCB_ATOM_NONE;
            return true;
        });
        if (!Answered || Refused)
            return std::nullopt;
        return Read();
    }
    bool Incremental(const TPiece& Piece) const { return Piece.Type == FIncr; }

    // Deleting the property tells the owner to send the next piece.
    void Release() {
        xcb_delete_property(FConnection, FWindow, FProperty);
        xcb_flush(FConnection);
    }
    // Release has to come first, as the owner sends nothing while the property is still there.
    // Nothing is returned on a timeout or a lost connection; a piece without bytes is the end of
    // the text.
    std::optional<TPiece> NextPiece() {
        const bool Arrived = WaitFor([&](const xcb_generic_event_t* Event) {
            if ((Event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* Notify = reinterpret_cast<const xcb_property_notify_event_t*>(Event);
            // Release's own deletion raises the same event with the state "deleted", which must
            // not count as a piece.
            return Notify->atom == FProperty && Notify->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!Arrived)
            return std::nullopt;
        return Read();
    }

private:
    TPiece Read() {
        TPiece Piece;
        // The 0 after the connection leaves the property in place, so the owner waits until
        // Release. The length counts units of 4 bytes, so UINT32_MAX / 4 allows nearly 4 GiB and a
        // piece comes in one read.
        const auto Cookie = xcb_get_property(FConnection, 0, FWindow, FProperty,
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reply(
            xcb_get_property_reply(FConnection, Cookie, nullptr), &std::free);
        if (Reply) {
            Piece.Type = Reply->type;
            Piece.Bytes.assign(static_cast<const char*>(xcb_get_property_value(Reply.get())),
                               std::size_t(xcb_get_property_value_length(Reply.get())));
        }
        return Piece;
    }

    // Hands events to Wanted until it accepts one, for at most about 30 s. Those it turns down are
    // gone for later calls as well.
    template <class F> bool WaitFor(F&& Wanted) {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < Deadline) {
            // The queue is emptied before poll, since xcb may have taken events off the socket
            // while it waited for a reply, and poll would not wake for those.
            while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
                const bool Found = Wanted(Event);
                // The caller owns events from xcb, so Wanted must copy what it needs and not keep
                // the pointer.
                std::free(Event);
                if (Found)
                    return true;
            }
            if (xcb_connection_has_error(FConnection))
                return false;
            pollfd Fd{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            // Wakes at least every 100 ms, so the deadline is noticed when the server sends
            // nothing.
            poll(&Fd, 1, 100);
        }
        return false;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FWindow = XCB_NONE;
    xcb_atom_t FProperty = XCB_ATOM_NONE;
    xcb_atom_t FIncr = XCB_ATOM_NONE;
};

// One X server and one program per test process; the text is generated once, as a user would.
class LargeClipboardTest : public testing::Test {
protected:
    // Start returns the reason it failed, or an empty string; SetUp then fails each test with that
    // reason.
    static void SetUpTestSuite() { Error = Start(); }
    static void TearDownTestSuite() {
        // The program goes first and is waited for, so it still has its X server while it ends.
        Program.reset();
        Server.reset();
    }
    void SetUp() override {
        if (!Error.empty())
            FAIL() << Error;
    }
    void TearDown() override {
        if (HasFailure() && Server) {
            const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
            std::string Name = std::string(Info->test_suite_name()) + "." + Info->name();
            // Names of parameterised tests hold slashes, which would be read as folders:
            // "Targets/LargeClipboardTarget" becomes "Targets_LargeClipboardTarget".
            for (char& C : Name)
                if (C == '/')
                    C = '_';
            // Shell's result is not looked at, so a screenshot that fails adds nothing to the
            // test's own failure.
            Shell("import -window root '" LOREM_TEST_OUTPUT "/" + Name + ".png'");
        }
    }

    static std::string Start() {
        int Fds[2];
        // Both ends close on exec, so no child gets the reading end; TProcess lifts this for the
        // writing end that the server needs.
        if (pipe2(Fds, O_CLOEXEC) != 0)
            return "no pipe";
        // With -displayfd the server picks a free display number itself and writes it to the pipe
        // when it is ready, so test runs side by side do not collide.
        Server = std::make_unique<TProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(Fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"},
            Environment(""), Fds[1]);
        // While this copy stayed open, read would see no end of file if the server died, and the
        // wait would last its full 20 s.
        close(Fds[1]);
        std::string Number;
        pollfd Fd{Fds[0], POLLIN, 0};
        char C;
        // Reads byte by byte up to the line break: "99" and a line break give the display ":99".
        // The time limit holds for each byte.
        while (poll(&Fd, 1, 20000) > 0 && read(Fds[0], &C, 1) == 1 && C != '\n')
            Number += C;
        close(Fds[0]);
        if (Server->Pid() < 0 || Number.empty())
            return "Xvfb did not start";
        Display = ":" + Number;
        // Shell's commands inherit this process's own environment, not the list that Environment
        // makes, so this has to come before the first of them.
        setenv("DISPLAY", Display.c_str(), 1);

        Program = std::make_unique<TProcess>(std::vector<std::string>{LOREM_PROGRAM},
                                             Environment(Display));
        // The anchors keep out windows whose title only contains the name. --sync waits for a
        // match, and timeout ends that wait with a failing status after 30 s.
        const auto Window = Shell("timeout 30 xdotool search --sync --name '^Lorem Filler$'");
        if (!Window || Window->empty())
            return "the window did not appear";
        const std::string Id = Window->substr(0, Window->find('\n'));

        // Type the amount into its box and click Generate, as a user would.
        const TMemoryProbe Memory{Program->Pid()};
        // The coordinates are relative to the window and follow its layout: moving the box or the
        // button means changing them here. ctrl+a selects what the box holds, so the typed number
        // replaces it.
        if (!Shell("xdotool mousemove --window " + Id + " 108 72 click 1 sleep 0.2 key ctrl+a " +
                   "type " + std::to_string(Amount)))
            return "could not type the amount";
        // Between typing and clicking, so the rise in memory is that of Generate alone.
        RssBeforeGenerate = Memory.Reset();
        if (!Shell("xdotool mousemove --window " + Id + " 276 28 click 1"))
            return "could not click Generate";
        // Up to 300 tries with pauses of 100 ms, so about 30 s or more. Only the list of targets
        // is asked for, so the peak is read before any client has fetched the text.
        for (int Tries = 0; Tries < 300; ++Tries) {
            if (const auto Targets = Shell("xclip -o -selection clipboard -t TARGETS 2>/dev/null");
                Targets && Targets->find("UTF8_STRING") != std::string::npos) {
                PeakOfGenerate = Memory.Peak();
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "the clipboard was not taken";
    }

    // Generated on the first call and kept for later ones. It lives in the test's process, so it
    // does not show in the program's measured memory.
    static const String& Expected() {
        static const String Text = GenerateFillText(SourceText, Amount);
        return Text;
    }
    static TMemoryProbe Memory() { return {Program->Pid()}; }

    static inline std::unique_ptr<TProcess> Server, Program;
    static inline std::string Display, Error;
    static inline double RssBeforeGenerate = 0, PeakOfGenerate = 0;
};

TEST_F(LargeClipboardTest, GenerateHoldsTheTextOnce) {
    // The rise must lie between 90 and 125 million bytes. A second copy of the text would bring it
    // to about 200 million.
    EXPECT_GE(PeakOfGenerate - RssBeforeGenerate, 0.9 * Amount);
    EXPECT_LE(PeakOfGenerate - RssBeforeGenerate, 1.25 * Amount);
}

struct TTarget {
    const char* Target;
    const char* Type; // what the answer is labelled
};

void PrintTo(const TTarget& Target, std::ostream* Out) {
    *Out << Target.Target;
}

class LargeClipboardTarget : public LargeClipboardTest,
                             public testing::WithParamInterface<TTarget> {};

TEST_P(LargeClipboardTarget, AnotherProgramReadsAllOfItWithoutASecondCopy) {
    // The peak starts afresh for each target, so neither Generate nor an earlier reader counts
    // here.
    const double Before = Memory().Reset();
    const auto Text = Shell(std::string("xclip -o -selection clipboard -t ") + GetParam().Target);
    const double Extra = Memory().Peak() - Before;
    ASSERT_TRUE(Text);
    EXPECT_EQ(Text->size(), std::size_t(Amount));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts of 100 million
    // characters on a mismatch.
    EXPECT_TRUE(*Text == Expected().View()) << "the bytes differ from the generated text";
    EXPECT_LE(Extra, 0.25 * Amount) << "the program made a copy to hand the text over";
}

// Taken piece by piece: the pieces are as large as the server allows, and while the reader
// holds one, the window keeps answering other clients.
TEST_P(LargeClipboardTarget, ComesInLargePiecesWhileTheWindowAnswersOthers) {
    TClipboardReader Reader(Display);
    ASSERT_TRUE(Reader.Connected());
    const auto First = Reader.Request(GetParam().Target);
    ASSERT_TRUE(First) << "the request was refused";
    // A text that came whole would be followed by no pieces, and the loop would wait for one in
    // vain.
    ASSERT_TRUE(Reader.Incremental(*First));
    Reader.Release();

    std::string Text;
    std::vector<std::size_t> Pieces;
    for (;;) {
        const auto Piece = Reader.NextPiece();
        ASSERT_TRUE(Piece) << "no piece after " << Text.size() << " bytes";
        if (Piece->Bytes.empty())
            break;
        EXPECT_EQ(Reader.AtomName(Piece->Type), GetParam().Type);
        // Asked while the first piece is still held, before its Release, so the owner is in
        // mid-transfer and must serve a second client meanwhile.
        if (Pieces.empty()) {
            const auto Targets = Shell("xclip -o -selection clipboard -t TARGETS");
            ASSERT_TRUE(Targets) << "the window did not answer during the transfer";
            EXPECT_NE(Targets->find("UTF8_STRING"), std::string::npos);
        }
        Pieces.push_back(Piece->Bytes.size());
        Text += Piece->Bytes;
        Reader.Release();
    }
    EXPECT_EQ(Text.size(), std::size_t(Amount));
    EXPECT_TRUE(Text == Expected().View()) << "the bytes differ from the generated text";
    // The last piece is only the remainder and has no lower bound, so at least two are needed for
    // the loop to check anything. With 1048576 bytes or more in each of the others, 10^8 bytes
    // come in at most 96 pieces.
    ASSERT_GE(Pieces.size(), 2u);
    for (std::size_t I = 0; I + 1 < Pieces.size(); ++I)
        EXPECT_GE(Pieces[I], std::size_t(1) << 20) << "piece " << I;
}

// TEXT lets the owner choose the encoding, so its answer is labelled with the type chosen, here
// STRING; the other rows get back the type they asked for.
const TTarget Targets[] = {
    {"UTF8_STRING", "UTF8_STRING"},
    {"STRING", "STRING"},
    {"TEXT", "STRING"},
    {"text/plain", "text/plain"},
};

// GoogleTest allows only letters, digits and underscores in these names, so text/plain becomes
// text_plain.
std::string TargetName(const testing::TestParamInfo<TTarget>& Info) {
    std::string Name = Info.param.Target;
    for (char& C : Name)
        if (C == '/')
            C = '_';
    return Name;
}

INSTANTIATE_TEST_SUITE_P(Targets, LargeClipboardTarget, testing::ValuesIn(Targets), TargetName);

} // namespace
