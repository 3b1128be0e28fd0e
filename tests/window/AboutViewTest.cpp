#include "WindowTest.h"

#include "../unit/MemoryRegistry.h"
#include "Shell.h"

namespace {

class AboutViewTest : public MainWindowTest {
protected:
    bool AboutViewShown() const {
        return !W(Form->pnlTop)->isVisible() && !W(Form->pnlLorem)->isVisible() &&
               W(Form->pnlInfo)->isVisible() &&
               W(Form->pnlInfo)->geometry() == ToQRect(Layout::AboutView);
    }
};

struct VisitCase {
    const char* What;
    TRegistryValue Value;
    bool KeyPresent;
    const char* StartedPath; // nullptr: nothing started
    const char* Box;         // nullptr: no error box
};

class VisitTest : public AboutViewTest, public testing::WithParamInterface<VisitCase> {
protected:
    void TearDown() override {
        SetDefaultRegistryBackend(nullptr);
        SetShellStartHandler(nullptr);
        AboutViewTest::TearDown();
    }
};

TEST_P(VisitTest, OpensTheHomePageInTheRegisteredProgram) {
    const VisitCase& Case = GetParam();
    auto Registry = std::make_shared<TMemoryRegistry>();
    if (Case.KeyPresent)
        Registry->SetValue(rkClassesRoot, "htmlfile\\shell\\open\\command", "", Case.Value);
    SetDefaultRegistryBackend(Registry);
    std::vector<std::pair<std::string, std::string>> Started;
    SetShellStartHandler([&](TShellWindow, const char* Verb, const char* File,
                             const char* Parameters, const char*, int) {
        EXPECT_STREQ(Verb, "open");
        Started.emplace_back(File, Parameters);
        return TShellResult(42);
    });
    std::vector<String> Boxes;
    Application->OnShowMessageBox = [&](const String&, const String& Text) {
        Boxes.push_back(Text);
    };

    ClickAt(Form->SpeedButton1);
    ClickAt(Form->btnURL);

    if (Case.StartedPath) {
        ASSERT_EQ(Started.size(), 1u);
        EXPECT_EQ(Started[0].first, Case.StartedPath);
        EXPECT_EQ(Started[0].second, "https://www.example.org/");
    } else {
        EXPECT_TRUE(Started.empty());
    }
    if (Case.Box) {
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0], Case.Box);
    } else {
        EXPECT_TRUE(Boxes.empty());
    }
    EXPECT_EQ(Registry->OpenKeys(), 0);
    EXPECT_TRUE(AboutViewShown());
}

// Only an existing file is started; /bin/sh stands in for the browser, whose start is
// recorded, not made.
INSTANTIATE_TEST_SUITE_P(Registry, VisitTest,
                         testing::Values(VisitCase{"QuotedPath",
                                                   {TRegistryValue::Present, rdString,
                                                    "\"/bin/sh\" -osint -url \"%1\""},
                                                   true,
                                                   "/bin/sh",
                                                   nullptr},
                                         VisitCase{"NoKey", {}, false, nullptr, nullptr},
                                         VisitCase{"WrongType",
                                                   {TRegistryValue::Present, rdInteger, "1234"},
                                                   true,
                                                   nullptr,
                                                   "Invalid data type for ''"},
                                         VisitCase{"Unreadable",
                                                   {TRegistryValue::Unreadable, rdString, ""},
                                                   true,
                                                   nullptr,
                                                   "Failed to get data for ''"}),
                         [](const auto& Info) { return std::string(Info.param.What); });

} // namespace
