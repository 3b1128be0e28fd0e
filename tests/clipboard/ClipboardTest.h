#pragma once

// What the clipboard tests share on top of ProgramOnX.h: the sizes the program sends a text in,
// a screenshot named after the failing test, and one program holding a large text for the
// tests of a process.

#include "ProgramOnX.h"
#include "String.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The largest piece the program sends a text in, on a server with BIG-REQUESTS (Xvfb's), and the
// largest text it sends in one property; and the first piece of a text sent in pieces.
constexpr std::size_t PieceSize = std::size_t(1) << 20;
constexpr std::size_t FirstPieceSize = std::size_t(64) << 10;

// A picture of Session's screen under the tests' output folder, named after the running test.
void SaveScreenOfTest(const TProgramOnX& Session);

// One X server and one program for the tests of a process, with 10^8 characters generated once.
class TLargeTextTest : public testing::Test {
protected:
    static constexpr std::int32_t Amount = 100000000;

    static void SetUpTestSuite();
    static void TearDownTestSuite() { Session.Stop(); }
    void SetUp() override;
    void TearDown() override;

    static const String& Expected();
    // Whether Got is the whole generated text.
    static testing::AssertionResult Whole(std::optional<std::string_view> Got);

    static inline TProgramOnX Session{LOREM_PROGRAM};
    static inline std::string Error;
};
