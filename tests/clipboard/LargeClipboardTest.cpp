// A large text on the clipboard, as other programs see it: the program runs on its own X
// server (no window manager), generates 10^8 characters when the user types the amount and
// clicks, and other clients read the clipboard through every plain-text target it offers.

#include "ClipboardTest.h"
#include "XClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

class LargeClipboardTest : public TLargeTextTest {
protected:
    static TMemoryProbe Memory() { return Session.Memory(); }
};

// The text is mapped from one block of the repeated source (19,303 pages), written once: the
// program's own pages grow by the block, and at no moment by much more. (The libraries' share
// is left out of the first: it moves as other programs that map them start and end.)
TEST_F(LargeClipboardTest, GenerateHoldsTheSourcesBlockOnce) {
    const double Block = 19303.0 * 4096;
    EXPECT_GE(Session.OwnAfterGenerate - Session.OwnBeforeGenerate, 0.9 * Block);
    EXPECT_LE(Session.OwnAfterGenerate - Session.OwnBeforeGenerate, 1.25 * Block);
    EXPECT_LE(Session.PeakOfGenerate - Session.PssBeforeGenerate, 1.25 * Block);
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
    const double Before = Memory().Reset();
    const auto Text = Shell(std::string("xclip -o -selection clipboard -t ") + GetParam().Target);
    const double Extra = Memory().Peak() - Before;
    ASSERT_TRUE(Text);
    EXPECT_EQ(Text->size(), std::size_t(Amount));
    EXPECT_TRUE(*Text == Expected().View()) << "the bytes differ from the generated text";
    EXPECT_LE(Extra, 0.25 * Amount) << "the program made a copy to hand the text over";
}

// Taken piece by piece by a prompt reader: the pieces grow from the first to the largest, and
// while the reader holds one, the window keeps answering other clients.
TEST_P(LargeClipboardTarget, ComesInGrowingPiecesWhileTheWindowAnswersOthers) {
    TXClient Reader(Session.Display());
    ASSERT_TRUE(Reader.Connected());
    const xcb_window_t Window = Reader.Reader();
    Reader.Ask(Window, GetParam().Target, Reader.ReaderProperty());
    const auto Property = Reader.Answer(Window);
    ASSERT_TRUE(Property && *Property != XCB_NONE) << "the request was refused";
    ASSERT_TRUE(Reader.IsIncr(Reader.Read(Window, *Property)));

    std::vector<std::size_t> Pieces;
    std::vector<std::string> Types;
    bool Answered = true;
    const auto Texts = Reader.ReadIncremental(
        Window, {*Property}, [&](std::size_t, const TXClient::TProperty& Piece) {
            if (Piece.Bytes.empty())
                return;
            Types.push_back(Reader.AtomName(Piece.Type));
            if (Pieces.empty()) {
                const auto Targets = Shell("xclip -o -selection clipboard -t TARGETS");
                Answered = Targets && Targets->find("UTF8_STRING") != std::string::npos;
            }
            Pieces.push_back(Piece.Bytes.size());
        });
    ASSERT_TRUE(Texts) << "a piece did not come";
    EXPECT_TRUE(Answered) << "the window did not answer during the transfer";
    const std::string& Text = Texts->front();
    EXPECT_EQ(Text.size(), std::size_t(Amount));
    EXPECT_TRUE(Text == Expected().View()) << "the bytes differ from the generated text";
    for (const std::string& Type : Types)
        EXPECT_EQ(Type, GetParam().Type);
    ASSERT_FALSE(Pieces.empty());
    EXPECT_EQ(Pieces.front(), FirstPieceSize);
    EXPECT_EQ(*std::max_element(Pieces.begin(), Pieces.end()), PieceSize);
}

const TTarget Targets[] = {
    {"UTF8_STRING", "UTF8_STRING"},
    {"STRING", "STRING"},
    {"TEXT", "STRING"},
    {"text/plain", "text/plain"},
    {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
};

std::string TargetName(const testing::TestParamInfo<TTarget>& Info) {
    std::string Name = Info.param.Target;
    for (char& C : Name)
        if (C == '/' || C == ';' || C == '=' || C == '-')
            C = '_';
    return Name;
}

INSTANTIATE_TEST_SUITE_P(Targets, LargeClipboardTarget, testing::ValuesIn(Targets), TargetName);

} // namespace
