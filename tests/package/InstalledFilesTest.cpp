/*
 * Checks the staged install tree from the outside, against a folder and an application id fixed at
 * build time. Small helpers turn the id into the path of each file, and Read hands the bytes to
 * the tests, which parse them with Qt or search them for plain text. The desktop entry and the
 * metainfo also go through their standard validators, and the manual page through man itself. The
 * tests share nothing but constants, so they can run in any order once the tree is installed.
 */
#include "Command.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

// Names the desktop entry, the metainfo and the icons alike, so a new id moves all of their paths
// at once.
const QString Id = QStringLiteral(LOREM_APP_ID);

// The macro has to be a string literal, since it is joined to the slash at compile time; Path is
// relative to the stage folder.
QString Installed(const QString& Path) {
    return QStringLiteral(LOREM_STAGE_DIR "/") + Path;
}

// Takes no argument, like Metainfo below, so that Validator can hold either as a plain function
// pointer.
QString DesktopEntry() {
    return Installed(QStringLiteral("share/applications/%1.desktop").arg(Id));
}
QString Metainfo() {
    return Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(Id));
}
QString Icon() {
    return Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(Id));
}

// A file that does not open fails the test without stopping it: the caller goes on with an empty
// array.
QByteArray Read(const QString& Path) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    return File.readAll();
}

// One row of the table below: Name ends the test's name, and File builds the path only when the
// test runs.
struct Validator {
    const char* Name;
    QString (*File)();
    const char* Program;
    QStringList Arguments;
};

// GoogleTest finds this overload by the argument's type and shows the program's name in its
// messages instead of raw bytes.
void PrintTo(const Validator& V, std::ostream* Out) {
    *Out << V.Program;
}

class ValidatorTest : public testing::TestWithParam<Validator> {};

TEST_P(ValidatorTest, AcceptsTheInstalledFile) {
    const Validator& V = GetParam();
    // The file comes last, after the options. A validator that cannot be started leaves ExitCode
    // at -1, so a missing tool fails the test rather than skipping it.
    const TCommandResult Result =
        RunCommand(QString::fromLatin1(V.Program), V.Arguments + QStringList{V.File()});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output.toStdString();
    // Not even a hint: desktop-file-validate prints nothing for a clean entry.
    if (V.Program == std::string_view("desktop-file-validate")) {
        EXPECT_EQ(Result.Output.trimmed(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Validators, ValidatorTest,
    testing::Values(
        Validator{"DesktopEntry", DesktopEntry, "desktop-file-validate", {}},
        // Strict: warnings and informational notes fail as well; pedantic notes are shown.
        Validator{"Metainfo",
                  Metainfo,
                  "appstreamcli",
                  {"validate", "--no-net", "--strict", "--pedantic"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(InstalledFilesTest, DesktopEntryStartsTheProgramUnderTheApplicationId) {
    std::map<QString, QString> Keys;
    // Cuts at the first equals sign: "Exec=lorem-filler" gives Exec and lorem-filler, and a
    // further equals sign stays in the value. Group headers and blank lines have none and are
    // passed over. Groups are not told apart, so a key repeated further down replaces the earlier
    // value.
    for (const QByteArray& Line : Read(DesktopEntry()).split('\n'))
        if (const qsizetype Equals = Line.indexOf('='); Equals > 0)
            Keys[QString::fromUtf8(Line.left(Equals))] = QString::fromUtf8(Line.mid(Equals + 1));
    EXPECT_EQ(Keys["Type"], "Application");
    EXPECT_EQ(Keys["Name"], "Lorem Filler");
    EXPECT_EQ(Keys["Exec"], "lorem-filler");
    // The bare id, without folder or extension, lets the desktop choose a fitting size from the
    // icon theme.
    EXPECT_EQ(Keys["Icon"], Id);
    // X11 window managers match the window to the entry by its class.
    EXPECT_EQ(Keys["StartupWMClass"], "lorem-filler");
    EXPECT_FALSE(Keys["Comment"].isEmpty());

    // Exec is a bare name, looked up on PATH, so a program of that name has to be in bin.
    const QFileInfo Program(Installed(QStringLiteral("bin/lorem-filler")));
    EXPECT_TRUE(Program.isFile());
    EXPECT_TRUE(Program.isExecutable());
}

// The program starts it at its end, from its own place: bin/../libexec/lorem-filler/.
TEST(InstalledFilesTest, TheClipboardKeeperIsInTheProgramsOwnFolder) {
    const QFileInfo Keeper(Installed(QStringLiteral("libexec/lorem-filler/lorem-filler-keeper")));
    EXPECT_TRUE(Keeper.isFile());
    EXPECT_TRUE(Keeper.isExecutable());
}

TEST(InstalledFilesTest, MetainfoNamesTheEntryAndTheRelease) {
    QXmlStreamReader Xml(Read(Metainfo()));
    std::map<QString, QString> Found;
    // The open elements from the root down, pushed at each start and popped at each end. Joined
    // with slashes they tell where the reader stands, such as "component/id".
    QStringList Path;
    while (!Xml.atEnd()) {
        if (Xml.readNext() == QXmlStreamReader::StartElement) {
            Path.append(Xml.name().toString());
            const QString Key = Path.join(QLatin1Char('/'));
            if (Key == QLatin1String("component"))
                Found["type"] = Xml.attributes().value("type").toString();
            // Each release writes over the one before, so the values compared are those of the
            // last one in the file.
            if (Key == QLatin1String("component/releases/release")) {
                Found["version"] = Xml.attributes().value("version").toString();
                Found["date"] = Xml.attributes().value("date").toString();
            }
            if (Key == QLatin1String("component/launchable"))
                Found["launchable type"] = Xml.attributes().value("type").toString();
        } else if (Xml.isCharacters() && !Xml.isWhitespace()) {
            // Line breaks and indentation between elements are skipped, or they would be stored as
            // the text of the enclosing element.
            Found[Path.join(QLatin1Char('/'))] = Xml.text().toString();
        } else if (Xml.isEndElement()) {
            Path.removeLast();
        }
    }
    // Comes before the values, because a parse error also ends the loop and leaves the map half
    // filled.
    ASSERT_FALSE(Xml.hasError()) << Xml.errorString().toStdString();
    EXPECT_EQ(Found["type"], "desktop-application");
    EXPECT_EQ(Found["component/id"], Id);
    EXPECT_EQ(Found["component/name"], "Lorem Filler");
    EXPECT_FALSE(Found["component/summary"].isEmpty());
    EXPECT_EQ(Found["launchable type"], "desktop-id");
    // The launchable is the entry's file name with its extension, which ties the metainfo to the
    // desktop entry.
    EXPECT_EQ(Found["component/launchable"], Id + QStringLiteral(".desktop"));
    EXPECT_EQ(Found["component/provides/binary"], "lorem-filler");
    EXPECT_EQ(Found["version"], "1.0.0.0");
    EXPECT_EQ(Found["date"], "2008-06-20");
    EXPECT_EQ(Found["component/project_license"], "MIT");
    EXPECT_TRUE(Found["component/screenshots/screenshot/image"].endsWith(".png"));
    EXPECT_FALSE(Found["component/screenshots/screenshot/caption"].isEmpty());
}

TEST(InstalledFilesTest, IconIsAScalableSquareDrawing) {
    QXmlStreamReader Xml(Read(Icon()));
    ASSERT_TRUE(Xml.readNextStartElement()) << Xml.errorString().toStdString();
    EXPECT_EQ(Xml.name(), QLatin1String("svg"));
    EXPECT_EQ(Xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
    // Four numbers: left, top, width and height. A box of "0 0 64 64" splits into four parts with
    // the last two equal, so it is square.
    const QStringList Box = Xml.attributes().value("viewBox").toString().split(QLatin1Char(' '));
    ASSERT_EQ(Box.size(), 4);
    EXPECT_EQ(Box[2], Box[3]);
    // The parser finds errors only as it reads, so going on to the end checks the whole drawing
    // and not just its root tag.
    while (!Xml.atEnd())
        Xml.readNext();
    EXPECT_FALSE(Xml.hasError()) << Xml.errorString().toStdString();
}

// Beside the drawing, a bitmap of each size of the icon theme's folders, of that size.
TEST(InstalledFilesTest, IconComesAsABitmapOfEverySize) {
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // The first arg fills both places of %1 and the second fills %2, so 48 is looked for in
        // the folder 48x48.
        const QByteArray Png = Read(
            Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Id)));
        // The signature takes 8 bytes, the header chunk's length and type 4 each, then width and
        // height 4 each: 24 in all. Fewer would let Number read past the end, hence the assertion.
        ASSERT_GE(Png.size(), 24) << Size;
        EXPECT_TRUE(Png.startsWith("\x89PNG\r\n\x1a\n")) << Size;
        // The image header's width and height, big-endian.
        const auto Number = [&](int At) {
            // Through uchar, since a plain char from 0x80 up may be negative and would spoil the
            // upper bits. For 256 the bytes are 0, 0, 1, 0, which gives 1 << 8.
            return (uchar(Png[At]) << 24) | (uchar(Png[At + 1]) << 16) | (uchar(Png[At + 2]) << 8) |
                   uchar(Png[At + 3]);
        };
        EXPECT_EQ(Number(16), Size);
        EXPECT_EQ(Number(20), Size);
    }
}

// The manual page reads as man shows it, found by name under the install's manual folder;
// it is the program's --help, so it names every option.
TEST(InstalledFilesTest, ManualPageReadsByName) {
    QProcess Man;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // Set in place of the system's search path, so that a page of the same name installed on the
    // machine is not read instead.
    Environment.insert("MANPATH", Installed("share/man"));
    Environment.insert("MANPAGER", "cat");
    // A fixed width keeps the line breaks the same on each machine, so the phrases below are not
    // split by a narrow terminal.
    Environment.insert("MANWIDTH", "80");
    Man.setProcessEnvironment(Environment);
    Man.start("man", {"lorem-filler"});
    ASSERT_TRUE(Man.waitForFinished(-1));
    // Standard error is kept apart, so a warning from man cannot come before the title that Page
    // must start with.
    const QString Page = QString::fromUtf8(Man.readAllStandardOutput());
    EXPECT_EQ(Man.exitCode(), 0) << Man.readAllStandardError().toStdString();
    EXPECT_TRUE(Page.startsWith("LOREM-FILLER(1)")) << Page.toStdString();
    // The headings are sought together with their line breaks, so the same words inside a sentence
    // do not count.
    for (const char* Wanted :
         {"lorem-filler - Placeholder text on the clipboard", "--print N", "--copy N", "--help",
          "--version", "Lorem Filler 1.0.0.0", "June 2008", "\nREPORTING BUGS\n",
          "Report bugs to: <https://www.example.org/bugs/>", "\nCOPYRIGHT\n",
          "Copyright \u00a9 2008 the Lorem Filler developers", "License MIT", "\nSEE ALSO\n",
          "xclip(1)"})
        EXPECT_TRUE(Page.contains(QString::fromUtf8(Wanted))) << Wanted << " in\n"
                                                              << Page.toStdString();
}

TEST(InstalledFilesTest, CopyrightIsTheLicenceInDebiansForm) {
    const QByteArray Copyright = Read(Installed("share/doc/lorem-filler/copyright"));
    EXPECT_TRUE(Copyright.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(Copyright.contains("\nCopyright: 2008 the Lorem Filler developers\n"));
    // Expat is Debian's name for the licence that the metainfo calls MIT. The space before
    // "Permission" marks a continuation line of the field.
    EXPECT_TRUE(Copyright.contains("\nLicense: Expat\n Permission is hereby granted"));
}

} // namespace
