// The registry backend on the real Windows registry (Wine's, under Wine), written by the
// Win32 API beside it.

#include "Win32Registry.h"
#include "Registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Relative to HKEY_CURRENT_USER, as the Win32 calls take it; the tests put a backslash in front
// for OpenKey.
const char* const TestKey = "Software\\Lorem Filler Tests\\Registry";

class Win32RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        // Removes what an aborted run may have left, so each test starts with an empty key. The
        // result is ignored because the key is normally absent.
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TestKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &Key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(Key);
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKey);
    }
    void Set(const char* Name, DWORD Type, const std::string& Data) {
        ASSERT_EQ(RegSetValueExA(Key, Name, 0, Type, reinterpret_cast<const BYTE*>(Data.data()),
                                 static_cast<DWORD>(Data.size())),
                  ERROR_SUCCESS);
    }

    HKEY Key = nullptr;
    TRegistry Registry{std::make_shared<TWin32Registry>()};
};

using namespace std::string_literals;

TEST_F(Win32RegistryTest, ReadsStringsAsStored) {
    // The s suffix keeps the explicit \0 in the string, so Set stores the terminator as part of
    // the data. ReadString has to return the text without it.
    Set("", REG_SZ, "\"C:\\Program Files\\Browser\\browser.exe\" -nohome\0"s);
    Set("Expandable", REG_EXPAND_SZ, "%ProgramFiles%\\b.exe\0"s);
    Registry.SetAccess(raQueryValue);
    ASSERT_TRUE(Registry.OpenKey(std::string("\\") + TestKey, false));
    EXPECT_EQ(Registry.ReadString("").View(),
              "\"C:\\Program Files\\Browser\\browser.exe\" -nohome");
    // The variable comes back by name: REG_EXPAND_SZ is read as a string but not expanded.
    EXPECT_EQ(Registry.ReadString("Expandable").View(), "%ProgramFiles%\\b.exe");
    EXPECT_TRUE(Registry.ReadString("Missing").IsEmpty());
}

TEST_F(Win32RegistryTest, RefusesOtherTypes) {
    // The four bytes are the DWORD 1, lowest byte first.
    Set("Number", REG_DWORD, "\1\0\0\0"s);
    ASSERT_TRUE(Registry.OpenKey(std::string("\\") + TestKey, false));
    try {
        Registry.ReadString("Number");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& Error) {
        EXPECT_EQ(Error.Message().ToStdString(), "Invalid data type for 'Number'");
    }
}

TEST_F(Win32RegistryTest, OpensExistingKeysAndCreatesOnlyWhenAsked) {
    const std::string Child = std::string("\\") + TestKey + "\\Child";
    EXPECT_FALSE(Registry.OpenKey(Child, false));
    HKEY Probe = nullptr;
    // Asks the system directly, because OpenKey could return false and still have left a new key
    // behind.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(TestKey) + "\\Child").c_str(), 0,
                            KEY_READ, &Probe),
              ERROR_SUCCESS);
    EXPECT_TRUE(Registry.OpenKey(Child, true));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(TestKey) + "\\Child").c_str(), 0,
                            KEY_READ, &Probe),
              ERROR_SUCCESS);
    RegCloseKey(Probe);
}

TEST_F(Win32RegistryTest, IsTheSystemsRegistry) {
    Set("", REG_SZ, "here"s);
    // Made without a backend, unlike the fixture's Registry. Finding the value that Set wrote
    // through the Win32 API shows that the default is the system's registry too.
    TRegistry Default;
    ASSERT_TRUE(Default.OpenKey(std::string("\\") + TestKey, false));
    EXPECT_EQ(Default.ReadString("").View(), "here");
}

} // namespace
