#pragma once

// The about view's scenarios, which the window tests of both widget sets run through their
// main-window drivers (MainWindowScenarios.h) with the same steps and the same assertions:
//
//     INSTANTIATE_TEST_SUITE_P(AboutView, MainWindowScenario,
//                              testing::ValuesIn(AboutViewScenarios), ScenarioName);

#include "AboutText.h"
#include "MainWindowScenarios.h"

namespace AboutScenarios {

inline bool SameBox(const Layout::TBox& A, const Layout::TBox& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Width == B.Width && A.Height == B.Height;
}

// The main view: its panels shown where the layout puts them, the about view hidden.
inline bool MainViewShown(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    return D.Showing(F.pnlTop) && D.Showing(F.pnlLorem) && !D.Showing(F.pnlInfo) &&
           SameBox(D.Box(F.pnlTop), Layout::Box("pnlTop")) &&
           SameBox(D.Box(F.pnlLorem), Layout::Box("pnlLorem")) &&
           SameBox(D.Box(F.mmoLorem), Layout::Box("mmoLorem"));
}

// The about view over the whole client area, the main view's panels hidden.
inline bool AboutViewShown(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    return !D.Showing(F.pnlTop) && !D.Showing(F.pnlLorem) && D.Showing(F.pnlInfo) &&
           SameBox(D.Box(F.pnlInfo), Layout::AboutView);
}

inline void ClickOnTheMiddle(TMainWindowDriver& D, const TControl* Control) {
    const Layout::TBox Box = D.Box(Control);
    D.ClickOn(Control, {Box.Width / 2, Box.Height / 2});
}

inline void ShowAbout(TMainWindowDriver& D) {
    ClickOnTheMiddle(D, D.Form().SpeedButton1);
    ASSERT_TRUE(AboutViewShown(D));
}

inline void ShowsTheTitleTheNoteAndTheVersion(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    EXPECT_EQ(D.ShownText(F.Label2), "Lorem Filler");
    EXPECT_TRUE(D.ShownText(F.btnURL).starts_with("Visit: ")) << D.ShownText(F.btnURL);
    EXPECT_FALSE(D.ShownEnabled(F.Memo1));
    EXPECT_TRUE(About::IsTheText(D.MemoText(F.Memo1)));
}

// The about text is disabled: a click on it is the panel's, and brings the main view back as
// it was, the very text it showed still there.
inline void AClickOnTheTextOrThePanelReturnsWithEverythingAsItWas(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.ClickPreset(2);
    D.ClickGenerate();
    const String Shown = F.mmoLorem->Text();
    const std::string ShownText = D.MemoText(F.mmoLorem);
    ASSERT_EQ(ShownText.size(), 5000u);

    struct Place {
        const char* What;
        const TControl* Control;
        TScenarioPoint Where;
    };
    const Place Places[] = {
        {"the about text", F.Memo1, {100, 40}},
        {"the bare panel", F.pnlInfo, {6, 370}},
        {"the panel's edge", F.pnlInfo, {200, 0}},
    };
    for (const auto& [What, Control, Where] : Places) {
        SCOPED_TRACE(What);
        ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
        D.ClickOn(Control, Where);
        EXPECT_TRUE(MainViewShown(D));
        EXPECT_EQ(F.mmoLorem->Text().Data(), Shown.Data());
        EXPECT_EQ(D.MemoText(F.mmoLorem), ShownText);
        EXPECT_EQ(D.AmountText(), "5000");
        EXPECT_EQ(F.edtAmount->Value(), 5000);
        EXPECT_EQ(F.RadioGroup1->ItemIndex(), 2);
        EXPECT_TRUE(D.PresetChecked(2));
    }
}

// Enabled, the memo gets the click and its own handler brings the main view back.
inline void AnEnabledAboutTextTakesTheClickItself(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    F.Memo1->SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    D.ClickOn(F.Memo1, {100, 40});
    EXPECT_TRUE(MainViewShown(D));
}

inline void AClickOnTheTitleChangesNothing(TMainWindowDriver& D) {
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    ClickOnTheMiddle(D, D.Form().Label2);
    EXPECT_TRUE(AboutViewShown(D));
}

inline void TheCoveredAmountStaysReachableByTab(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.ClickGenerate();
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    D.Press(TScenarioKey::Tab);
    ASSERT_EQ(D.Focus(), "edtAmount");
    D.Press(TScenarioKey::Up);
    EXPECT_EQ(D.AmountText(), "501");
    EXPECT_EQ(F.edtAmount->Value(), 501);
    EXPECT_TRUE(AboutViewShown(D));
}

// The switch takes the focus from the hidden panels' control and gives it to none: a digit
// typed then goes nowhere, and Tab reaches the covered spin edit.
inline void TheSwitchLeavesNoControlWithTheFocus(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    struct FocusCase {
        const char* What;
        std::function<void()> Focus; // empty: where the start put it
    };
    const FocusCase Cases[] = {
        {"Generate, right after start", {}},
        {"a preset", [&] { D.GivePresetFocus(1); }},
        {"the check box", [&] { D.GiveFocus(F.cbxAllwaysTop); }},
        {"Exit", [&] { D.GiveFocus(F.btnClose); }},
        {"the text display", [&] { D.GiveFocus(F.mmoLorem); }},
    };
    for (const auto& [What, Focus] : Cases) {
        SCOPED_TRACE(What);
        if (Focus)
            Focus();
        ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
        EXPECT_EQ(D.Focus(), D.NoControlFocus());
        D.TypeKeys("7");
        EXPECT_EQ(D.AmountText(), "500");
        D.Press(TScenarioKey::Tab);
        EXPECT_EQ(D.Focus(), "edtAmount");
        D.TypeKeys("7");
        EXPECT_EQ(D.AmountText(), "7");
        D.ClickOn(F.Memo1, {100, 40});
        ASSERT_TRUE(MainViewShown(D));
        F.edtAmount->SetValue(500);
    }
}

inline void TheAmountKeepsTheFocusItHad(TMainWindowDriver& D) {
    D.GiveFocus(D.Form().edtAmount);
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    EXPECT_EQ(D.Focus(), "edtAmount");
}

// Generate and Exit are hidden with their panel: their access keys do nothing, and nothing is
// typed into the covered amount that has the focus. A button that takes its access key is shown
// pressed until it clicks.
inline void HiddenButtonsTakeNoAccessKeys(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    ASSERT_NO_FATAL_FAILURE(ShowAbout(D));
    D.Press(TScenarioKey::Tab);
    ASSERT_EQ(D.Focus(), "edtAmount");
    D.Press(TScenarioKey::AltG);
    D.Press(TScenarioKey::AltE);
    EXPECT_EQ(D.AmountText(), "500");
    EXPECT_FALSE(D.ShownPressed(F.btnGenerate));
    EXPECT_FALSE(D.ShownPressed(F.btnClose));
    EXPECT_EQ(D.MemoText(F.mmoLorem), "");
    EXPECT_TRUE(D.Showing(&F));
    EXPECT_TRUE(AboutViewShown(D));
}

} // namespace AboutScenarios

inline const TMainWindowScenario AboutViewScenarios[] = {
#define LOREM_SCENARIO(Name)                                                                       \
    { #Name, AboutScenarios::Name }
    LOREM_SCENARIO(ShowsTheTitleTheNoteAndTheVersion),
    LOREM_SCENARIO(AClickOnTheTextOrThePanelReturnsWithEverythingAsItWas),
    LOREM_SCENARIO(AnEnabledAboutTextTakesTheClickItself),
    LOREM_SCENARIO(AClickOnTheTitleChangesNothing),
    LOREM_SCENARIO(TheCoveredAmountStaysReachableByTab),
    LOREM_SCENARIO(TheSwitchLeavesNoControlWithTheFocus),
    LOREM_SCENARIO(TheAmountKeepsTheFocusItHad),
    LOREM_SCENARIO(HiddenButtonsTakeNoAccessKeys),
#undef LOREM_SCENARIO
};
