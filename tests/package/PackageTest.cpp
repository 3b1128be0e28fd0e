/*
 * Checks the built Debian package without installing it: dpkg-deb reads its fields and its file
 * list, and lintian judges it as a whole. PackageFile finds the package in the build's folder, and
 * Field and Contents run dpkg-deb on it afresh at each call, so the tests share no state and need
 * no order. A tool that cannot be started fails the test that needs it.
 */
#include "Command.h"

#include <QDir>
#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString Id = QStringLiteral(LOREM_APP_ID);

// Exactly one package may lie in the folder, or a leftover could be checked in place of the new
// one. With several the test fails and goes on with the first; with none the path is empty and the
// command given it fails too.
QString PackageFile() {
    const QDir Folder(QStringLiteral(LOREM_PACKAGE_DIR));
    const QStringList Packages = Folder.entryList({QStringLiteral("*.deb")}, QDir::Files);
    EXPECT_EQ(Packages.size(), 1) << Packages.join(' ').toStdString();
    return Packages.isEmpty() ? QString() : Folder.filePath(Packages.first());
}

// RunCommand merges standard error into the output, so a warning from dpkg-deb would become part
// of the value. Trimming takes off the final line break.
QString Field(const QString& Name) {
    const TCommandResult Result = RunCommand("dpkg-deb", {"--field", PackageFile(), Name});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output.toStdString();
    return Result.Output.trimmed();
}

QStringList Contents() {
    const TCommandResult Result = RunCommand("dpkg-deb", {"--contents", PackageFile()});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output.toStdString();
    QStringList Paths;
    // Each line is laid out as tar lists files, with the path after the last space, which fits
    // paths that have no spaces themselves.
    for (const QString& Line : Result.Output.split('\n', Qt::SkipEmptyParts))
        Paths.append(Line.section(' ', -1));
    return Paths;
}

TEST(PackageTest, IsTheProgramAtItsVersion) {
    EXPECT_EQ(Field("Package"), "lorem-filler");
    EXPECT_EQ(Field("Version"), "1.0.0.0");
    // Asked of dpkg, so the test expects a package for the machine it runs on.
    EXPECT_EQ(Field("Architecture"), RunCommand("dpkg", {"--print-architecture"}).Output.trimmed());
    EXPECT_EQ(Field("Homepage"), "https://www.example.org/");
    EXPECT_FALSE(Field("Description").isEmpty());
    EXPECT_FALSE(Field("Maintainer").isEmpty());
}

class PackageContents : public testing::TestWithParam<const char*> {};

TEST_P(PackageContents, HoldTheInstalledFile) {
    // The id takes the place of %1; a path without one comes through unchanged, though Qt prints a
    // warning for it.
    const QString Path = QString::fromLatin1(GetParam()).arg(Id);
    EXPECT_TRUE(Contents().contains(Path)) << Contents().join('\n').toStdString();
}

// Written with the leading "./" that dpkg-deb prints. Debian packages carry the changelog and the
// manual page compressed, hence their .gz.
INSTANTIATE_TEST_SUITE_P(Files, PackageContents,
                         testing::Values("./usr/bin/lorem-filler",
                                         "./usr/libexec/lorem-filler/lorem-filler-window.so",
                                         "./usr/libexec/lorem-filler/lorem-filler-keeper",
                                         "./usr/share/applications/%1.desktop",
                                         "./usr/share/icons/hicolor/scalable/apps/%1.svg",
                                         "./usr/share/icons/hicolor/16x16/apps/%1.png",
                                         "./usr/share/icons/hicolor/256x256/apps/%1.png",
                                         "./usr/share/metainfo/%1.metainfo.xml",
                                         "./usr/share/doc/lorem-filler/copyright",
                                         "./usr/share/doc/lorem-filler/changelog.gz",
                                         "./usr/share/man/man1/lorem-filler.1.gz"));

TEST(PackageTest, InstallsUnderUsrOnly) {
    const QStringList Paths = Contents();
    // The loop below would pass on an empty list.
    ASSERT_FALSE(Paths.isEmpty());
    for (const QString& Path : Paths)
        EXPECT_TRUE(Path.startsWith("./usr/")) << Path.toStdString();
}

TEST(PackageTest, DependsOnTheLibrariesItLinksAndWhatItLoads) {
    // Each library is sought with the opening of its version bound, so the bound must be there but
    // may name any version.
    const QString Depends = Field("Depends");
    // From dpkg-shlibdeps, with the lowest versions that have the symbols it uses.
    for (const char* Library :
         {"libqt6core6 (>= ", "libqt6gui6 (>= ", "libqt6widgets6 (>= ", "libc6 (>= ",
          "libstdc++6 (>= ", "libxcb1 (>= ", "libwayland-client0 (>= "})
        EXPECT_TRUE(Depends.contains(QLatin1String(Library)))
            << Library << " in " << Depends.toStdString();
    // Loaded at run time, so named by the package: the SVG icon engine and Tahoma.
    for (const char* Package : {"libqt6svg6", "fonts-wine"})
        EXPECT_TRUE(Depends.split(", ").contains(QLatin1String(Package))) << Package;
    // Qt's Wayland platform, for the window natively on Wayland.
    EXPECT_TRUE(Field("Recommends").split(", ").contains(QLatin1String("qt6-wayland")))
        << Field("Recommends").toStdString();
}

// Debian's own checker, at its strictest: no tag at all but its notes on the Latin words of
// the text, which it takes for misspellings.
TEST(PackageTest, LintianFindsNothingButTheLatinWords) {
    // The exit status answers for errors and warnings alone; the milder tags are caught by the
    // loop over the report.
    const TCommandResult Result = RunCommand(
        "lintian", {"--display-experimental", "--verbose", "--display-info", "--display-level",
                    "+pedantic", "--fail-on", "error,warning", PackageFile()});
    std::cout << Result.Output.toStdString();
    EXPECT_EQ(Result.ExitCode, 0);
    for (const QString& Line : Result.Output.split('\n')) {
        // "X: package: tag details", X one of E, W, I, P, X (experimental), O (overridden).
        if (Line.size() > 2 && QStringLiteral("EWIPXO").contains(Line[0]) && Line[1] == ':') {
            // Counted from 0, field 2 is the tag: in "I: lorem-filler: spelling-error-in-binary"
            // the fields before it are the letter and the package. Lines that begin with N,
            // lintian's remarks, are not looked at.
            EXPECT_EQ(Line.section(' ', 2, 2), "spelling-error-in-binary") << Line.toStdString();
        }
    }
}

} // namespace
