// The program's installer under Wine, as a user's system runs it: a silent install to
// Program Files with a Start menu entry and an entry in Add/Remove Programs, the installed
// program started, and a silent uninstall through that entry that leaves nothing behind.
// The cases are one install's life, in their order, in one run of this program.

#include "ProgramWindow.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const wchar_t* const UninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lorem Filler";
const wchar_t* const VendorKey = L"Software\\Lorem Filler developers";

std::wstring Wide(const std::string& Text) {
    return std::wstring(Text.begin(), Text.end());
}

std::wstring Folder(int Id) {
    wchar_t Path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, Id, nullptr, SHGFP_TYPE_CURRENT, Path), S_OK);
    return Path;
}

// The installer of each architecture installs as that architecture's programs are installed:
// the 32-bit one on 64-bit Windows under Program Files (x86), its entries in the 32-bit view of
// the registry; the 64-bit one under Program Files, in the 64-bit view.
#ifdef _WIN64
const int ProgramFiles = CSIDL_PROGRAM_FILES;
const REGSAM RegistryView = KEY_WOW64_64KEY, OtherRegistryView = KEY_WOW64_32KEY;
#else
const int ProgramFiles = CSIDL_PROGRAM_FILESX86;
const REGSAM RegistryView = KEY_WOW64_32KEY, OtherRegistryView = KEY_WOW64_64KEY;
#endif

// Where the installer puts the program by default, and its Start menu folder (for all users,
// as the installer runs with the administrator's rights).
std::wstring InstallDir() {
    return Folder(ProgramFiles) + L"\\Lorem Filler";
}
std::wstring InstalledProgram() {
    return InstallDir() + L"\\bin\\lorem-filler.exe";
}
std::wstring StartMenuFolder() {
    return Folder(CSIDL_COMMON_PROGRAMS) + L"\\Lorem Filler";
}

bool Exists(const std::wstring& Path) {
    return GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool KeyExists(const wchar_t* Key, REGSAM View = RegistryView) {
    HKEY Handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key, 0, KEY_READ | View, &Handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Handle);
    return true;
}

// A string of the program's entry in Add/Remove Programs.
std::optional<std::wstring> UninstallValue(const wchar_t* Name) {
    HKEY Key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_READ | RegistryView, &Key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    wchar_t Data[1024] = {};
    DWORD Size = sizeof Data;
    const LSTATUS Status = RegGetValueW(Key, nullptr, Name, RRF_RT_REG_SZ, nullptr, Data, &Size);
    RegCloseKey(Key);
    if (Status != ERROR_SUCCESS)
        return std::nullopt;
    return Data;
}

// A number of the program's entry, read only as the number type Windows reads it as.
std::optional<DWORD> UninstallNumber(const wchar_t* Name) {
    HKEY Key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_READ | RegistryView, &Key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD Data = 0;
    DWORD Size = sizeof Data;
    const LSTATUS Status =
        RegGetValueW(Key, nullptr, Name, RRF_RT_REG_DWORD, nullptr, &Data, &Size);
    RegCloseKey(Key);
    if (Status != ERROR_SUCCESS)
        return std::nullopt;
    return Data;
}

// The file a shortcut leads to.
std::wstring ShortcutTarget(const std::wstring& Link) {
    std::wstring Target;
    IShellLinkW* Shortcut = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&Shortcut)))) {
        IPersistFile* File = nullptr;
        if (SUCCEEDED(
                Shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&File)))) {
            wchar_t Path[MAX_PATH] = {};
            if (SUCCEEDED(File->Load(Link.c_str(), STGM_READ)) &&
                SUCCEEDED(Shortcut->GetPath(Path, MAX_PATH, nullptr, 0)))
                Target = Path;
            File->Release();
        }
        Shortcut->Release();
    }
    return Target;
}

// Runs CommandLine and waits until it and every process it started have ended (an NSIS
// uninstaller hands its work to a copy of itself in the temporary folder and ends at once);
// the first process's exit code, or STILL_ACTIVE after 60 s.
DWORD RunToTheEnd(std::wstring CommandLine) {
    HANDLE Job = CreateJobObjectW(nullptr, nullptr);
    HANDLE Port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT Association{Job, Port};
    EXPECT_TRUE(SetInformationJobObject(Job, JobObjectAssociateCompletionPortInformation,
                                        &Association, sizeof Association));
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    DWORD Code = STILL_ACTIVE;
    if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                       nullptr, nullptr, &Startup, &Process)) {
        EXPECT_TRUE(AssignProcessToJobObject(Job, Process.hProcess));
        ResumeThread(Process.hThread);
        DWORD Message = 0;
        ULONG_PTR Key = 0;
        LPOVERLAPPED Overlapped = nullptr;
        while (GetQueuedCompletionStatus(Port, &Message, &Key, &Overlapped, 60'000) &&
               Message != JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
        }
        EXPECT_EQ(Message, DWORD(JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)) << CommandLine;
        WaitForSingleObject(Process.hProcess, 0);
        GetExitCodeProcess(Process.hProcess, &Code);
        CloseHandle(Process.hThread);
        CloseHandle(Process.hProcess);
    } else {
        ADD_FAILURE() << CommandLine << ": error " << GetLastError();
    }
    CloseHandle(Port);
    CloseHandle(Job);
    return Code;
}

// Uninstalls as Add/Remove Programs does without asking: its quiet command.
DWORD Uninstall() {
    const std::optional<std::wstring> Command = UninstallValue(L"QuietUninstallString");
    EXPECT_TRUE(Command);
    return Command ? RunToTheEnd(*Command) : STILL_ACTIVE;
}

// A string of a file's version resource (US English, Unicode), as Explorer shows it.
std::wstring VersionString(const std::wstring& File, const std::wstring& Name) {
    DWORD Unused = 0;
    std::vector<char> Info(GetFileVersionInfoSizeW(File.c_str(), &Unused));
    void* Value = nullptr;
    UINT Size = 0;
    if (Info.empty() || !GetFileVersionInfoW(File.c_str(), 0, DWORD(Info.size()), Info.data()) ||
        !VerQueryValueW(Info.data(), (L"\\StringFileInfo\\040904b0\\" + Name).c_str(), &Value,
                        &Size))
        return L"(none)";
    return static_cast<const wchar_t*>(Value);
}

class InstallerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(InstallerTest, InstallsToProgramFilesWithAStartMenuEntryAndAnUninstaller) {
    // An install left by an earlier run that ended half-way goes first.
    if (KeyExists(UninstallKey))
        Uninstall();
    ASSERT_FALSE(Exists(InstallDir()));

    EXPECT_EQ(RunToTheEnd(L"\"" + Wide(WindowsPath(LOREM_INSTALLER)) + L"\" /S"), 0u);
    EXPECT_TRUE(Exists(InstalledProgram()));
    EXPECT_EQ(ShortcutTarget(StartMenuFolder() + L"\\Lorem Filler.lnk"), InstalledProgram());
    const std::wstring Uninstaller = InstallDir() + L"\\Uninstall.exe";
    EXPECT_TRUE(Exists(Uninstaller));

    EXPECT_EQ(UninstallValue(L"DisplayName"), L"Lorem Filler");
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"1.0.0.0");
    // One name for the publisher: the entry's, the program's and the installer's.
    EXPECT_EQ(UninstallValue(L"Publisher"), L"Lorem Filler developers");
    EXPECT_EQ(VersionString(InstalledProgram(), L"CompanyName"), L"Lorem Filler developers");
    const std::wstring Installer = Wide(WindowsPath(LOREM_INSTALLER));
    EXPECT_EQ(VersionString(Installer, L"CompanyName"), L"Lorem Filler developers");
    EXPECT_EQ(VersionString(Installer, L"ProductName"), L"Lorem Filler");
    EXPECT_EQ(VersionString(Installer, L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(UninstallValue(L"UninstallString"), L"\"" + Uninstaller + L"\"");
    EXPECT_EQ(UninstallValue(L"QuietUninstallString"), L"\"" + Uninstaller + L"\" /S");
    EXPECT_EQ(UninstallValue(L"DisplayIcon"), InstalledProgram());
    EXPECT_EQ(UninstallValue(L"URLInfoAbout"), L"https://www.example.org/");
    // Numbers, not text: Add/Remove Programs offers no Modify or Repair, and shows the size.
    EXPECT_EQ(UninstallNumber(L"NoModify"), 1u);
    EXPECT_EQ(UninstallNumber(L"NoRepair"), 1u);
    const std::optional<DWORD> Size = UninstallNumber(L"EstimatedSize");
    ASSERT_TRUE(Size.has_value());
    // In KB: the program and its licence, a few megabytes at most.
    EXPECT_GT(*Size, 100u);
    EXPECT_LT(*Size, 50u * 1024);
    EXPECT_TRUE(Exists(InstallDir() + L"\\LICENSE.txt"));
    // Nothing where the other architecture's programs go.
    EXPECT_FALSE(KeyExists(UninstallKey, OtherRegistryView));
    EXPECT_FALSE(KeyExists(VendorKey, OtherRegistryView));
}

TEST_F(InstallerTest, InstalledProgramShowsItsWindowAndEndsOnExit) {
    ASSERT_TRUE(Exists(InstalledProgram()));
    PROCESS_INFORMATION Process{};
    const std::wstring Program = InstalledProgram();
    const std::string Path(Program.begin(), Program.end());
    ASSERT_EQ(StartProgram(Path, Process), 0u) << Path;
    const HWND Window = WaitForWindow(Process);
    EXPECT_NE(Window, nullptr) << "the window did not appear";
    if (Window) {
        EXPECT_EQ(ExitProgram(Window, Process), 0u);
    }
    CloseProgram(Process);
}

TEST_F(InstallerTest, UninstallsSilentlyAndLeavesNothingBehind) {
    ASSERT_TRUE(KeyExists(UninstallKey));
    EXPECT_EQ(Uninstall(), 0u);
    EXPECT_FALSE(Exists(InstallDir()));
    EXPECT_FALSE(Exists(StartMenuFolder()));
    EXPECT_FALSE(KeyExists(UninstallKey));
    EXPECT_FALSE(KeyExists(VendorKey));
}

} // namespace
