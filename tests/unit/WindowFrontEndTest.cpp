// The main window as the front end makes it, on the tests' own widget set: what each control
// is told, and what the handlers do with the controls.

#include "LayoutGeometry.h"
#include "RecordingWidgetSet.h"
#include "uF_lorem.h"

#include "FillText.h"
#include "SourceText.h"

#include <gtest/gtest.h>

namespace {

// The last two values are width and height, not a right and bottom edge.
TRect ToRect(const Layout::TBox& Box) {
    return {Box.Left, Box.Top, Box.Width, Box.Height};
}

// Every test gets a newly made and shown main window. The tests act through Recorded(...), the
// widget set's record of a control, and then compare that record with the form's own state.
class WindowFrontEndTest : public testing::Test {
protected:
    void SetUp() override {
        Application->SetTitle("Lorem Filler");
        Application->CreateForm(frmLorem);
        // CreateForm fills in the global frmLorem, so the copy can be taken only after it.
        Form = frmLorem;
        Form->Show();
    }
    void TearDown() override {
        // The global is cleared as well as deleted, so nothing that runs between two tests finds a
        // pointer to the destroyed form.
        delete frmLorem;
        frmLorem = nullptr;
    }

    TControl* Find(std::string_view Name) const {
        // The result is null both when no component has the name and when the one that has it is
        // not a control, so callers check before they use it.
        for (TComponent* C : Form->Components())
            if (C->Name() == Name)
                return dynamic_cast<TControl*>(C);
        return nullptr;
    }

    TfrmLorem* Form = nullptr;
};

TEST_F(WindowFrontEndTest, ControlsSitWhereTheLayoutPutsThem) {
    EXPECT_EQ(Recorded(Form).Bounds.Width, Layout::ClientWidth);
    EXPECT_EQ(Recorded(Form).Bounds.Height, Layout::ClientHeight);
    for (const auto& [Name, Parent, Box] : Layout::Controls) {
        SCOPED_TRACE(Name);
        const TControl* Control = Find(Name);
        // An ASSERT, because the lines after it follow the pointer.
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Control->Parent()->Name(), Parent);
        EXPECT_EQ(Recorded(Control).Bounds, ToRect(Box));
        // Compares addresses: the recorded parent must be the very record of the control's parent,
        // not one that looks like it.
        EXPECT_EQ(Recorded(Control).Parent, &Recorded(Control->Parent()));
    }
}

TEST_F(WindowFrontEndTest, PresetsSitColumnByColumn) {
    const TRecordedControl& Group = Recorded(Form->RadioGroup1);
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(Group.Cells.size(), std::size(Layout::PresetCells));
    for (std::size_t I = 0; I < Group.Cells.size(); ++I)
        EXPECT_EQ(Group.Cells[I], ToRect(Layout::PresetCells[I])) << I;
    EXPECT_EQ(Group.Items, (std::vector<String>{"100", "500", "5000", "10000", "50000"}));
    EXPECT_EQ(Group.Caption, "Amount of Chars/Byte");
}

TEST_F(WindowFrontEndTest, StartsOnTopCentredWithPreset500) {
    const TRecordedControl& Window = Recorded(Form);
    EXPECT_EQ(Window.Caption, "Lorem Filler");
    EXPECT_EQ(Window.BorderStyle, bsDialog);
    EXPECT_TRUE(Window.StayOnTop);
    EXPECT_TRUE(Window.Centred);
    EXPECT_EQ(Recorded(Form->edtAmount).Text, "500");
    // Index 1 is the second preset, 500, and so agrees with the amount checked above.
    EXPECT_EQ(Recorded(Form->RadioGroup1).ItemIndex, 1);
    EXPECT_TRUE(Recorded(Form->cbxAllwaysTop).Checked);
    EXPECT_TRUE(Recorded(Form->mmoLorem).Text.IsEmpty());
    EXPECT_FALSE(Recorded(Form->pnlInfo).Showing());
    EXPECT_FALSE(Recorded(Form->mmoTemp).Showing());
    EXPECT_TRUE(Recorded(Form->mmoLorem).Showing());
    EXPECT_FALSE(Recorded(Form->Memo1).Enabled);
    EXPECT_EQ(Recorded(Form->mmoLorem).ScrollBars, ssVertical);
    EXPECT_EQ(Recorded(Form->Label2).Font.Height, -16);
}

TEST_F(WindowFrontEndTest, TheAboutViewFillsTheWindowAndGivesBackTheSameArrangement) {
    // The second round shows that coming back restores enough for the view to be opened again with
    // the same result.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        Recorded(Form->SpeedButton1).Click();
        EXPECT_TRUE(Recorded(Form->pnlInfo).Showing());
        EXPECT_EQ(Recorded(Form->pnlInfo).Bounds, ToRect(Layout::AboutView));
        EXPECT_FALSE(Recorded(Form->pnlTop).Visible);
        EXPECT_FALSE(Recorded(Form->pnlLorem).Visible);
        // A click on the panel itself is the way back to the main view.
        Recorded(Form->pnlInfo).Click();
        EXPECT_FALSE(Recorded(Form->pnlInfo).Visible);
        for (const char* Name : {"pnlTop", "pnlLorem", "mmoLorem"})
            EXPECT_EQ(Recorded(Find(Name)).Bounds, ToRect(Layout::Box(Name))) << Name;
    }
}

TEST_F(WindowFrontEndTest, GenerateSharesOneTextWithTheDisplayAndTheClipboard) {
    // Emptied first, so that the list compared at the end holds only the cursors set from here on.
    Recording().Cursors.clear();
    // Index 2 is the preset 5000, and choosing it must carry over to the amount field.
    Recorded(Form->RadioGroup1).Choose(2);
    EXPECT_EQ(Form->edtAmount->Value(), 5000);
    Recorded(Form->btnGenerate).Click();
    const String& Shown = Recorded(Form->mmoLorem).Text;
    EXPECT_EQ(Shown, GenerateFillText(SourceText, 5000));
    ASSERT_FALSE(Recording().Clipboard.empty());
    // Compares the data pointers, not the characters: the clipboard and mmoTemp must hold the same
    // buffer as the display. An equal copy would fail here.
    EXPECT_EQ(Recording().Clipboard.back().Data(), Shown.Data());
    EXPECT_EQ(Recorded(Form->mmoTemp).Text.Data(), Shown.Data());
    EXPECT_EQ(Recording().Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST_F(WindowFrontEndTest, ACopyOfAPartOrOfNothing) {
    Recorded(Form->btnGenerate).Click();
    // Generating has already put its text on the clipboard, so the copies below are counted from
    // this number.
    const std::size_t Copies = Recording().Clipboard.size();
    // Start 6, length 5: in "Lorem ipsum" that skips "Lorem" and the blank and takes "ipsum".
    Recorded(Form->mmoLorem).Select(6, 5);
    Form->mmoLorem->CopyToClipboard();
    ASSERT_EQ(Recording().Clipboard.size(), Copies + 1);
    EXPECT_EQ(Recording().Clipboard.back(), "ipsum");
    // An empty selection must leave the clipboard alone, so the count stays where it was.
    Recorded(Form->mmoLorem).Select(6, 0);
    Form->mmoLorem->CopyToClipboard();
    EXPECT_EQ(Recording().Clipboard.size(), Copies + 1);
    // The user's copy takes the same way, and a part shares the text's characters too.
    Recorded(Form->mmoLorem).Select(12, 5);
    Recorded(Form->mmoLorem).Copy();
    ASSERT_EQ(Recording().Clipboard.size(), Copies + 2);
    // The selection starts at 12, so its characters must lie 12 places into the display's own
    // buffer.
    EXPECT_EQ(Recording().Clipboard.back().Data(), Form->mmoLorem->Text().Data() + 12);
}

TEST_F(WindowFrontEndTest, ANegativeAmountBecomesZero) {
    Recorded(Form->edtAmount).Paste("-7");
    EXPECT_EQ(Recorded(Form->edtAmount).Text, "0");
    // 2147483647 is the largest 32-bit value. One step up from it must also end at 0, neither
    // staying at the limit nor showing a negative number.
    Recorded(Form->edtAmount).Paste("2147483647");
    Recorded(Form->edtAmount).Step(1);
    EXPECT_EQ(Recorded(Form->edtAmount).Text, "0");
}

TEST_F(WindowFrontEndTest, TheCheckBoxSwitchesStayOnTop) {
    // The box starts ticked, so the first tick clears it and the second sets it again.
    Recorded(Form->cbxAllwaysTop).Tick();
    EXPECT_FALSE(Recorded(Form).StayOnTop);
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    Recorded(Form->cbxAllwaysTop).Tick();
    EXPECT_TRUE(Recorded(Form).StayOnTop);
}

TEST_F(WindowFrontEndTest, ExitAndTheCloseBoxEndTheLoop) {
    // Quits are compared with this starting count, so earlier ones do not matter. The close box
    // must ask for another quit even though Exit has already hidden the window.
    const int Quits = Recording().Quits;
    Recorded(Form->btnClose).Click();
    EXPECT_EQ(Recording().Quits, Quits + 1);
    EXPECT_FALSE(Recorded(Form).Visible);
    Recorded(Form).CloseBox();
    EXPECT_EQ(Recording().Quits, Quits + 2);
}

// The control whose handle has the focus; nullptr for none.
const TControl* FocusedIn(const TfrmLorem* Form) {
    // The widget set knows only which record has the focus, so each control's record is compared
    // with it by address. Components that are not controls are skipped.
    for (TComponent* C : Form->Components())
        if (auto* Control = dynamic_cast<TControl*>(C);
            Control && &Recorded(Control) == TRecordedControl::Focused())
            return Control;
    return nullptr;
}

TEST_F(WindowFrontEndTest, TheFirstControlInTheTabOrderStartsWithTheFocus) {
    EXPECT_EQ(FocusedIn(Form), Form->btnGenerate);
    EXPECT_EQ(Form->ActiveControl(), Form->btnGenerate);
    // Shown again, the window keeps the focus where it is.
    Form->edtAmount->SetFocus();
    Form->Show();
    EXPECT_EQ(Form->ActiveControl(), Form->edtAmount);
    // With the focus nowhere, the first control gets it again.
    TRecordedControl::Focus(nullptr);
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    Form->Show();
    EXPECT_EQ(FocusedIn(Form), Form->btnGenerate);
}

TEST_F(WindowFrontEndTest, TabVisitsTheControlsInTheOrderTheyWereMade) {
    const std::vector<const TControl*> Order = {Form->btnGenerate, Form->RadioGroup1,
                                                Form->btnClose,    Form->cbxAllwaysTop,
                                                Form->mmoLorem,    Form->edtAmount};
    // Seven steps for six controls: step 6 expects Order[0] again, which checks the wrap at the
    // end. The last Tab then leaves the focus on Order[1].
    for (std::size_t I = 0; I <= Order.size(); ++I) {
        EXPECT_EQ(FocusedIn(Form), Order[I % Order.size()]) << "step " << I;
        EXPECT_TRUE(Recorded(Form).DialogKey(dkTab));
    }
    for (std::size_t I = Order.size() + 1; I-- > 0;) {
        EXPECT_TRUE(Recorded(Form).DialogKey(dkShiftTab));
        EXPECT_EQ(FocusedIn(Form), Order[I % Order.size()]) << "back to " << I;
    }
    // The group is entered at its selected item.
    EXPECT_EQ(Recorded(Form->RadioGroup1).TabItem, 1);
    // From nowhere, Tab goes to the first control and Shift+Tab to the last.
    TRecordedControl::Focus(nullptr);
    Recorded(Form).DialogKey(dkShiftTab);
    EXPECT_EQ(FocusedIn(Form), Form->edtAmount);
    TRecordedControl::Focus(nullptr);
    Recorded(Form).DialogKey(dkTab);
    EXPECT_EQ(FocusedIn(Form), Form->btnGenerate);
}

TEST_F(WindowFrontEndTest, TabPassesDisabledAndHiddenControlsBy) {
    // Three reasons to be passed by: disabled, hidden itself, and inside a hidden panel, which
    // takes mmoLorem out. The button closes the expected list again to check the wrap.
    Form->btnClose->SetEnabled(false);
    Form->cbxAllwaysTop->Hide();
    // A control in a hidden panel is passed by too.
    Form->pnlLorem->Hide();
    const std::vector<const TControl*> Order = {Form->btnGenerate, Form->RadioGroup1,
                                                Form->edtAmount, Form->btnGenerate};
    for (const TControl* Want : Order) {
        EXPECT_EQ(FocusedIn(Form), Want);
        Recorded(Form).DialogKey(dkTab);
    }
}

TEST_F(WindowFrontEndTest, EnterPressesTheFocusedButtonOnly) {
    // The focus starts on btnGenerate, so Enter generates the preset 500 characters.
    EXPECT_TRUE(Recorded(Form).DialogKey(dkEnter));
    EXPECT_EQ(Recorded(Form->mmoLorem).Text.Length(), 500u);
    // Cleared so that any text found in the loop below would betray a button pressed by mistake.
    Form->mmoLorem->SetText("");
    // In a field, in the display and with no focus at all, Enter must be reported as not handled.
    // The element type is spelled out because the list mixes control types and a null pointer.
    for (const TControl* Focused :
         std::vector<const TControl*>{Form->edtAmount, Form->mmoLorem, nullptr}) {
        TRecordedControl::Focus(Focused ? &Recorded(Focused) : nullptr);
        EXPECT_FALSE(Recorded(Form).DialogKey(dkEnter));
        EXPECT_TRUE(Recorded(Form->mmoLorem).Text.IsEmpty());
    }
    Form->btnClose->SetFocus();
    EXPECT_TRUE(Recorded(Form).DialogKey(dkEnter));
    EXPECT_FALSE(Recorded(Form).Visible);
}

TEST_F(WindowFrontEndTest, AccessKeysPressTheirButtonsWhateverTheCase) {
    Form->edtAmount->SetFocus();
    // A lower-case g here and a capital E below show that case does not matter. The key also moves
    // the focus to its button.
    EXPECT_TRUE(Recorded(Form).AccessKey(U'g'));
    EXPECT_EQ(Recorded(Form->mmoLorem).Text.Length(), 500u);
    EXPECT_EQ(FocusedIn(Form), Form->btnGenerate);
    // A letter that belongs to no button, and the character 0, must be reported as not handled.
    EXPECT_FALSE(Recorded(Form).AccessKey(U'z'));
    EXPECT_FALSE(Recorded(Form).AccessKey(0));
    const int Quits = Recording().Quits;
    EXPECT_TRUE(Recorded(Form).AccessKey(U'E'));
    EXPECT_FALSE(Recorded(Form).Visible);
    EXPECT_EQ(Recording().Quits, Quits + 1);
}

TEST_F(WindowFrontEndTest, DisabledButtonsTakeNoAccessKeys) {
    Form->btnGenerate->SetEnabled(false);
    Form->btnClose->SetEnabled(false);
    // The focus is put on the amount, so that the last check can tell whether a refused key moved
    // it.
    Form->edtAmount->SetFocus();
    EXPECT_FALSE(Recorded(Form).AccessKey(U'G'));
    EXPECT_FALSE(Recorded(Form).AccessKey(U'E'));
    EXPECT_TRUE(Recorded(Form->mmoLorem).Text.IsEmpty());
    EXPECT_TRUE(Recorded(Form).Visible);
    EXPECT_EQ(FocusedIn(Form), Form->edtAmount);
}

} // namespace
