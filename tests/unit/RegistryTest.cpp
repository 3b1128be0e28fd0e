/*
 * Tests TRegistry against a registry held in memory. Each test prepares a TMemoryRegistry, hands
 * it to an accessor and then checks both sides: what the accessor returns, and what the store
 * noted of open keys and attempts to open. The table-driven test covers reading values as strings,
 * the single ones missing values, roots, access rights, creation and closing. The store is shared
 * by pointer, so it can still be asked once the accessor is gone.
 */
#include "Registry.h"
#include "MemoryRegistry.h"

#include <gtest/gtest.h>

namespace {

// Without a leading backslash, as the store takes its paths. The tests open it through the
// accessor with one in front, which means from the root.
const char* const KeyPath = "Software\\Lorem";

// One stored value and what reading it must give; Raises decides which of its two meanings
// Expected has.
struct ReadCase {
    const char* Title;
    TRegistryValue Value;
    const char* Name;
    std::string Expected; // the string read, or the error's message
    bool Raises;
    friend void PrintTo(const ReadCase& Case, std::ostream* Out) { *Out << Case.Title; }
};

class RegistryRead : public testing::TestWithParam<ReadCase> {};

TEST_P(RegistryRead, ReadsStringsAsStoredAndRefusesTheRest) {
    const ReadCase& Case = GetParam();
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->SetValue(rkCurrentUser, KeyPath, Case.Name, Case.Value);
    TRegistry Registry(Memory);
    ASSERT_TRUE(Registry.OpenKey(String("\\") + KeyPath, false));
    if (!Case.Raises) {
        EXPECT_EQ(Registry.ReadString(Case.Name).ToStdString(), Case.Expected);
        return;
    }
    // Caught by hand rather than with EXPECT_THROW because the message is compared too. An
    // exception of another type is not caught here and fails the test.
    try {
        Registry.ReadString(Case.Name);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& Error) {
        EXPECT_EQ(Error.Message().ToStdString(), Case.Expected);
    }
    // Holds after an error only, as the successful cases have returned above.
    EXPECT_EQ(Memory->OpenKeys(), 1) << "an error leaves the key to its owner";
}

using namespace std::string_literals;

// The s suffix keeps embedded zero bytes: "ab\0cd\0"s is six bytes long and must read as "ab",
// where a plain literal would end at the first zero when turned into a string. An unnamed value
// appears as '' in the messages. The unreadable cases have a string type, so their message shows
// that the failure to get the data is reported, not the type.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRead,
    testing::Values(
        ReadCase{"Plain", RegValue(rdString, "abc"), "", "abc", false},
        ReadCase{"PlainWithTerminator", RegValue(rdString, "abc\0"s), "", "abc", false},
        ReadCase{"EndsAtFirstNul", RegValue(rdString, "ab\0cd\0"s), "", "ab", false},
        ReadCase{"Empty", RegValue(rdString, ""), "", "", false},
        ReadCase{"ExpandableIsNotExpanded", RegValue(rdExpandString, "%HOME%\\x \"%1\""), "",
                 "%HOME%\\x \"%1\"", false},
        ReadCase{"NamedValue", RegValue(rdString, "v"), "Name", "v", false},
        ReadCase{"Dword", RegValue(rdInteger, "\1\0\0\0"s), "", "Invalid data type for ''", true},
        ReadCase{"Binary", RegValue(rdBinary, "abc"), "Blob", "Invalid data type for 'Blob'", true},
        ReadCase{"NoType", RegValue(rdUnknown, ""), "", "Invalid data type for ''", true},
        ReadCase{"Unreadable", TRegistryValue{TRegistryValue::Unreadable, rdString, "x"}, "",
                 "Failed to get data for ''", true},
        ReadCase{"UnreadableNamed", TRegistryValue{TRegistryValue::Unreadable, rdString, ""},
                 "Path", "Failed to get data for 'Path'", true}),
    [](const auto& Info) { return std::string(Info.param.Title); });

// Asks for the base class, so code that handles Exception in general also gets registry errors.
TEST(RegistryTest, ErrorsAreProgramExceptions) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->SetValue(rkCurrentUser, KeyPath, "", RegValue(rdInteger, "\0\0\0\0"));
    TRegistry Registry(Memory);
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Lorem", false));
    EXPECT_THROW(Registry.ReadString(""), Exception);
}

// Absence is not an error, unlike a wrong type. The first read happens before any key is open and
// is empty although the store has "Other"; the second has the key but no unnamed value. The last
// one shows that value names ignore case.
TEST(RegistryTest, MissingValueOrNoOpenKeyReadsEmpty) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->SetValue(rkCurrentUser, KeyPath, "Other", RegValue(rdString, "x"));
    TRegistry Registry(Memory);
    EXPECT_TRUE(Registry.ReadString("Other").IsEmpty());
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Lorem", false));
    EXPECT_TRUE(Registry.ReadString("").IsEmpty());
    EXPECT_EQ(Registry.ReadString("other").View(), "x");
}

// Starts with the defaults, the current user's root and full access, and then changes both. The
// key exists only under the other root, so the first opening has to fail.
TEST(RegistryTest, OpensWithItsRootAndAccess) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->AddKey(rkClassesRoot, KeyPath);
    TRegistry Registry(Memory);
    EXPECT_EQ(Registry.RootKey(), rkCurrentUser);
    EXPECT_EQ(Registry.Access(), raAllAccess);
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Lorem", false)) << "not under rkCurrentUser";

    Registry.SetRootKey(rkClassesRoot);
    Registry.SetAccess(raQueryValue);
    // The backslash at the end is dropped as well as the one in front, so the path comes out equal
    // to KeyPath.
    ASSERT_TRUE(Registry.OpenKey("\\Software\\Lorem\\", false));
    EXPECT_EQ(Registry.CurrentPath().View(), KeyPath);
    // Two, because the store also notes the attempt that failed; the last entry is the successful
    // one.
    ASSERT_EQ(Memory->Openings().size(), 2u);
    const auto& Last = Memory->Openings().back();
    EXPECT_EQ(Last.Root, rkClassesRoot);
    EXPECT_EQ(Last.Path, KeyPath);
    EXPECT_EQ(Last.Access, raQueryValue);
    EXPECT_FALSE(Last.CanCreate);
}

// The store starts empty, so the second opening has to create Lorem with its parent Software
// missing too. The refused one must leave neither a key in the store nor an open handle.
TEST(RegistryTest, MissingKeyIsNotCreatedUnlessAsked) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    TRegistry Registry(Memory);
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Lorem", false));
    EXPECT_FALSE(Memory->KeyExists(rkCurrentUser, KeyPath));
    EXPECT_EQ(Memory->OpenKeys(), 0);
    EXPECT_TRUE(Registry.OpenKey("\\Software\\Lorem", true));
    EXPECT_TRUE(Memory->KeyExists(rkCurrentUser, KeyPath));
}

TEST(RegistryTest, KeyRefusingTheAccessDoesNotOpen) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->AddKey(rkCurrentUser, KeyPath);
    // The store now grants reading only. The accessor's default asks for full access, so the key
    // exists and still does not open until less is asked for.
    Memory->Grants = raQueryValue;
    TRegistry Registry(Memory);
    EXPECT_FALSE(Registry.OpenKey("\\Software\\Lorem", false));
    Registry.SetAccess(raQueryValue);
    EXPECT_TRUE(Registry.OpenKey("\\Software\\Lorem", false));
}

// Follows the count of open keys through each way a key can be given up: replaced by another,
// closed, left by a change of root, and dropped with the accessor. A count of 2 would mean that a
// replaced key was not closed.
TEST(RegistryTest, OneKeyOpenAtATimeAndClosedOnEveryExit) {
    auto Memory = std::make_shared<TMemoryRegistry>();
    Memory->AddKey(rkCurrentUser, "Software");
    Memory->AddKey(rkCurrentUser, KeyPath);
    {
        TRegistry Registry(Memory);
        ASSERT_TRUE(Registry.OpenKey("\\Software", false));
        EXPECT_EQ(Memory->OpenKeys(), 1);
        // Without the leading backslash the key is taken from the open one.
        ASSERT_TRUE(Registry.OpenKey("Lorem", false));
        EXPECT_EQ(Registry.CurrentPath().View(), KeyPath);
        EXPECT_EQ(Memory->OpenKeys(), 1);
        // The new key must be opened before the old one is let go, or this failure would lose the
        // current key.
        EXPECT_FALSE(Registry.OpenKey("\\Missing", false));
        EXPECT_EQ(Registry.CurrentPath().View(), KeyPath) << "a failed open keeps the key";
        EXPECT_EQ(Memory->OpenKeys(), 1);
        Registry.CloseKey();
        EXPECT_EQ(Memory->OpenKeys(), 0);
        // Closing with nothing open must be harmless.
        Registry.CloseKey();
        ASSERT_TRUE(Registry.OpenKey("\\Software", false));
        Registry.SetRootKey(rkCurrentUser);
        EXPECT_EQ(Memory->OpenKeys(), 1) << "the same root keeps the key";
        // An open key belongs to its root, so changing to another root closes it.
        Registry.SetRootKey(rkClassesRoot);
        EXPECT_EQ(Memory->OpenKeys(), 0);
        // With no key open, a path without a backslash starts at the root. Nothing exists under
        // this one yet, hence the true.
        ASSERT_TRUE(Registry.OpenKey("Software", true));
        EXPECT_EQ(Memory->OpenKeys(), 1);
    }
    EXPECT_EQ(Memory->OpenKeys(), 0) << "destroying the accessor closes its key";
}

} // namespace
