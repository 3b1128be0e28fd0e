#pragma once

// The main window's scenarios that the window tests of both widget sets run with the same
// steps and the same assertions. Each test program drives its own window through a
// TMainWindowDriver (Qt offscreen, Win32 under Wine) and runs every scenario of the table:
//
//     TEST_P(MainWindowScenario, Runs) { GetParam().Run(*this); }
//     INSTANTIATE_TEST_SUITE_P(MainWindow, MainWindowScenario,
//                              testing::ValuesIn(MainWindowScenarios), ScenarioName);

#include "LayoutGeometry.h"
#include "uF_lorem.h"

#include "FillText.h"
#include "SourceText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A point in a control's client area.
struct TScenarioPoint {
    int X, Y;
};

// The keys the scenarios press, each with the modifiers it is pressed with.
enum class TScenarioKey {
    Up,
    Down,
    Left,
    Right,
    Return,
    Space,
    Tab,
    ShiftTab,
    AltG,
    AltE,
    ShiftRight,
    CtrlC
};

// What a scenario does to the window and reads from it, as a user or another program would.
class TMainWindowDriver {
public:
    virtual TfrmLorem& Form() = 0;

    // The window's title as the window system shows it.
    virtual std::string WindowTitle() = 0;
    // Whether the window stays on top of the others.
    virtual bool StaysOnTop() = 0;
    // Whether Control is shown.
    virtual bool Showing(const TControl* Control) = 0;
    // Whether the check box, or preset Index of the radio group, shows its mark.
    virtual bool Checked(const TControl* CheckBox) = 0;
    virtual bool PresetChecked(int Index) = 0;
    // The text a memo shows.
    virtual std::string MemoText(const TMemo* Memo) = 0;
    // Control's pixels as the screen shows them now.
    virtual std::string Picture(const TControl* Control) = 0;
    // The clipboard's text as another program reads it.
    virtual std::string ClipboardText() = 0;
    // Where the keyboard focus is: the name of the control that has it, and for a preset
    // the group's name with the preset's index ("RadioGroup1/2").
    virtual std::string Focus() = 0;

    // A click of the mouse on preset Index, and on the Generate button.
    virtual void ClickPreset(int Index) = 0;
    virtual void ClickGenerate() = 0;
    // A click of the mouse on the character at Offset of a memo's text, on its left part.
    virtual void ClickMemoAt(const TMemo* Memo, std::size_t Offset) = 0;
    // A key, with its modifiers, to the window's focused control.
    virtual void Press(TScenarioKey Key) = 0;
    // Gives the amount the focus and replaces its text by typing Text over all of it.
    virtual void TypeAmount(std::string_view Text) = 0;
    // Gives the amount the focus and pastes Text, copied in another program, over all of it.
    virtual void PasteAmount(std::string_view Text) = 0;
    // Sets the amount's text as another program does, without typing, and gives it the focus.
    virtual void SetAmountText(std::string_view Text) = 0;
    virtual std::string AmountText() = 0;
    // Lets the window do its work until Done, or a few seconds have passed.
    virtual bool WaitFor(const std::function<bool()>& Done) = 0;

    // The box Control takes in its parent, as the widget set has placed it.
    virtual Layout::TBox Box(const TControl* Control) = 0;
    // The text a label or a button shows, whether a control takes input, and whether a button
    // is shown pressed.
    virtual std::string ShownText(const TControl* Control) = 0;
    virtual bool ShownEnabled(const TControl* Control) = 0;
    virtual bool ShownPressed(const TControl* Button) = 0;
    // What Focus says when the window holds the focus but none of its controls does.
    virtual std::string NoControlFocus() = 0;
    // A click of the mouse at a point of Control's client area, delivered to whatever lies
    // there as the window system delivers it.
    virtual void ClickOn(const TControl* Control, TScenarioPoint At) = 0;
    // Gives Control the keyboard focus, or preset Index, as a click on it would.
    virtual void GiveFocus(const TControl* Control) = 0;
    virtual void GivePresetFocus(int Index) = 0;
    // Types Text key by key to whatever has the focus.
    virtual void TypeKeys(std::string_view Text) = 0;

protected:
    ~TMainWindowDriver() = default;
};

struct TMainWindowScenario {
    const char* Name;
    void (*Run)(TMainWindowDriver& Window);
};

inline void PrintTo(const TMainWindowScenario& Scenario, std::ostream* Out) {
    *Out << Scenario.Name;
}

inline std::string ScenarioName(const testing::TestParamInfo<TMainWindowScenario>& Info) {
    return Info.param.Name;
}

namespace Scenarios {

inline std::string Fill(std::int32_t Amount) {
    return GenerateFillText(SourceText, Amount).ToStdString();
}

inline std::string PresetFocus(int Index) {
    return "RadioGroup1/" + std::to_string(Index);
}

inline void StartsOnTopWithPreset500AndAnEmptyDisplay(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    EXPECT_EQ(D.WindowTitle(), "Lorem Filler");
    EXPECT_EQ(D.AmountText(), "500");
    EXPECT_EQ(F.edtAmount->Value(), 500);
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(D.PresetChecked(I), I == 1) << I;
    EXPECT_EQ(F.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(D.MemoText(F.mmoLorem), "");
    EXPECT_TRUE(D.Checked(F.cbxAllwaysTop));
    EXPECT_TRUE(D.StaysOnTop());
    EXPECT_FALSE(D.Showing(F.pnlInfo));
    EXPECT_TRUE(D.Showing(F.pnlTop));
    EXPECT_TRUE(D.Showing(F.pnlLorem));
    EXPECT_FALSE(D.Showing(F.mmoTemp));
    EXPECT_EQ(D.Focus(), "btnGenerate");
}

// Tab goes through the controls in the order they were made, entering the presets at the
// selected one, round the end; Shift+Tab goes back the same way.
inline void TabVisitsTheControlsInOrder(TMainWindowDriver& D) {
    const std::vector<std::string> Order = {"btnGenerate",   PresetFocus(1), "btnClose",
                                            "cbxAllwaysTop", "mmoLorem",     "edtAmount"};
    for (std::size_t I = 0; I <= Order.size(); ++I) {
        EXPECT_EQ(D.Focus(), Order[I % Order.size()]) << "step " << I;
        D.Press(TScenarioKey::Tab);
    }
    for (std::size_t I = Order.size() + 1; I-- > 0;) {
        D.Press(TScenarioKey::ShiftTab);
        EXPECT_EQ(D.Focus(), Order[I % Order.size()]) << "back to " << I;
    }
}

inline void PresetsOverwriteTheAmountButTypingLeavesThePreset(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.ClickPreset(4);
    EXPECT_EQ(D.AmountText(), "50000");
    D.TypeAmount("123");
    EXPECT_EQ(F.edtAmount->Value(), 123);
    EXPECT_EQ(F.RadioGroup1->ItemIndex(), 4);
    EXPECT_TRUE(D.PresetChecked(4));
    // Choosing the selected preset again is no change.
    D.ClickPreset(4);
    EXPECT_EQ(D.AmountText(), "123");
    D.ClickPreset(0);
    EXPECT_EQ(D.AmountText(), "100");
    D.ClickPreset(4);
    EXPECT_EQ(D.AmountText(), "50000");
}

struct PresetArrowCase {
    int From;
    TScenarioKey Key;
    int To;
};

// The arrows follow the items' order, wrapping at the ends, whatever the columns.
inline void ArrowKeysMoveThroughThePresetsInTheirOrder(TMainWindowDriver& D) {
    using enum TScenarioKey;
    const PresetArrowCase Cases[] = {
        {1, Down, 2}, {2, Down, 3},  {3, Up, 2}, {2, Right, 3}, {3, Left, 2},
        {4, Down, 0}, {4, Right, 0}, {0, Up, 4}, {0, Left, 4},  {1, Up, 0},
    };
    TfrmLorem& F = D.Form();
    for (const auto& [From, Key, To] : Cases) {
        SCOPED_TRACE(testing::Message() << From << " key " << int(Key));
        D.ClickPreset(From);
        ASSERT_EQ(F.RadioGroup1->ItemIndex(), From);
        ASSERT_EQ(D.Focus(), PresetFocus(From));
        D.Press(Key);
        EXPECT_EQ(F.RadioGroup1->ItemIndex(), To);
        EXPECT_EQ(D.Focus(), PresetFocus(To));
        for (int I = 0; I < 5; ++I)
            EXPECT_EQ(D.PresetChecked(I), I == To) << I;
        EXPECT_EQ(F.edtAmount->Value(), StrToInt(F.RadioGroup1->Items().at(To)));
    }
}

struct AmountTextCase {
    const char* Input;
    const char* Text;
    int Value;
};

inline void TypingIntoTheAmount(TMainWindowDriver& D) {
    const AmountTextCase Cases[] = {
        {"-7", "0", 0},  {"-", "-", 0},     {"12a", "12", 12}, {"4 2", "42", 42},
        {"+9", "+9", 9}, {"1.5", "1.5", 0}, {"x1F", "1", 1},   {"007", "007", 7},
    };
    for (const auto& [Typed, Text, Value] : Cases) {
        SCOPED_TRACE(Typed);
        D.TypeAmount(Typed);
        EXPECT_EQ(D.AmountText(), Text);
        EXPECT_EQ(D.Form().edtAmount->Value(), Value);
    }
}

inline void EnterIsRefusedByTheAmount(TMainWindowDriver& D) {
    D.TypeAmount("77");
    D.Press(TScenarioKey::Return);
    EXPECT_EQ(D.AmountText(), "77");
    EXPECT_EQ(D.Focus(), "edtAmount");
    EXPECT_EQ(D.MemoText(D.Form().mmoLorem), "");
}

inline void PastingIsReadByTheConversionRule(TMainWindowDriver& D) {
    const AmountTextCase Cases[] = {
        {"$1F", "$1F", 31}, {"12 ", "12 ", 0}, {"  0x10", "  0x10", 16}, {"-$5", "0", 0}};
    for (const auto& [Pasted, Text, Value] : Cases) {
        SCOPED_TRACE(Pasted);
        D.PasteAmount(Pasted);
        EXPECT_EQ(D.AmountText(), Text);
        EXPECT_EQ(D.Form().edtAmount->Value(), Value);
    }
}

struct AmountStepCase {
    const char* Start;
    TScenarioKey Key;
    const char* Text;
};

inline void ArrowKeysStepByOneAndWrapAround(TMainWindowDriver& D) {
    using enum TScenarioKey;
    const AmountStepCase Cases[] = {
        {"41", Up, "42"},  {"41", Down, "40"},
        {"0", Down, "0"}, // -1, which the change handler makes 0
        {"0", Up, "1"},    {"2147483647", Up, "0"},
        {"abc", Up, "1"}, // a text that does not convert reads as 0
        {"$10", Up, "17"},
    };
    for (const auto& [Start, Key, Text] : Cases) {
        SCOPED_TRACE(testing::Message() << Start << " key " << int(Key));
        D.SetAmountText(Start);
        D.Press(Key);
        EXPECT_EQ(D.AmountText(), Text);
    }
}

inline void AccessKeysFromTheAmountTypeNothingAndPressTheirButton(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.SetAmountText("500");
    D.Press(TScenarioKey::AltG);
    EXPECT_EQ(D.AmountText(), "500");
    // A button may show itself pressed for a moment before it clicks.
    EXPECT_TRUE(D.WaitFor([&] { return D.MemoText(F.mmoLorem).size() == 500u; }));
    EXPECT_TRUE(D.Showing(&F));
}

inline void DisabledButtonsTakeNoAccessKeys(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    F.btnGenerate->SetEnabled(false);
    F.btnClose->SetEnabled(false);
    D.SetAmountText("500");
    D.Press(TScenarioKey::AltG);
    D.Press(TScenarioKey::AltE);
    EXPECT_EQ(D.MemoText(F.mmoLorem), "");
    EXPECT_TRUE(D.Showing(&F));
    EXPECT_EQ(D.Focus(), "edtAmount");
}

inline void AltEClosesTheWindow(TMainWindowDriver& D) {
    D.Press(TScenarioKey::AltE);
    EXPECT_TRUE(D.WaitFor([&] { return !D.Showing(&D.Form()); }));
}

inline void EnterOrSpaceRightAfterStartGenerates(TMainWindowDriver& D) {
    for (TScenarioKey Key : {TScenarioKey::Return, TScenarioKey::Space}) {
        D.Form().mmoLorem->SetText("");
        D.Press(Key);
        EXPECT_EQ(D.MemoText(D.Form().mmoLorem).size(), 500u) << int(Key);
    }
}

inline void AmountZeroEmptiesBothMemosAndLeavesTheClipboard(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.ClickGenerate();
    D.TypeAmount("0");
    D.ClickGenerate();
    EXPECT_EQ(D.MemoText(F.mmoLorem), "");
    EXPECT_EQ(D.MemoText(F.mmoTemp), "");
    EXPECT_TRUE(D.ClipboardText() == Fill(500));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Whether Control's picture changes and changes back again, as a blinking caret makes it: after
// a first change (what was done taking effect, or a blink), the third brings back the picture of
// the first.
inline bool Blinks(TMainWindowDriver& D, const TControl* Control) {
    std::string Seen = D.Picture(Control);
    const auto Changes = [&] {
        return D.WaitFor([&] { return Seen != std::exchange(Seen, D.Picture(Control)); });
    };
    if (!Changes())
        return false;
    const std::string Shown = Seen;
    return Changes() && Changes() && Seen == Shown;
}

// What Shift+Right, three times, then Ctrl+C put on the clipboard.
inline std::string ThreeSelectedToTheRight(TMainWindowDriver& D) {
    for (int I = 0; I < 3; ++I)
        D.Press(TScenarioKey::ShiftRight);
    D.Press(TScenarioKey::CtrlC);
    return D.ClipboardText();
}

// The read-only display, as every multi-line edit control, shows a blinking caret while it has
// the focus, at its start after Tab and at the character clicked, and the selection grows from
// there. The about text, disabled, takes the focus neither by Tab nor by a click.
inline void TheFocusedDisplayShowsItsCaretBlinkingAndSelectsFromIt(TMainWindowDriver& D) {
    TfrmLorem& F = D.Form();
    D.ClickGenerate();
    const std::string Text = Fill(500);
    ASSERT_EQ(D.MemoText(F.mmoLorem), Text);
    while (D.Focus() != "cbxAllwaysTop")
        D.Press(TScenarioKey::Tab);
    D.Press(TScenarioKey::Tab);
    ASSERT_EQ(D.Focus(), "mmoLorem");
    EXPECT_TRUE(Blinks(D, F.mmoLorem)) << "after Tab";
    EXPECT_EQ(ThreeSelectedToTheRight(D), Text.substr(0, 3));

    const std::size_t Word = Text.find(' ', 100) + 1;
    D.ClickMemoAt(F.mmoLorem, Word);
    EXPECT_EQ(D.Focus(), "mmoLorem");
    EXPECT_TRUE(Blinks(D, F.mmoLorem)) << "after a click";
    EXPECT_EQ(ThreeSelectedToTheRight(D), Text.substr(Word, 3));

    F.SpeedButton1Click(&F);
    ASSERT_TRUE(D.Showing(F.pnlInfo));
    for (int I = 0; I < 4; ++I) {
        D.Press(TScenarioKey::Tab);
        EXPECT_NE(D.Focus(), "Memo1");
    }
    D.ClickMemoAt(F.Memo1, 10);
    EXPECT_NE(D.Focus(), "Memo1");
    EXPECT_TRUE(D.WaitFor([&] { return !D.Showing(F.pnlInfo); })) << "the click reaches the panel";
}

} // namespace Scenarios

inline const TMainWindowScenario MainWindowScenarios[] = {
#define LOREM_SCENARIO(Name)                                                                       \
    { #Name, Scenarios::Name }
    LOREM_SCENARIO(StartsOnTopWithPreset500AndAnEmptyDisplay),
    LOREM_SCENARIO(TabVisitsTheControlsInOrder),
    LOREM_SCENARIO(PresetsOverwriteTheAmountButTypingLeavesThePreset),
    LOREM_SCENARIO(ArrowKeysMoveThroughThePresetsInTheirOrder),
    LOREM_SCENARIO(TypingIntoTheAmount),
    LOREM_SCENARIO(EnterIsRefusedByTheAmount),
    LOREM_SCENARIO(PastingIsReadByTheConversionRule),
    LOREM_SCENARIO(ArrowKeysStepByOneAndWrapAround),
    LOREM_SCENARIO(AccessKeysFromTheAmountTypeNothingAndPressTheirButton),
    LOREM_SCENARIO(DisabledButtonsTakeNoAccessKeys),
    LOREM_SCENARIO(AltEClosesTheWindow),
    LOREM_SCENARIO(EnterOrSpaceRightAfterStartGenerates),
    LOREM_SCENARIO(AmountZeroEmptiesBothMemosAndLeavesTheClipboard),
    LOREM_SCENARIO(TheFocusedDisplayShowsItsCaretBlinkingAndSelectsFromIt),
#undef LOREM_SCENARIO
};
