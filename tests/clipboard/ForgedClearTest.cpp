// Another client sends the owner of the clipboard a SelectionClear of its own making (SendEvent),
// as if somebody had taken the clipboard. Only the X server's word counts: the program, and the
// keeper after Exit, go on serving the text, which the server still names theirs.

#include "ClipboardTest.h"
#include "FillText.h"
#include "SameText.h"
#include "SourceText.h"
#include "XClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct TCase {
    const char* Owner;
    bool Exit; // the keeper owns the clipboard after Exit
    std::int32_t Amount;
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Owner << ", " << Case.Amount << " characters";
}

class ForgedSelectionClear : public testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(Session.Start(), "");
        ASSERT_EQ(Session.Generate(GetParam().Amount), "");
    }

    void TearDown() override {
        if (HasFailure())
            SaveScreenOfTest(Session);
        Session.Stop();
    }

    TProgramOnX Session{LOREM_PROGRAM};
};

TEST_P(ForgedSelectionClear, IsIgnored) {
    if (GetParam().Exit) {
        ASSERT_GE(Session.TimeExit(), 0) << "could not click Exit";
    }
    TXClient Client(Session.Display());
    ASSERT_TRUE(Client.Connected());
    const xcb_window_t Owner = Client.OwnerOf("CLIPBOARD");
    ASSERT_NE(Owner, xcb_window_t(XCB_NONE)) << "nobody owns the clipboard";

    Client.ForgeSelectionClear(Owner, "CLIPBOARD", Client.ServerTime());
    // The owner handles the event before this request, which comes after it.
    const auto Text = Client.ReadTarget("UTF8_STRING");
    ASSERT_TRUE(Text) << "the owner refused the text or did not answer";
    EXPECT_TRUE(SameText(*Text, GenerateFillText(SourceText, GetParam().Amount).View()));
    EXPECT_EQ(Client.OwnerOf("CLIPBOARD"), Owner);
    if (GetParam().Exit) {
        EXPECT_TRUE(Client.OwnerAnswers(TXClient::TMilliseconds(5000))) << "the keeper ended";
    }
}

const TCase Cases[] = {
    {"program", false, 1000},
    {"program", false, 10000000},
    {"keeper", true, 1000},
    {"keeper", true, 10000000},
};

std::string CaseName(const testing::TestParamInfo<TCase>& Info) {
    return std::string(Info.param.Owner) + "_" + std::to_string(Info.param.Amount);
}

INSTANTIATE_TEST_SUITE_P(Owners, ForgedSelectionClear, testing::ValuesIn(Cases), CaseName);

} // namespace
