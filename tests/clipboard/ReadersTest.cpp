// The common readers take the whole text off the clipboard, byte for byte: xsel, xclip, a Qt
// program and a GTK program, each started as a user starts it, for texts on either side of the
// largest one sent in one property, above what careless readers take of one property (xsel takes
// 4,000,000 bytes) and up to 10^8 characters.

#include "ClipboardReaders.h"
#include "ClipboardTest.h"
#include "FillText.h"
#include "SameText.h"
#include "SourceText.h"
#include "XClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::int32_t Amounts[] = {std::int32_t(PieceSize), std::int32_t(PieceSize) + 1, 5000000,
                                10000000, 100000000};

class OnTheClipboard : public testing::Test {
protected:
    static void TearDownTestSuite() { Session.Stop(); }

    void SetUp() override {
        if (Session.Running())
            return;
        const std::string Error = Session.Start();
        ASSERT_EQ(Error, "");
    }

    void TearDown() override {
        if (HasFailure())
            SaveScreenOfTest(Session);
    }

    static inline TProgramOnX Session{LOREM_PROGRAM};
};

class ReaderTest : public OnTheClipboard,
                   public testing::WithParamInterface<std::tuple<std::int32_t, TReader>> {};

TEST_P(ReaderTest, ReadsTheWholeText) {
    const auto [Amount, Reader] = GetParam();
    ASSERT_EQ(Session.Generate(Amount), "");
    const String Expected = GenerateFillText(SourceText, Amount);
    // A reader that hangs is stopped, and counts as failed.
    const auto Got = Shell(std::string("timeout 60 ") + Reader.Command);
    ASSERT_TRUE(Got) << Reader.Name << " failed or did not end";
    EXPECT_TRUE(SameText(*Got, Expected.View()));
}

std::string CaseName(const testing::TestParamInfo<ReaderTest::ParamType>& Info) {
    return std::string(std::get<1>(Info.param).Name) + "_" +
           std::to_string(std::get<0>(Info.param));
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderTest,
                         testing::Combine(testing::ValuesIn(Amounts),
                                          testing::ValuesIn(ClipboardReaders)),
                         CaseName);

// Up to the largest piece, a text comes in one property; one character more, in pieces that
// begin with the first piece's size.
struct TForm {
    std::int32_t Amount;
    bool InPieces;
};

void PrintTo(const TForm& Form, std::ostream* Out) {
    *Out << Form.Amount << " characters";
}

class TextForm : public OnTheClipboard, public testing::WithParamInterface<TForm> {};

TEST_P(TextForm, FollowsThePieceSize) {
    ASSERT_EQ(Session.Generate(GetParam().Amount), "");
    TXClient Reader(Session.Display());
    const xcb_window_t Window = Reader.Reader();
    Reader.Ask(Window, "UTF8_STRING", Reader.ReaderProperty());
    const auto Property = Reader.Answer(Window);
    ASSERT_TRUE(Property && *Property != XCB_NONE) << "the request was refused";
    const TXClient::TProperty Value = Reader.Read(Window, *Property);
    std::string Text = Value.Bytes;
    std::vector<std::size_t> Pieces;
    if (Reader.IsIncr(Value)) {
        const auto Texts = Reader.ReadIncremental(
            Window, {*Property}, [&](std::size_t, const TXClient::TProperty& Piece) {
                if (!Piece.Bytes.empty())
                    Pieces.push_back(Piece.Bytes.size());
            });
        ASSERT_TRUE(Texts) << "a piece did not come";
        Text = Texts->front();
    }
    EXPECT_EQ(!Pieces.empty(), GetParam().InPieces);
    if (!Pieces.empty()) {
        EXPECT_EQ(Pieces.front(), FirstPieceSize);
    }
    EXPECT_TRUE(SameText(Text, GenerateFillText(SourceText, GetParam().Amount).View()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextForm,
                         testing::Values(TForm{std::int32_t(PieceSize), false},
                                         TForm{std::int32_t(PieceSize) + 1, true}));

} // namespace
