#include "WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class AboutViewTest : public MainWindowTest {
protected:
    bool AboutViewShown() const {
        return !W(Form->pnlTop)->isVisible() && !W(Form->pnlLorem)->isVisible() &&
               W(Form->pnlInfo)->isVisible() &&
               W(Form->pnlInfo)->geometry() == ToQRect(Layout::AboutView);
    }
};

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
