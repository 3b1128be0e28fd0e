/*
 * Checks the version data, icon and manifest that are linked into the running test executable, and
 * what the manifest does to the process. The version tests load the executable's version block
 * from disk once per test and then look values up inside that buffer. The icon tests find
 * resources in the loaded module, turn them into icons and measure the pixels. The manifest tests
 * match the XML text, then ask the system which common controls and DPI awareness the process
 * really got.
 */
#include "Win32Resources.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// The handle of the executable itself; the call adds no reference, so nobody has to free it.
HMODULE Self() {
    return GetModuleHandleW(nullptr);
}

// The version information of this test's own file, read as Explorer reads it.
class VersionInfoTest : public testing::Test {
protected:
    // A file without version information gives size 0. The fatal assertions stop the test body
    // from running, so Query never works on an empty buffer.
    void SetUp() override {
        char Path[MAX_PATH];
        GetModuleFileNameA(nullptr, Path, MAX_PATH);
        DWORD Unused = 0;
        FInfo.resize(GetFileVersionInfoSizeA(Path, &Unused));
        ASSERT_FALSE(FInfo.empty()) << "no version resource";
        ASSERT_TRUE(GetFileVersionInfoA(Path, 0, DWORD(FInfo.size()), FInfo.data()));
    }

    // Returns a pointer into FInfo, not a copy, so it holds only while FInfo is neither resized
    // nor destroyed. A missing value, or one shorter than T, gives null.
    template <class T> const T* Query(const std::string& Path) {
        void* Value = nullptr;
        UINT Size = 0;
        return VerQueryValueA(FInfo.data(), Path.c_str(), &Value, &Size) && Size >= sizeof(T)
                   ? static_cast<const T*>(Value)
                   : nullptr;
    }

    // A string of the first translation the file lists, as Explorer shows it.
    std::string String(const char* Name) {
        // One entry of the translation table, two 16-bit words. Query has checked that at least
        // one whole entry is there, and only the first is used.
        struct TTranslation {
            WORD Language, CodePage;
        };
        const auto* Translation = Query<TTranslation>("\\VarFileInfo\\Translation");
        if (!Translation)
            return "(no translation)";
        char Path[64];
        std::snprintf(Path, sizeof Path, "\\StringFileInfo\\%04x%04x\\%s", Translation->Language,
                      Translation->CodePage, Name);
        const auto* Value = Query<char>(Path);
        return Value ? Value : "(none)";
    }

    std::vector<char> FInfo;
};

std::string Dotted(DWORD High, DWORD Low) {
    return std::to_string(HIWORD(High)) + "." + std::to_string(LOWORD(High)) + "." +
           std::to_string(HIWORD(Low)) + "." + std::to_string(LOWORD(Low));
}

TEST_F(VersionInfoTest, FixedFileInfoSaysVersion1000) {
    const auto* Fixed = Query<VS_FIXEDFILEINFO>("\\");
    ASSERT_NE(Fixed, nullptr);
    EXPECT_EQ(Fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(Dotted(Fixed->dwFileVersionMS, Fixed->dwFileVersionLS), "1.0.0.0");
    EXPECT_EQ(Dotted(Fixed->dwProductVersionMS, Fixed->dwProductVersionLS), "1.0.0.0");
    EXPECT_EQ(Fixed->dwFileType, DWORD(VFT_APP));
}

TEST_F(VersionInfoTest, StringsNameTheProgramItsVersionAndHomePage) {
    const struct {
        const char* Name;
        const char* Value;
    } Cases[] = {
        {"FileVersion", "1.0.0.0"},
        {"ProductVersion", "1.0.0.0"},
        {"ProductName", "Lorem Filler"},
        {"FileDescription", "Lorem Filler"},
        {"Comments", "https://www.example.org/"},
        {"CompanyName", "Lorem Filler developers"},
        {"LegalCopyright", "Copyright (c) 2008 the Lorem Filler developers (MIT licence)"},
        {"OriginalFilename", "win32_resources_test.exe"},
    };
    // EXPECT rather than ASSERT, so one wrong string does not hide the ones after it.
    for (const auto& Case : Cases)
        EXPECT_EQ(String(Case.Name), Case.Value) << Case.Name;
}

// The size of an icon's image, and the share of its pixels that are not transparent.
struct TIconImage {
    int Width = 0, Height = 0;
    double Opaque = 0;
};

// Takes ownership of Icon and destroys it once measured, so callers must pass one that is not
// shared. A null icon gives a size of 0 by 0, which fails the callers' checks.
TIconImage Image(HICON Icon) {
    TIconImage Result;
    ICONINFO Info{};
    if (!Icon || !GetIconInfo(Icon, &Info))
        return Result;
    BITMAP Bitmap{};
    GetObjectW(Info.hbmColor, sizeof Bitmap, &Bitmap);
    Result.Width = Bitmap.bmWidth;
    Result.Height = Bitmap.bmHeight;
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof Format.bmiHeader;
    Format.bmiHeader.biWidth = Bitmap.bmWidth;
    Format.bmiHeader.biHeight = -Bitmap.bmHeight; // top-down
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 32;
    Format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height entries hold the whole
    // image: 256 for 16 by 16.
    std::vector<RGBQUAD> Pixels(std::size_t(Bitmap.bmWidth) * Bitmap.bmHeight);
    HDC Screen = GetDC(nullptr);
    if (GetDIBits(Screen, Info.hbmColor, 0, Bitmap.bmHeight, Pixels.data(), &Format,
                  DIB_RGB_COLORS)) {
        std::size_t Count = 0;
        // The fourth byte carries alpha here. Any value above 0 counts, so half-transparent edge
        // pixels are included.
        for (const RGBQUAD& Pixel : Pixels)
            Count += Pixel.rgbReserved > 0;
        Result.Opaque = double(Count) / double(Pixels.size());
    }
    ReleaseDC(nullptr, Screen);
    // GetIconInfo made these two bitmaps for the caller, and destroying the icon does not free
    // them.
    DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
    DestroyIcon(Icon);
    return Result;
}

// The bytes belong to the loaded module and stay valid as long as it does; there is nothing to
// release.
const BYTE* ResourceBytes(HRSRC Resource) {
    return Resource ? static_cast<const BYTE*>(LockResource(LoadResource(Self(), Resource)))
                    : nullptr;
}

class IconTest : public testing::TestWithParam<int> {};

TEST_P(IconTest, HasAnImageDrawnForThisSize) {
    const int Size = GetParam();
    const BYTE* Group =
        ResourceBytes(FindResourceW(Self(), MAKEINTRESOURCEW(IDI_LOREM), RT_GROUP_ICON));
    ASSERT_NE(Group, nullptr) << "no icon";
    // The image Windows picks for this size, in its own size: one of exactly this size, not
    // a neighbour that would be scaled.
    const int Id =
        LookupIconIdFromDirectoryEx(const_cast<BYTE*>(Group), TRUE, Size, Size, LR_DEFAULTCOLOR);
    const HRSRC Resource = FindResourceW(Self(), MAKEINTRESOURCEW(Id), RT_ICON);
    ASSERT_NE(Resource, nullptr);
    // Width and height 0 without LR_DEFAULTSIZE keep the resource's own size, so a neighbouring
    // image shows up as a wrong width instead of being scaled to fit.
    const TIconImage Picked = Image(CreateIconFromResourceEx(
        const_cast<BYTE*>(ResourceBytes(Resource)), SizeofResource(Self(), Resource), TRUE,
        0x00030000, 0, 0, LR_DEFAULTCOLOR));
    EXPECT_EQ(Picked.Width, Size);
    EXPECT_EQ(Picked.Height, Size);
    // A page on a transparent ground.
    EXPECT_GT(Picked.Opaque, 0.3);
    // For 16 by 16 the two bounds allow 77 to 230 visible pixels out of 256.
    EXPECT_LT(Picked.Opaque, 0.9);

    // LoadImageW scales when it has to, so this shows only that ordinary loading works; the check
    // above proves the exact size. Without LR_SHARED the icon is ours to destroy, as Image does.
    const TIconImage Loaded = Image(static_cast<HICON>(
        LoadImageW(Self(), MAKEINTRESOURCEW(IDI_LOREM), IMAGE_ICON, Size, Size, LR_DEFAULTCOLOR)));
    EXPECT_EQ(Loaded.Width, Size);
    EXPECT_EQ(Loaded.Height, Size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, testing::Values(16, 32, 48, 256));

std::string Manifest() {
    // The resource has no terminating zero to rely on, so its length comes from SizeofResource. No
    // manifest gives an empty string.
    const HRSRC Resource = FindResourceW(Self(), CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    const auto* Bytes = reinterpret_cast<const char*>(ResourceBytes(Resource));
    return Bytes ? std::string(Bytes, SizeofResource(Self(), Resource)) : std::string();
}

// The architecture as the manifest and the side-by-side assemblies name it.
#ifdef _WIN64
const wchar_t* const ProgramArchitecture = L"amd64";
#else
const wchar_t* const ProgramArchitecture = L"x86";
#endif

// [^>]* keeps the match inside one tag, so the architecture found belongs to this identity,
// wherever the attribute stands in it. The match points into Text, which must outlive it.
TEST(ManifestTest, NamesTheProgramsArchitecture) {
    const std::string Text = Manifest();
    std::smatch Identity;
    ASSERT_TRUE(std::regex_search(
        Text, Identity,
        std::regex(R"(<assemblyIdentity\b[^>]*\bname="org\.example\.LoremFiller"[^>]*>)")));
    const std::wstring Wide(ProgramArchitecture);
    EXPECT_NE(Identity.str().find("processorArchitecture=\"" +
                                  std::string(Wide.begin(), Wide.end()) + "\""),
              std::string::npos)
        << Identity.str();
}

TEST(ManifestTest, DependsOnCommonControls6) {
    const std::string Text = Manifest();
    ASSERT_FALSE(Text.empty()) << "no manifest";
    std::smatch Identity;
    // The version is searched for within the matched tag only, so another assembly's version
    // cannot satisfy the test.
    ASSERT_TRUE(std::regex_search(
        Text, Identity,
        std::regex(
            R"(<assemblyIdentity\b[^>]*\bname="Microsoft\.Windows\.Common-Controls"[^>]*>)")));
    EXPECT_TRUE(std::regex_search(Identity.str(), std::regex(R"(\bversion="6\.0\.0\.0")")))
        << Identity.str();
}

// What the manifest does to the running program. (Wine's comctl32 says version 5 in either
// assembly, so the assembly it was loaded from tells.)
TEST(ManifestTest, ProgramGetsCommonControls6) {
    // Loading by bare name lets the process's manifest decide which assembly supplies the DLL.
    HMODULE ComCtl = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(ComCtl, nullptr);
    std::wstring Path(MAX_PATH, L'\0');
    Path.resize(GetModuleFileNameW(ComCtl, Path.data(), DWORD(Path.size())));
    // The case of the path may vary, while the text searched for is all lower case.
    CharLowerW(Path.data());
    EXPECT_NE(Path.find(L"\\winsxs\\" + std::wstring(ProgramArchitecture) +
                        L"_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::wstring::npos)
        << std::string(Path.begin(), Path.end());
}

// Per-monitor v2 is per-monitor awareness (Wine makes it per-monitor v1); the system-aware
// fallback is for Windows that does not know it.
TEST(ManifestTest, ProgramIsPerMonitorDpiAware) {
    // The thread has set no context of its own here, so this reports the process's default, which
    // comes from the manifest.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

} // namespace
