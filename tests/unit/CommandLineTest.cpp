#include "CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the program's name in front, as main receives it, so {"--print", "5"} is parsed with a
// count of 3. No null pointer follows the last argument, so the parser has to go by the count.
TCommandLine Parse(std::vector<const char*> Arguments) {
    Arguments.insert(Arguments.begin(), "lorem-filler");
    return ParseCommandLine(int(Arguments.size()), Arguments.data());
}

struct GoodCase {
    std::vector<const char*> Arguments;
    TCommand Command;
    // 0 for the commands that take no number.
    std::int32_t Amount;
};

class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, IsUnderstood) {
    const TCommandLine Result = Parse(GetParam().Arguments);
    // The parser's message is printed on a mismatch, which tells why a good line was refused.
    EXPECT_EQ(Result.Command, GetParam().Command) << Result.Error;
    EXPECT_EQ(Result.Amount, GetParam().Amount);
    EXPECT_EQ(Result.Error, "");
}

// No arguments at all mean the window. A number may follow as its own argument or after an equals
// sign, leading zeros do not make it octal (007 is 7), and 2147483647 is the largest std::int32_t.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    testing::Values(GoodCase{{}, TCommand::Window, 0}, GoodCase{{"--help"}, TCommand::Help, 0},
                    GoodCase{{"--version"}, TCommand::Version, 0},
                    GoodCase{{"--print", "100"}, TCommand::Print, 100},
                    GoodCase{{"--print=100"}, TCommand::Print, 100},
                    GoodCase{{"--print", "0"}, TCommand::Print, 0},
                    GoodCase{{"--print", "007"}, TCommand::Print, 7},
                    GoodCase{{"--print", "2147483647"}, TCommand::Print, 2147483647},
                    GoodCase{{"--copy", "5000"}, TCommand::Copy, 5000},
                    GoodCase{{"--copy=0"}, TCommand::Copy, 0}));

struct BadCase {
    std::vector<const char*> Arguments;
    // Only the middle of the message; the test adds the program's name and the hint about --help.
    const char* Error;
};

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsOneLineNamingTheArgument) {
    const TCommandLine Result = Parse(GetParam().Arguments);
    EXPECT_EQ(Result.Command, TCommand::Error);
    EXPECT_EQ(Result.Error,
              std::string("lorem-filler: ") + GetParam().Error + "; see 'lorem-filler --help'");
}

// A missing number and an empty one get different messages: "--print" alone has no "not ..." part,
// while "--print=" ends in "not ''". 2147483648 is one too many, and the number of twenty digits
// does not fit in 64 bits either, so overflow has to be noticed while converting. The forms " 5"
// and "+5", which strtol would accept, are refused. An extra argument is an error even after a
// valid --help.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(
        BadCase{{"--bogus"}, "unknown option '--bogus'"}, BadCase{{"-h"}, "unknown option '-h'"},
        BadCase{{"--help=x"}, "unknown option '--help=x'"},
        BadCase{{"foo.txt"}, "unexpected argument 'foo.txt'"},
        BadCase{{"--help", "foo.txt"}, "unexpected argument 'foo.txt'"},
        BadCase{{"--print", "5", "--copy", "5"}, "unexpected argument '--copy'"},
        BadCase{{"--print"}, "option '--print' needs a number of characters, from 0 to 2147483647"},
        BadCase{{"--copy"}, "option '--copy' needs a number of characters, from 0 to 2147483647"},
        BadCase{{"--print", "abc"},
                "option '--print' needs a number of characters from 0 to 2147483647, not 'abc'"},
        BadCase{{"--print", "-1"},
                "option '--print' needs a number of characters from 0 to 2147483647, not '-1'"},
        BadCase{
            {"--print", "2147483648"},
            "option '--print' needs a number of characters from 0 to 2147483647, not '2147483648'"},
        BadCase{{"--print", "99999999999999999999"},
                "option '--print' needs a number of characters from 0 to 2147483647, not "
                "'99999999999999999999'"},
        BadCase{{"--print", ""},
                "option '--print' needs a number of characters from 0 to 2147483647, not ''"},
        BadCase{{"--print="},
                "option '--print' needs a number of characters from 0 to 2147483647, not ''"},
        BadCase{{"--copy", "1e3"},
                "option '--copy' needs a number of characters from 0 to 2147483647, not '1e3'"},
        BadCase{{"--copy", " 5"},
                "option '--copy' needs a number of characters from 0 to 2147483647, not ' 5'"},
        BadCase{{"--copy", "+5"},
                "option '--copy' needs a number of characters from 0 to 2147483647, not '+5'"}));

// What help2man and a user read: the version first, then the copyright and the licence; the
// help ends with where faults go and the home page.
TEST(CommandLineTexts, VersionGivesTheCopyrightAndTheLicenceAfterTheVersion) {
    EXPECT_TRUE(VersionText().starts_with("Lorem Filler 1.0.0.0\n"
                                          "Copyright (C) 2008 the Lorem Filler developers\n"
                                          "License MIT: <https://opensource.org/licenses/MIT>.\n"))
        << VersionText();
}

TEST(CommandLineTexts, HelpEndsWithWhereToReportFaultsAndTheHomePage) {
    EXPECT_TRUE(UsageText().ends_with("\n\nReport bugs to: <https://www.example.org/bugs/>\n"
                                      "Lorem Filler home page: <https://www.example.org/>\n"))
        << UsageText();
}

} // namespace
