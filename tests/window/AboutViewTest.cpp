#include "WindowTest.h"

#include "AboutText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWindow>

#include <utility>

namespace {

class AboutViewTest : public MainWindowTest {
protected:
    bool MainViewShown() const {
        return W(Form->pnlTop)->isVisible() && W(Form->pnlLorem)->isVisible() &&
               !W(Form->pnlInfo)->isVisible() &&
               W(Form->pnlTop)->geometry() == ToQRect(Layout::Box("pnlTop")) &&
               W(Form->pnlLorem)->geometry() == ToQRect(Layout::Box("pnlLorem")) &&
               W(Form->mmoLorem)->geometry() == ToQRect(Layout::Box("mmoLorem"));
    }
    bool AboutViewShown() const {
        return !W(Form->pnlTop)->isVisible() && !W(Form->pnlLorem)->isVisible() &&
               W(Form->pnlInfo)->isVisible() &&
               W(Form->pnlInfo)->geometry() == ToQRect(Layout::AboutView);
    }
};

TEST_F(AboutViewTest, ShowsTheTitleTheNoteAndTheVersion) {
    ClickAt(Form->SpeedButton1);
    ASSERT_TRUE(AboutViewShown());
    EXPECT_EQ(Form->Label2->Caption(), "Lorem Filler");
    EXPECT_TRUE(Form->btnURL->Caption().View().starts_with("Visit: "));
    EXPECT_FALSE(Form->Memo1->Enabled());
    EXPECT_TRUE(About::IsTheText(Form->Memo1->Text().View()));
}

TEST_F(AboutViewTest, AClickOnTheTextOrThePanelReturnsWithEverythingAsItWas) {
    QTest::mouseClick(W(Form->RadioGroup1)->findChildren<QRadioButton*>().at(2), Qt::LeftButton);
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    const String Shown = Form->mmoLorem->Text();
    ASSERT_EQ(Shown.Length(), 5000u);

    struct Place {
        const char* What;
        const TControl* Control;
        QPoint Where;
    };
    const Place Places[] = {
        {"the about text", Form->Memo1, {100, 40}},
        {"the bare panel", Form->pnlInfo, {6, 370}},
        {"the panel's edge", Form->pnlInfo, {200, 1}},
    };
    for (const auto& [What, Control, Where] : Places) {
        SCOPED_TRACE(What);
        ClickAt(Form->SpeedButton1);
        ASSERT_TRUE(AboutViewShown());
        ClickAt(Control, Where);
        EXPECT_TRUE(MainViewShown());
        EXPECT_EQ(Form->mmoLorem->Text().Data(), Shown.Data());
        EXPECT_EQ(Form->edtAmount->Value(), 5000);
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 2);
    }
}

TEST_F(AboutViewTest, AnEnabledAboutTextTakesTheClickItself) {
    // Enabled, the memo gets the click and its own handler brings the main view back.
    Form->Memo1->SetEnabled(true);
    ClickAt(Form->SpeedButton1);
    ClickAt(Form->Memo1, {100, 40});
    EXPECT_TRUE(MainViewShown());
}

TEST_F(AboutViewTest, AClickOnTheTitleChangesNothing) {
    ClickAt(Form->SpeedButton1);
    ClickAt(Form->Label2);
    EXPECT_TRUE(AboutViewShown());
}

TEST_F(AboutViewTest, TheCoveredAmountStaysReachableByTab) {
    QTest::mouseClick(W(Form->btnGenerate), Qt::LeftButton);
    ClickAt(Form->SpeedButton1);
    ASSERT_TRUE(AboutViewShown());
    QWidget* Focus = QApplication::focusWidget();
    QTest::keyClick(Focus ? Focus : W(Form), Qt::Key_Tab);
    ASSERT_TRUE(W(Form->edtAmount)->hasFocus() ||
                W(Form->edtAmount)->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(Form->edtAmount->Value(), 501);
    EXPECT_TRUE(AboutViewShown());
}

struct FocusCase {
    const char* What;
    QWidget* (*Focus)(TfrmLorem*); // nullptr: where the start put it
};

// The switch takes the focus from the hidden panels' control and gives it to none: a
// digit typed then goes nowhere, and Tab reaches the covered spin edit.
TEST_F(AboutViewTest, TheSwitchLeavesNoControlWithTheFocus) {
    const FocusCase Cases[] = {
        {"Generate, right after start", nullptr},
        {"a preset",
         [](TfrmLorem* F) -> QWidget* {
             return W(F->RadioGroup1)->findChildren<QRadioButton*>().at(1);
         }},
        {"the check box", [](TfrmLorem* F) { return W(F->cbxAllwaysTop); }},
        {"Exit", [](TfrmLorem* F) { return W(F->btnClose); }},
        {"the text display", [](TfrmLorem* F) { return W(F->mmoLorem); }},
    };
    for (const auto& [What, Focus] : Cases) {
        SCOPED_TRACE(What);
        if (Focus)
            Focus(Form)->setFocus(Qt::MouseFocusReason);
        ClickAt(Form->SpeedButton1);
        ASSERT_TRUE(AboutViewShown());
        Press(Qt::Key_7);
        EXPECT_EQ(SpinText(Form->edtAmount), "500");
        EXPECT_FALSE(W(Form->edtAmount)->hasFocus());
        Press(Qt::Key_Tab);
        EXPECT_TRUE(W(Form->edtAmount)->hasFocus());
        Press(Qt::Key_7);
        EXPECT_EQ(SpinText(Form->edtAmount), "7");
        ClickAt(Form->Memo1, {100, 40});
        ASSERT_TRUE(MainViewShown());
        Form->edtAmount->SetValue(500);
    }
}

TEST_F(AboutViewTest, TheAmountKeepsTheFocusItHad) {
    W(Form->edtAmount)->setFocus(Qt::MouseFocusReason);
    ClickAt(Form->SpeedButton1);
    ASSERT_TRUE(AboutViewShown());
    EXPECT_TRUE(W(Form->edtAmount)->hasFocus());
}

// Generate and Exit are hidden with their panel: their access keys do nothing, and nothing
// is typed into the covered amount that has the focus.
TEST_F(AboutViewTest, HiddenButtonsTakeNoAccessKeys) {
    ClickAt(Form->SpeedButton1);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(W(Form->edtAmount)->hasFocus());
    Press(Qt::Key_G, Qt::AltModifier);
    Press(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(SpinText(Form->edtAmount), "500");
    // A button that takes its access key is shown pressed until it clicks.
    EXPECT_FALSE(static_cast<QPushButton*>(W(Form->btnGenerate))->isDown());
    EXPECT_FALSE(static_cast<QPushButton*>(W(Form->btnClose))->isDown());
    EXPECT_TRUE(Form->mmoLorem->Text().IsEmpty());
    EXPECT_TRUE(W(Form)->isVisible());
    EXPECT_TRUE(AboutViewShown());
}

// Visit on a desktop of the test's own (its XDG folders in a temporary folder, read by GIO at
// the first Visit of the process), whose program for web pages is a script that writes down
// its arguments: the click starts it for real, with the home page.
TEST_F(AboutViewTest, VisitStartsTheDesktopsBrowserWithTheHomePage) {
    QTemporaryDir Desktop;
    ASSERT_TRUE(Desktop.isValid());
    const QString Root = Desktop.path();
    const auto Write = [&](const QString& Path, const QByteArray& Text) {
        QDir().mkpath(QFileInfo(Root + Path).path());
        QFile File(Root + Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    };
    const QByteArray Record = (Root + "/record").toUtf8();
    Write("/bin/browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + Record + ".part' && mv '" +
                              Record + ".part' '" + Record + "'\n");
    QFile::setPermissions(Root + "/bin/browser", QFile::ReadOwner | QFile::ExeOwner);
    Write("/data/applications/browser.desktop",
          "[Desktop Entry]\nType=Application\nName=Browser\nExec=" +
              (Root + "/bin/browser").toUtf8() + " %u\nMimeType=text/html;\n");
    Write("/config/mimeapps.list", "[Default Applications]\ntext/html=browser.desktop\n");
    for (const auto& [Name, Folder] :
         {std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_CONFIG_DIRS", "/config-dirs"},
          std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_DATA_DIRS", "/data-dirs"}})
        qputenv(Name, (Root + Folder).toUtf8());

    ClickAt(Form->SpeedButton1);
    TShownBoxes Shown;
    ClickAt(Form->btnURL);

    QFile Started(QString::fromUtf8(Record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started.exists(); }, 20000));
    ASSERT_TRUE(Started.open(QIODevice::ReadOnly));
    EXPECT_EQ(Started.readAll(), "https://www.example.org/\n");
    EXPECT_TRUE(Shown.Boxes.empty());
    EXPECT_TRUE(AboutViewShown());
}

} // namespace
