// The selection server in this process, on a real X server: the requests are events made here
// and handed straight to it, the readers are X clients of the test's own, and the server's clock
// is the test's, so that no case waits for time to pass.

#include "SelectionServer.h"
#include "XClient.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = TSelectionServer::TClock;

constexpr auto Patience = TSelectionServer::Patience;
constexpr std::size_t FirstPiece = 64 << 10, LargestPiece = 1 << 20;

// One X server for the cases of this process.
class TServerProcess {
public:
    static const std::string& Display() { return Self().FDisplay; }
    static pid_t Pid() { return Self().FServer.Pid(); }

private:
    static TServerProcess& Self() {
        static TServerProcess Server;
        return Server;
    }
    TServerProcess() { FServer = StartXvfb({"-noreset"}, "/dev/null", FDisplay); }
    ChildProcess FServer;
    std::string FDisplay;
};

class SelectionServerTest : public testing::Test {
protected:
    void SetUp() override {
        Reader = std::make_unique<TXClient>(TServerProcess::Display());
        ASSERT_TRUE(Reader->Connected());
        Connection = xcb_connect(TServerProcess::Display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(Connection));
        Server = std::make_unique<TSelectionServer>(
            Connection, xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root, Patience,
            [this] { return Now; });
        Text.resize(5 * LargestPiece + 3);
        for (std::size_t I = 0; I < Text.size(); ++I)
            Text[I] = char('a' + I * 7 % 26);
        Server->Offer({Text.data(), Text.size(), nullptr});
        Pump();
        ASSERT_TRUE(Server->Owns());
    }

    void TearDown() override {
        Server.reset();
        if (Connection)
            xcb_disconnect(Connection);
    }

    // Hands the server every event the X server has for it, after all its clients sent so far,
    // and returns once the X server has handled what the server sent in answer.
    void Pump() {
        for (TXClient* Client : Clients)
            Client->Sync();
        Reader->Sync();
        RoundTrip();
        while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection)) {
            Server->Handle(*Event);
            std::free(Event);
        }
        RoundTrip();
    }

    void RoundTrip() {
        std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    }

    // A request as a reader's ConvertSelection makes it, handed to the server; the property it
    // was answered in (XCB_NONE: refused).
    xcb_atom_t Request(TXClient& Client, xcb_window_t Window, const std::string& Target,
                       xcb_atom_t Property) {
        xcb_selection_request_event_t Event{};
        Event.response_type = XCB_SELECTION_REQUEST;
        Event.time = XCB_CURRENT_TIME;
        Event.owner = Server->Window();
        Event.requestor = Window;
        Event.selection = Client.Atom("CLIPBOARD");
        Event.target = Client.Atom(Target);
        Event.property = Property;
        Server->Handle(reinterpret_cast<const xcb_generic_event_t&>(Event));
        RoundTrip();
        const auto Answer = Client.Answer(Window, 5s);
        return Answer.value_or(XCB_NONE);
    }

    // Starts a transfer in pieces to Window's Property; whether it was announced.
    bool StartTransfer(TXClient& Client, xcb_window_t Window, xcb_atom_t Property) {
        return Request(Client, Window, "UTF8_STRING", Property) == Property &&
               Client.IsIncr(Client.Read(Window, Property));
    }

    // Deletes what Property holds, as a reader does to ask for the next piece, and hands the
    // server its word of that; the piece that came, none if nothing did.
    std::optional<std::string> TakeNext(TXClient& Client, xcb_window_t Window,
                                        xcb_atom_t Property) {
        Client.Delete(Window, Property);
        Pump();
        const TXClient::TProperty Piece = Client.Read(Window, Property);
        if (Piece.Type == XCB_NONE)
            return std::nullopt;
        return Piece.Bytes;
    }

    // What the server's connection selects on Window.
    std::uint32_t Selected(xcb_window_t Window) {
        auto* Attributes = xcb_get_window_attributes_reply(
            Connection, xcb_get_window_attributes(Connection, Window), nullptr);
        const std::uint32_t Mask = Attributes ? Attributes->your_event_mask : 0;
        std::free(Attributes);
        return Mask;
    }

    TClock::time_point Now = TClock::now();
    xcb_connection_t* Connection = nullptr;
    std::unique_ptr<TSelectionServer> Server;
    std::unique_ptr<TXClient> Reader;
    std::vector<TXClient*> Clients;
    std::string Text;
};

TEST_F(SelectionServerTest, APromptReaderGetsGrowingPiecesAndTheWatchEndsWithTheTransfer) {
    const xcb_window_t Window = Reader->Reader();
    const xcb_atom_t Property = Reader->ReaderProperty();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Property));
    EXPECT_NE(Selected(Window), 0u);
    std::string Got;
    std::vector<std::size_t> Pieces;
    while (const auto Piece = TakeNext(*Reader, Window, Property)) {
        if (Piece->empty())
            break;
        Pieces.push_back(Piece->size());
        Got += *Piece;
        Now += 1ms;
    }
    EXPECT_TRUE(Got == Text);
    const std::vector<std::size_t> Growing = {FirstPiece, 2 * FirstPiece, 4 * FirstPiece,
                                              8 * FirstPiece, LargestPiece};
    ASSERT_GT(Pieces.size(), Growing.size());
    EXPECT_TRUE(std::equal(Growing.begin(), Growing.end(), Pieces.begin()));
    EXPECT_FALSE(Server->Busy());
    EXPECT_EQ(Selected(Window), 0u) << "the reader's window is still watched";
}

// The server's process ends as soon as the reader has asked for the last piece, before the X
// server has read that piece (a busy machine): the reader still gets it.
TEST_F(SelectionServerTest, TheLastPieceOutlivesTheServersConnection) {
    const xcb_window_t Window = Reader->Reader();
    const xcb_atom_t Property = Reader->ReaderProperty();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Property));
    std::size_t Got = 0;
    while (Got < Text.size()) {
        const auto Piece = TakeNext(*Reader, Window, Property);
        ASSERT_TRUE(Piece && !Piece->empty()) << "no piece after " << Got << " bytes";
        Got += Piece->size();
    }
    Reader->Delete(Window, Property);
    Reader->Sync();
    RoundTrip();
    // The X server stands still from the server's word of the deletion on, until a while after
    // the server's connection is gone where the server returns at once.
    ASSERT_EQ(kill(TServerProcess::Pid(), SIGSTOP), 0);
    std::thread Resume([] {
        std::this_thread::sleep_for(500ms);
        kill(TServerProcess::Pid(), SIGCONT);
    });
    while (xcb_generic_event_t* Event = xcb_poll_for_event(Connection)) {
        Server->Handle(*Event);
        std::free(Event);
    }
    Server.reset();
    xcb_disconnect(Connection);
    Connection = nullptr;
    Resume.join();
    const TXClient::TProperty Last = Reader->Read(Window, Property);
    EXPECT_NE(Last.Type, xcb_atom_t(XCB_NONE)) << "the last piece was lost";
    EXPECT_TRUE(Last.Bytes.empty());
}

// A reader on a slow link: each piece reaches it in the time its bytes take at Rate, and it
// deletes the piece it has. Its pieces shrink to what it takes within the patience, and it is
// never dropped.
TEST_F(SelectionServerTest, ASlowReaderGetsSmallerPiecesAndIsNeverDropped) {
    const xcb_window_t Window = Reader->Reader();
    const xcb_atom_t Property = Reader->ReaderProperty();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Property));
    const double Rate = 150000; // bytes a second
    std::string Got;
    std::size_t Last = 0;
    for (;;) {
        Now += std::chrono::duration_cast<TClock::duration>(
            std::chrono::duration<double>(double(Last) / Rate));
        Server->Expire();
        ASSERT_TRUE(Server->Busy()) << "dropped after " << Got.size() << " bytes";
        const auto Piece = TakeNext(*Reader, Window, Property);
        ASSERT_TRUE(Piece) << "no piece after " << Got.size() << " bytes";
        if (Piece->empty())
            break;
        EXPECT_LE(double(Piece->size()) / Rate, std::chrono::duration<double>(Patience).count())
            << "a piece of " << Piece->size() << " bytes";
        Got += *Piece;
        Last = Piece->size();
    }
    EXPECT_TRUE(Got == Text);
}

// The patience: a reader that shows nothing for it loses its transfer, one that has taken its
// piece keeps it although its word of that is still on its way.
struct TPatienceCase {
    const char* Name;
    TClock::duration Idle;
    bool Took; // the piece, before the server hears of it
    bool Kept;
};

class Patient : public SelectionServerTest, public testing::WithParamInterface<TPatienceCase> {};

TEST_P(Patient, EndsOnlyTheTransfersOfReadersThatShowNothing) {
    const xcb_window_t Window = Reader->Reader();
    const xcb_atom_t Property = Reader->ReaderProperty();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Property));
    ASSERT_TRUE(TakeNext(*Reader, Window, Property));
    if (GetParam().Took) {
        Reader->Delete(Window, Property);
        Reader->Sync();
    }
    Now += GetParam().Idle;
    Server->Expire();
    RoundTrip();
    EXPECT_EQ(Server->Busy(), GetParam().Kept);
    EXPECT_EQ(Selected(Window) != 0, GetParam().Kept);
    const auto Next = TakeNext(*Reader, Window, Property);
    EXPECT_EQ(bool(Next), GetParam().Kept);
}

const TPatienceCase PatienceCases[] = {
    {"WithinThePatience", Patience - 1ms, false, true},
    {"StalledForThePatience", Patience, false, false},
    {"StalledLonger", 10 * Patience, false, false},
    {"TookItsPieceWhileTheServerWasHeldUp", 6s, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, Patient, testing::ValuesIn(PatienceCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Two transfers to one window share its watch, which ends with the second.
TEST_F(SelectionServerTest, TheWatchOfAWindowLastsAsLongAsItsLastTransfer) {
    const xcb_window_t Window = Reader->NewWindow();
    const xcb_atom_t First = Reader->Atom("LOREM_TEST_FIRST");
    const xcb_atom_t Second = Reader->Atom("LOREM_TEST_SECOND");
    ASSERT_TRUE(StartTransfer(*Reader, Window, First));
    ASSERT_TRUE(StartTransfer(*Reader, Window, Second));
    // A request of its own into the first property ends the transfer there.
    EXPECT_EQ(Request(*Reader, Window, "TARGETS", First), First);
    EXPECT_TRUE(Server->Busy());
    EXPECT_NE(Selected(Window), 0u);
    Now += Patience;
    Server->Expire();
    RoundTrip();
    EXPECT_FALSE(Server->Busy());
    EXPECT_EQ(Selected(Window), 0u);
}

TEST_F(SelectionServerTest, ADestroyedWindowEndsItsTransfers) {
    const xcb_window_t Window = Reader->NewWindow();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Reader->Atom("LOREM_TEST_FIRST")));
    ASSERT_TRUE(StartTransfer(*Reader, Window, Reader->Atom("LOREM_TEST_SECOND")));
    Reader->DestroyWindow(Window);
    Pump();
    EXPECT_FALSE(Server->Busy());
}

// All transfers taken by readers that never read: a new reader's request ends the one idle
// longest; a client that holds its share is refused more.
TEST_F(SelectionServerTest, WhenAllTransfersAreTakenTheIdleLongestGivesWay) {
    std::vector<std::unique_ptr<TXClient>> Idle;
    std::vector<std::vector<xcb_window_t>> Windows;
    const std::size_t Clients =
        TSelectionServer::MaxTransfers / TSelectionServer::MaxTransfersPerClient;
    for (std::size_t C = 0; C < Clients; ++C) {
        Idle.push_back(std::make_unique<TXClient>(TServerProcess::Display()));
        this->Clients.push_back(Idle.back().get());
        Windows.emplace_back();
        for (std::size_t W = 0; W < TSelectionServer::MaxTransfersPerClient; ++W) {
            Windows.back().push_back(Idle.back()->NewWindow());
            ASSERT_TRUE(
                StartTransfer(*Idle.back(), Windows.back().back(), Idle.back()->ReaderProperty()));
        }
        Now += 500ms;
    }
    EXPECT_EQ(Request(*Idle[1], Idle[1]->NewWindow(), "UTF8_STRING", Idle[1]->ReaderProperty()),
              xcb_atom_t(XCB_NONE))
        << "a client got more than its share";

    const xcb_window_t Window = Reader->Reader();
    const xcb_atom_t Property = Reader->ReaderProperty();
    ASSERT_TRUE(StartTransfer(*Reader, Window, Property)) << "the new reader was shut out";
    EXPECT_FALSE(TakeNext(*Idle[0], Windows[0][0], Idle[0]->ReaderProperty()))
        << "the transfer idle longest went on";
    EXPECT_TRUE(TakeNext(*Idle[0], Windows[0][1], Idle[0]->ReaderProperty()));
    std::string Got;
    while (const auto Piece = TakeNext(*Reader, Window, Property)) {
        if (Piece->empty())
            break;
        Got += *Piece;
    }
    EXPECT_TRUE(Got == Text);
}

} // namespace
