/*
 * Starts one program per test suite, keeps any start or generation error for each test to report,
 * and checks read text against a locally generated copy.
 */
#include "ClipboardTest.h"

#include "FillText.h"
#include "SameText.h"
#include "SourceText.h"

#include <string>

void SaveScreenOfTest(const TProgramOnX& Session) {
    const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(Info->test_suite_name()) + "." + Info->name();
    // Parameterised names hold slashes, which would act as folders: "Hostile/ReaderDies" becomes
    // "Hostile_ReaderDies".
    for (char& C : Name)
        if (C == '/')
            C = '_';
    Session.SaveScreen(LOREM_TEST_OUTPUT "/" + Name + ".png");
}

void TLargeTextTest::SetUpTestSuite() {
    Error = Session.Start();
    if (Error.empty())
        Error = Session.Generate(Amount);
}

void TLargeTextTest::SetUp() {
    // A fatal failure here skips the test body, but TearDown still runs.
    if (!Error.empty())
        FAIL() << Error;
}

void TLargeTextTest::TearDown() {
    if (HasFailure())
        SaveScreenOfTest(Session);
}

const String& TLargeTextTest::Expected() {
    // Generated on the first call, then reused by later comparisons.
    static const String Text = GenerateFillText(SourceText, Amount);
    return Text;
}

testing::AssertionResult TLargeTextTest::Whole(std::optional<std::string_view> Got) {
    if (!Got)
        return testing::AssertionFailure() << "nothing was read";
    return SameText(*Got, Expected().View());
}
