// Readers that do not play by the selection protocol's rules, against 10^8 characters on the
// clipboard: one that dies in the middle of a transfer, one that gives up and asks again, one
// that destroys its window, one that asks for several targets at once, one that names the
// program's own window, many at once, and one that asks for more than its share. After each of
// them the next reader still gets the whole text, and the program still works.

#include "ClipboardTest.h"
#include "Wait.h"
#include "XClient.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class HostileClipboardTest : public TLargeTextTest {
protected:
    // Whether the program has handled everything Client sent before: it answers a request that
    // comes after them.
    static void RoundTrip(TXClient& Client) {
        const xcb_window_t Window = Client.NewWindow();
        Client.Ask(Window, "TARGETS", Client.Atom("LOREM_TEST_ROUND_TRIP"));
        ASSERT_TRUE(Client.Answer(Window)) << "the program did not answer";
        Client.DestroyWindow(Window);
    }

    // Asks for Target into Property of Window and takes the announcement of pieces.
    static void StartTransfer(TXClient& Client, xcb_window_t Window, const std::string& Target,
                              xcb_atom_t Property) {
        Client.Ask(Window, Target, Property);
        const auto Answer = Client.Answer(Window);
        ASSERT_TRUE(Answer && *Answer == Property) << "the request was refused";
        ASSERT_TRUE(Client.IsIncr(Client.Read(Window, Property)));
    }

    // Takes Count pieces of the transfer started in Property, leaving the last one unread.
    static void TakePieces(TXClient& Client, xcb_window_t Window, xcb_atom_t Property, int Count) {
        for (int I = 0; I < Count; ++I) {
            Client.Delete(Window, Property);
            ASSERT_TRUE(Client.WaitForNewValue(Window, Property)) << "no piece " << I;
        }
    }
};

// A reader dies (its connection closes) in the middle of a transfer; the next client the server
// accepts is given the dead one's ids, and so the same window and property.
struct TDyingReader {
    const char* Dies;
    int PiecesTaken;
    const char* Next;
};

void PrintTo(const TDyingReader& Case, std::ostream* Out) {
    *Out << Case.Dies << " after " << Case.PiecesTaken << " pieces, then " << Case.Next;
}

class ReaderDies : public HostileClipboardTest, public testing::WithParamInterface<TDyingReader> {};

TEST_P(ReaderDies, TheNextReaderGetsTheWholeText) {
    xcb_window_t DeadWindow;
    {
        TXClient Dying(Session.Display());
        ASSERT_TRUE(Dying.Connected());
        DeadWindow = Dying.Reader();
        StartTransfer(Dying, DeadWindow, GetParam().Dies, Dying.ReaderProperty());
        TakePieces(Dying, DeadWindow, Dying.ReaderProperty(), GetParam().PiecesTaken);
    }
    // The server gives the ids of a client that has gone to a later one, once it has freed them.
    std::unique_ptr<TXClient> Next;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Next = std::make_unique<TXClient>(Session.Display());
            return Next->Reader() == DeadWindow;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(10)))
        << "the server did not give the dead reader's ids to the next client";
    EXPECT_TRUE(Whole(Next->ReadTarget(GetParam().Next)));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, ReaderDies,
    testing::Values(TDyingReader{"STRING", 1, "STRING"}, TDyingReader{"TEXT", 2, "TEXT"},
                    TDyingReader{"STRING", 1, "UTF8_STRING"},
                    TDyingReader{"UTF8_STRING", 3, "UTF8_STRING"},
                    TDyingReader{"text/plain", 0, "TEXT"},
                    TDyingReader{"UTF8_STRING", 1, "text/plain;charset=utf-8"}));

class ReaderGivesUp : public HostileClipboardTest,
                      public testing::WithParamInterface<const char*> {};

// It stops taking pieces and asks again with the same window and property.
TEST_P(ReaderGivesUp, AndAsksAgainForTheWholeText) {
    TXClient Reader(Session.Display());
    StartTransfer(Reader, Reader.Reader(), GetParam(), Reader.ReaderProperty());
    TakePieces(Reader, Reader.Reader(), Reader.ReaderProperty(), 2);
    EXPECT_TRUE(Whole(Reader.ReadTarget(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReaderGivesUp,
                         testing::Values("STRING", "UTF8_STRING", "TEXT", "text/plain"));

// The reader destroys its window in the middle and makes another one with the same id, which it
// uses for a property of the same name and for a new request. Nothing of the old transfer
// arrives in it.
TEST_F(HostileClipboardTest, ADestroyedRequestorEndsItsTransfer) {
    TXClient Reader(Session.Display());
    const xcb_window_t Window = Reader.NewWindow();
    const xcb_atom_t Old = Reader.Atom("LOREM_TEST_OLD"), New = Reader.Atom("LOREM_TEST_NEW");
    StartTransfer(Reader, Window, "STRING", Old);
    TakePieces(Reader, Window, Old, 1);
    Reader.DestroyWindow(Window);
    Reader.NewWindow(Window);
    StartTransfer(Reader, Window, "STRING", New);

    // A value of its own in the old property, taken again at once.
    Reader.Write(Window, Old, XCB_ATOM_STRING, 8, "mine", 4);
    Reader.Delete(Window, Old);
    RoundTrip(Reader);
    EXPECT_EQ(Reader.Read(Window, Old).Type, xcb_atom_t(XCB_NONE))
        << "the program went on with the destroyed window's transfer";

    const auto Texts = Reader.ReadIncremental(Window, {New});
    ASSERT_TRUE(Texts);
    EXPECT_TRUE(Whole(Texts->front()));
}

// Several targets in one request; each pair is answered as a request of its own, and the text
// is not converted on the way.
TEST_F(HostileClipboardTest, MultipleAnswersEachPairWithTheSameBytes) {
    TXClient Reader(Session.Display());
    const xcb_window_t Window = Reader.NewWindow();
    const xcb_atom_t Pairs[] = {
        Reader.Atom("STRING"),       Reader.Atom("LOREM_TEST_A"), Reader.Atom("UTF8_STRING"),
        Reader.Atom("LOREM_TEST_B"), Reader.Atom("TARGETS"),      Reader.Atom("LOREM_TEST_C"),
        Reader.Atom("image/png"),    Reader.Atom("LOREM_TEST_D"),
    };
    const xcb_atom_t List = Reader.Atom("LOREM_TEST_PAIRS");
    Reader.Write(Window, List, Reader.Atom("ATOM_PAIR"), 32, Pairs, 8);
    const double Before = Session.Memory().Reset();
    Reader.Ask(Window, "MULTIPLE", List);
    const auto Answer = Reader.Answer(Window);
    ASSERT_TRUE(Answer && *Answer == List) << "the request was refused";

    const auto Result = Reader.Read(Window, List);
    ASSERT_EQ(Result.Bytes.size(), sizeof Pairs);
    xcb_atom_t Answered[8];
    std::memcpy(Answered, Result.Bytes.data(), sizeof Answered);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Answered[I], Pairs[I]) << "pair item " << I;
    EXPECT_EQ(Answered[7], xcb_atom_t(XCB_NONE)) << "a target it does not have was not refused";

    EXPECT_TRUE(Reader.IsIncr(Reader.Read(Window, Pairs[1])));
    EXPECT_TRUE(Reader.IsIncr(Reader.Read(Window, Pairs[3])));
    const auto Targets = Reader.Read(Window, Pairs[5]);
    EXPECT_EQ(Targets.Type, xcb_atom_t(XCB_ATOM_ATOM));
    EXPECT_FALSE(Targets.Bytes.empty());

    const auto Texts = Reader.ReadIncremental(Window, {Pairs[1], Pairs[3]});
    const double Extra = Session.Memory().Peak() - Before;
    ASSERT_TRUE(Texts);
    EXPECT_TRUE(Whole((*Texts)[0])) << "STRING";
    EXPECT_TRUE(Whole((*Texts)[1])) << "UTF8_STRING";
    EXPECT_LE(Extra, 0.25 * Amount) << "the program converted or copied the text";
}

// Without the memory a converted copy would take, MULTIPLE is still answered.
TEST_F(HostileClipboardTest, MultipleNeedsNoMemoryBeyondTheText) {
    const auto Memory = Session.Memory();
    const rlim_t Limit = rlim_t(Memory.Field("VmSize")) + (rlim_t(128) << 20);
    const rlimit Limits{Limit, Limit};
    ASSERT_EQ(prlimit(Session.Pid(), RLIMIT_AS, &Limits, nullptr), 0);

    TXClient Reader(Session.Display());
    const xcb_window_t Window = Reader.NewWindow();
    const xcb_atom_t Pairs[] = {Reader.Atom("STRING"), Reader.Atom("LOREM_TEST_A"),
                                Reader.Atom("TEXT"), Reader.Atom("LOREM_TEST_B")};
    const xcb_atom_t List = Reader.Atom("LOREM_TEST_PAIRS");
    Reader.Write(Window, List, Reader.Atom("ATOM_PAIR"), 32, Pairs, 4);
    Reader.Ask(Window, "MULTIPLE", List);
    const auto Answer = Reader.Answer(Window);
    ASSERT_TRUE(Answer && *Answer == List) << "the request was refused";
    const auto Texts = Reader.ReadIncremental(Window, {Pairs[1], Pairs[3]});
    ASSERT_TRUE(Texts);
    EXPECT_TRUE(Whole((*Texts)[0])) << "STRING";
    EXPECT_TRUE(Whole((*Texts)[1])) << "TEXT";
    EXPECT_TRUE(Session.Running());
    EXPECT_TRUE(Whole(Reader.ReadTarget("STRING")));
}

// Somebody names the program's own window as the requestor. The program refuses, and its
// window still takes the keyboard and repaints.
class OwnWindowAsRequestor : public HostileClipboardTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(OwnWindowAsRequestor, IsRefusedAndTheWindowStillWorks) {
    TXClient Client(Session.Display());
    const xcb_window_t Window = xcb_window_t(std::stoul(Session.Window()));
    const xcb_atom_t Property = Client.Atom("LOREM_TEST_SELECTION");
    Client.Watch(Window);
    Client.Ask(Window, GetParam(), Property);
    RoundTrip(Client);
    EXPECT_EQ(Client.Read(Window, Property).Type, xcb_atom_t(XCB_NONE)) << "it was answered";
    EXPECT_TRUE(Whole(Client.ReadTarget(GetParam())));

    // The window still repaints what was hidden: the Generate button, covered for a moment. The
    // pointer is away from it, so that it looks the same all the while.
    ASSERT_TRUE(Shell("xdotool mousemove --window " + Session.Window() + " 108 72"));
    const auto [Left, Top] = Session.Origin();
    // The button as it rests: the same picture twice in a row.
    std::string Button = Session.Picture(151, 12, 251, 33);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string Last = std::exchange(Button, Session.Picture(151, 12, 251, 33));
            return Button == Last;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(200)))
        << "the button did not come to rest";
    Client.DestroyWindow(Client.Cover(Left + 151, Top + 12, 251, 33));
    EXPECT_TRUE(WaitUntil([&] { return Session.Picture(151, 12, 251, 33) == Button; },
                          std::chrono::seconds(5), std::chrono::milliseconds(100)))
        << "the uncovered button was not painted again";

    // And takes the keyboard: an amount typed into its box, then copied from there.
    ASSERT_TRUE(Shell("xdotool mousemove --window " + Session.Window() +
                      " 108 72 click 1 key ctrl+a type 777"));
    ASSERT_TRUE(Shell("xdotool key ctrl+a ctrl+c"));
    // The copy is on the clipboard once the program has taken it.
    std::string Copied;
    WaitUntil(
        [&] {
            Copied = Shell("xclip -o -selection clipboard").value_or("").substr(0, 10);
            return Copied == "777";
        },
        std::chrono::seconds(5), std::chrono::milliseconds(50));
    EXPECT_EQ(Copied, "777");
    // The text on the clipboard again, for the tests that follow in this process.
    EXPECT_EQ(Session.Generate(Amount), "");
}

INSTANTIATE_TEST_SUITE_P(Hostile, OwnWindowAsRequestor, testing::Values("STRING", "UTF8_STRING"));

// Readers at once, each with a program of its own; the program keeps a few pieces in hand at
// most, not a text for each.
TEST_F(HostileClipboardTest, ManyReadersAtOnce) {
    const char* Targets[] = {"UTF8_STRING", "STRING", "TEXT", "text/plain",
                             "text/plain;charset=utf-8"};
    const double Before = Session.Memory().Reset();
    std::vector<std::future<std::optional<std::string>>> Reads;
    for (int I = 0; I < 10; ++I)
        Reads.push_back(std::async(std::launch::async, [&, I] {
            return Shell(std::string("xclip -o -selection clipboard -t '") + Targets[I % 5] + "'");
        }));
    for (int I = 0; I < 10; ++I)
        EXPECT_TRUE(Whole(Reads[std::size_t(I)].get())) << "reader " << I << ", " << Targets[I % 5];
    EXPECT_LE(Session.Memory().Peak() - Before, 0.25 * Amount);
}

// One client opens transfers on many windows and takes the first piece of each: the program
// serves it a bounded number of them, and still serves everyone else.
TEST_F(HostileClipboardTest, OneClientGetsABoundedShare) {
    TXClient Greedy(Session.Display());
    const xcb_atom_t Property = Greedy.ReaderProperty();
    std::vector<xcb_window_t> Windows;
    for (int I = 0; I < 32; ++I) {
        Windows.push_back(Greedy.NewWindow());
        Greedy.Ask(Windows.back(), "STRING", Property);
    }
    int Served = 0;
    for (const xcb_window_t Window : Windows) {
        const auto Answer = Greedy.Answer(Window);
        ASSERT_TRUE(Answer) << "a request was not answered";
        if (*Answer != XCB_NONE && Greedy.IsIncr(Greedy.Read(Window, Property))) {
            Greedy.Delete(Window, Property);
            ++Served;
        }
    }
    EXPECT_GT(Served, 0);
    EXPECT_LT(Served, 32);
    TXClient Other(Session.Display());
    EXPECT_TRUE(Whole(Other.ReadTarget("UTF8_STRING")));
}

// Transfers begun and abandoned in every way leave nothing behind in the program.
TEST_F(HostileClipboardTest, HundredTransfersLeaveNoDescriptorOrMemoryBehind) {
    const auto Memory = Session.Memory();
    {
        TXClient Warm(Session.Display());
        ASSERT_TRUE(Whole(Warm.ReadTarget("STRING")));
    }
    const std::size_t Descriptors = Memory.Descriptors();
    const double Resident = Memory.Field("VmRSS");
    for (int I = 0; I < 100; ++I) {
        TXClient Reader(Session.Display());
        const xcb_window_t Window = Reader.Reader();
        StartTransfer(Reader, Window, I % 2 ? "STRING" : "UTF8_STRING", Reader.ReaderProperty());
        TakePieces(Reader, Window, Reader.ReaderProperty(), 1 + I % 3);
        if (I % 3 == 0)
            Reader.DestroyWindow(Window);
    }
    TXClient Last(Session.Display());
    EXPECT_TRUE(Whole(Last.ReadTarget("TEXT")));
    EXPECT_LE(Memory.Descriptors(), Descriptors);
    EXPECT_LE(Memory.Field("VmRSS") - Resident, 0.1 * Amount);
}

} // namespace
