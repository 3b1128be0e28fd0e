#include "Win32Clipboard.h"

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// A text this large has its copy made in a block of address space of its own, which the
// system's heap keeps for no other use; a smaller one's copy comes from the heap.
constexpr std::size_t LargeText = std::size_t(1) << 20;
// Beyond the text, what the heap adds to a block of its own.
constexpr std::size_t BlockOverhead = std::size_t(1) << 16;

// What this program has on the clipboard and not yet rendered, and the window that owns it.
// Room is address space kept free for the copy of a large text, so that the copy can be had
// whenever a reader asks: in a 32-bit program the text alone may take most of it. Rendered is
// the length of a large text already copied onto the clipboard, whose copy the system may keep
// in this process.
struct TOffer {
    String Text;
    void* Room = nullptr;
    std::size_t Rendered = 0;
    HWND Owner = nullptr;
    HWND OwnWindow = nullptr;
};
TOffer Offer;

void* ReserveRoom(std::size_t Bytes) {
    return VirtualAlloc(nullptr, Bytes + BlockOverhead, MEM_RESERVE, PAGE_NOACCESS);
}

void ReleaseRoom(void*& Room) {
    if (Room)
        VirtualFree(Room, 0, MEM_RELEASE);
    Room = nullptr;
}

// The clipboard no longer holds the program's text: it and the room for its copy go.
void LetGoOfText() {
    Offer.Text = String();
    ReleaseRoom(Offer.Room);
    Offer.Rendered = 0;
}

[[noreturn]] void RaiseError(DWORD Error, const char* What) {
    throw std::system_error(int(Error), std::system_category(), What);
}

LRESULT CALLBACK OwnWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (HandleClipboardMessage(Window, Message, WParam))
        return 0;
    return DefWindowProcW(Window, Message, WParam, LParam);
}

HWND OwnWindow() {
    if (!Offer.OwnWindow) {
        static const ATOM Class = [] {
            WNDCLASSEXW Class{};
            Class.cbSize = sizeof Class;
            Class.lpfnWndProc = OwnWindowProc;
            Class.hInstance = GetModuleHandleW(nullptr);
            Class.lpszClassName = L"LoremFillerClipboardOwner";
            return RegisterClassExW(&Class);
        }();
        // A message-only window: never shown, never enumerated, yet it gets the clipboard's
        // messages.
        if (Class)
            Offer.OwnWindow =
                CreateWindowExW(0, MAKEINTATOM(Class), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (!Offer.OwnWindow)
            RaiseError(GetLastError(), "Cannot create the clipboard's window");
    }
    return Offer.OwnWindow;
}

// Another program may hold the clipboard open for a moment (clipboard managers open it on
// every change), so a few tries are made before giving up.
bool OpenClipboardFor(HWND Window) {
    for (int Try = 0; Try < 10; ++Try) {
        if (OpenClipboard(Window))
            return true;
        Sleep(10);
    }
    return false;
}

// Wine hands a clipboard block to its server in one write, which Linux cuts short above
// 0x7ffff000 bytes, and then ends the program. Windows has no such bound.
bool FitsTheClipboard(std::size_t Bytes) {
    static const bool UnderWine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    // Room for the request that carries the block.
    constexpr std::size_t WineLargest = 0x7ffff000 - 0x10000;
    return !UnderWine || Bytes <= WineLargest;
}

// Puts a copy of the held text, NUL-terminated, on the open clipboard; from then on the
// clipboard answers for it and the reference is let go. Without memory for the copy nothing
// is put, and the reader finds no text.
void RenderText() {
    const std::size_t Length = Offer.Text.Length();
    // The room kept for the copy is where it goes.
    ReleaseRoom(Offer.Room);
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, Length + 1);
    if (!Block)
        return;
    auto* Chars = static_cast<char*>(GlobalLock(Block));
    if (!Chars) {
        GlobalFree(Block);
        return;
    }
    std::memcpy(Chars, Offer.Text.Data(), Length);
    Chars[Length] = '\0';
    GlobalUnlock(Block);
    if (SetClipboardData(CF_TEXT, Block)) {
        Offer.Text = String();
        Offer.Rendered = Length >= LargeText ? Length : 0;
    } else
        GlobalFree(Block);
}

// Renders the held text while the clipboard is still ours, before the owner goes away.
void RenderAllFormats() {
    if (Offer.Text.IsEmpty() || !OpenClipboardFor(Offer.Owner))
        return;
    if (GetClipboardOwner() == Offer.Owner)
        RenderText();
    CloseClipboard();
}

[[noreturn]] void CloseAndRaiseError(const char* What) {
    const DWORD Error = GetLastError();
    CloseClipboard();
    RaiseError(Error, What);
}

} // namespace

void OfferClipboardText(const String& Text, HWND Owner) {
    if (Text.IsEmpty())
        return;
    // Refused before the clipboard is opened, which leaves it as it was.
    if (!FitsTheClipboard(Text.Length() + 1))
        throw std::runtime_error("The text is too large for the clipboard");
    // So is a large text without room for its copy beside it, once the program's own previous
    // text has gone.
    void* Room = nullptr;
    if (Text.Length() >= LargeText) {
        Room = ReserveRoom(Text.Length() + 1);
        if (!Room && LetGoOfLargeClipboardText())
            Room = ReserveRoom(Text.Length() + 1);
        if (!Room)
            throw std::runtime_error("The text is too large for the clipboard");
    }
    HWND Window = Owner ? Owner : OwnWindow();
    if (!OpenClipboardFor(Window)) {
        const DWORD Error = GetLastError();
        ReleaseRoom(Room);
        RaiseError(Error, "Cannot open clipboard");
    }
    // Emptying sends WM_DESTROYCLIPBOARD to the previous owner, this program's too, which
    // lets go of what it held. That text's memory goes back to the system only once the new
    // one is offered (at the end of this function): giving back a large text's pages takes a
    // while, and other programs hear of the new owner at CloseClipboard.
    const String Previous = Offer.Text;
    if (!EmptyClipboard()) {
        ReleaseRoom(Room);
        CloseAndRaiseError("Cannot empty the clipboard");
    }
    Offer.Owner = Window;
    Offer.Text = Text;
    Offer.Room = Room;
    // Offering a format without its data answers NULL either way; only the error tells.
    SetLastError(ERROR_SUCCESS);
    if (!SetClipboardData(CF_TEXT, nullptr) && GetLastError() != ERROR_SUCCESS) {
        LetGoOfText();
        CloseAndRaiseError("Cannot put text on the clipboard");
    }
    CloseClipboard();
}

bool LetGoOfLargeClipboardText() {
    if (Offer.Text.Length() < LargeText && Offer.Rendered == 0)
        return false;
    // Emptying it tells the owner, which lets go of the text (WM_DESTROYCLIPBOARD), and frees the
    // system's copy. Held open by another program, the clipboard keeps offering it.
    if (GetClipboardOwner() != Offer.Owner || !OpenClipboardFor(Offer.Owner))
        return false;
    const bool Emptied = EmptyClipboard();
    CloseClipboard();
    if (Emptied)
        LetGoOfText();
    return Emptied;
}

void KeepClipboardAfterExit() {
    RenderAllFormats();
    LetGoOfText();
    if (Offer.OwnWindow) {
        DestroyWindow(Offer.OwnWindow);
        if (Offer.Owner == Offer.OwnWindow)
            Offer.Owner = nullptr;
        Offer.OwnWindow = nullptr;
    }
}

bool HandleClipboardMessage(HWND Window, UINT Message, WPARAM WParam) {
    if (Window != Offer.Owner)
        return false;
    switch (Message) {
    case WM_RENDERFORMAT:
        // The clipboard is open already, by the program that asks.
        if (WParam == CF_TEXT && !Offer.Text.IsEmpty())
            RenderText();
        return true;
    case WM_RENDERALLFORMATS:
        RenderAllFormats();
        return true;
    case WM_DESTROYCLIPBOARD:
        LetGoOfText();
        return true;
    default:
        return false;
    }
}
