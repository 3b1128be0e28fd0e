#include "Win32MemoWindow.h"

#include "Win32MemoPainter.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr UINT_PTR DragTimerId = 1;
constexpr UINT DragInterval = 50; // ms between lines while a drag is held outside
constexpr UINT CmdCopy = 1;
constexpr UINT CmdSelectAll = 2;

bool KeyHeld(int Key) {
    return GetKeyState(Key) < 0;
}

TMemoPoint PointOf(LPARAM LParam) {
    return {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
}

TMemoKey KeyOf(WPARAM Key, const TMemoModifiers& Mods) {
    static constexpr std::pair<WPARAM, TMemoKey> Keys[] = {
        {VK_LEFT, TMemoKey::Left},    {VK_RIGHT, TMemoKey::Right},   {VK_UP, TMemoKey::Up},
        {VK_DOWN, TMemoKey::Down},    {VK_HOME, TMemoKey::Home},     {VK_END, TMemoKey::End},
        {VK_PRIOR, TMemoKey::PageUp}, {VK_NEXT, TMemoKey::PageDown}, {VK_INSERT, TMemoKey::Insert}};
    for (const auto& [Code, Memo] : Keys)
        if (Key == Code)
            return Memo;
    const bool Ctrl = Mods.Ctrl && !Mods.Shift;
    if (Ctrl && Key == 'A')
        return TMemoKey::SelectAll;
    if (Ctrl && Key == 'C')
        return TMemoKey::Copy;
    return TMemoKey::Other;
}

// The host's bar counts its range without the page, Windows with it. Wine works out the
// range's length in int, so the range stays below INT_MAX. Drawing a bar takes milliseconds
// under Wine, so only a change is set, and the bar is drawn with the next painting rather
// than at once: a command that sets it more than once (Generate empties the display before it
// shows the new text) draws it once.
void Apply(HWND Window, int Bar, const TMemoScrollBar& State, bool SetPos) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL | (SetPos ? SIF_POS : 0);
    const long long Max = std::min<long long>(0LL + State.Max + State.Page - 1, INT_MAX - 1);
    Info.nMax = int(Max);
    Info.nPage = UINT(Max - State.Max + 1);
    Info.nPos = State.Value;
    SCROLLINFO Now{};
    Now.cbSize = sizeof Now;
    Now.fMask = SIF_ALL;
    if (GetScrollInfo(Window, Bar, &Now) && Now.nMin == 0 && Now.nMax == Info.nMax &&
        Now.nPage == Info.nPage && (!SetPos || Now.nPos == Info.nPos))
        return;
    // Wine draws a bar that is switched on or off at once, whatever it is told, unless the
    // window is not drawn for the moment.
    const bool Drawn = IsWindowVisible(Window);
    if (Drawn)
        SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
    SetScrollInfo(Window, Bar, &Info, FALSE);
    if (Drawn)
        SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
}

RECT ToRect(const TMemoRect& Rect) {
    return {Rect.Left, Rect.Top, Rect.Left + Rect.Width, Rect.Top + Rect.Height};
}

} // namespace

// The window

ATOM TWin32MemoWindow::WindowClass() {
    static const ATOM Atom = [] {
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.style = CS_DBLCLKS;
        Class.lpfnWndProc = WindowProc;
        Class.cbWndExtra = sizeof(LONG_PTR);
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        Class.lpszClassName = L"LoremFillerMemo";
        return RegisterClassExW(&Class);
    }();
    return Atom;
}

TWin32MemoWindow::TWin32MemoWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Bounds) {
    if (Parent)
        Style |= WS_CHILD;
    if (WindowClass())
        CreateWindowExW(ExStyle, MAKEINTATOM(WindowClass()), L"", Style, Bounds.left, Bounds.top,
                        Bounds.right - Bounds.left, Bounds.bottom - Bounds.top, Parent, nullptr,
                        GetModuleHandleW(nullptr), this);
    if (!FHandle)
        throw std::system_error(int(GetLastError()), std::system_category(),
                                "Cannot create the memo window");
    FHost.FontChanged();
}

TWin32MemoWindow::~TWin32MemoWindow() {
    if (FHandle)
        DestroyWindow(FHandle);
}

TWin32MemoWindow* TWin32MemoWindow::FromHandle(HWND Window) {
    DWORD Process = 0;
    if (!Window || GetClassLongPtrW(Window, GCW_ATOM) != WindowClass() ||
        !GetWindowThreadProcessId(Window, &Process) || Process != GetCurrentProcessId())
        return nullptr;
    return reinterpret_cast<TWin32MemoWindow*>(GetWindowLongPtrW(Window, 0));
}

LRESULT CALLBACK TWin32MemoWindow::WindowProc(HWND Window, UINT Message, WPARAM WParam,
                                              LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        auto* Self = static_cast<TWin32MemoWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(LParam)->lpCreateParams);
        Self->FHandle = Window;
        SetWindowLongPtrW(Window, 0, reinterpret_cast<LONG_PTR>(Self));
    }
    auto* Self = reinterpret_cast<TWin32MemoWindow*>(GetWindowLongPtrW(Window, 0));
    if (!Self)
        return DefWindowProcW(Window, Message, WParam, LParam);
    // No exception may travel through the system's dispatch: a command that fails (the
    // clipboard held by another program, say) ends with the error sound.
    try {
        return Self->OnMessage(Message, WParam, LParam);
    } catch (...) {
        MessageBeep(MB_ICONHAND);
        return 0;
    }
}

LRESULT TWin32MemoWindow::OnMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_NCDESTROY: {
        HWND Window = std::exchange(FHandle, nullptr);
        SetWindowLongPtrW(Window, 0, 0);
        return DefWindowProcW(Window, Message, WParam, LParam);
    }
    case WM_SIZE:
        FHost.Resized();
        return 0;
    case WM_SHOWWINDOW:
        if (WParam)
            FHost.LayOut();
        break;
    case WM_ERASEBKGND:
        return 1; // painting fills the background
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT: {
        RECT Client;
        GetClientRect(FHandle, &Client);
        Paint(reinterpret_cast<HDC>(WParam), Client);
        return 0;
    }
    case WM_ENABLE:
        if (!WParam)
            EndDrag();
        InvalidateRect(FHandle, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(WParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_GETTEXTLENGTH:
        return LRESULT(FHost.Text().Length());
    case WM_GETTEXT:
        return OnGetText(WParam, reinterpret_cast<wchar_t*>(LParam));
    case WM_SETTEXT:
        return FALSE; // the text comes from SetText only
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        CreateOwnCaret();
        return 0;
    case WM_KILLFOCUS:
        if (FHasCaret)
            DestroyCaret();
        FHasCaret = FCaretShown = false;
        return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(WParam))
            return 0;
        break;
    case WM_CHAR:
        return 0; // nothing is typed into the memo
    case WM_VSCROLL:
        OnVScroll(LOWORD(WParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(LOWORD(WParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (GET_KEYSTATE_WPARAM(WParam) & MK_CONTROL)
            break; // zooming is not the memo's: DefWindowProc hands it to the parent
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(WParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(PointOf(LParam), WParam & MK_SHIFT);
        return 0;
    case WM_MOUSEMOVE:
        if (FHost.Dragging() && (WParam & MK_LBUTTON))
            FHost.DragTo(PointOf(LParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(PointOf(LParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        FHost.DoubleClick(PointOf(LParam));
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        EndDrag();
        break;
    case WM_TIMER:
        if (WParam != DragTimerId)
            break;
        FHost.DragTick();
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(WParam) != FHandle)
            break;
        OnContextMenu(LParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
}

// Font, colour and text

void TWin32MemoWindow::SetFont(HFONT Font) {
    FFont = Font;
    FHost.FontChanged();
    if (FHasCaret) { // a caret of the new line height
        DestroyCaret();
        CreateOwnCaret();
    }
}

void TWin32MemoWindow::SetColor(COLORREF Color) {
    FOwnColor = true;
    FColor = Color;
    InvalidateRect(FHandle, nullptr, FALSE);
}

void TWin32MemoWindow::SetSystemColor(int Index) {
    FOwnColor = false;
    FSystemColor = Index;
    InvalidateRect(FHandle, nullptr, FALSE);
}

void TWin32MemoWindow::UserCopy() const {
    if (CopyRequested)
        CopyRequested();
}

// A memo's text is read one character per byte; a buffer too short takes what fits.
LRESULT TWin32MemoWindow::OnGetText(std::size_t Room, wchar_t* Buffer) const {
    if (Room == 0 || !Buffer)
        return 0;
    const std::string_view Part = FHost.Text().View().substr(0, Room - 1);
    const wchar_t* Table = MemoChars().Text;
    for (std::size_t I = 0; I < Part.size(); ++I)
        Buffer[I] = Table[static_cast<unsigned char>(Part[I])];
    Buffer[Part.size()] = L'\0';
    return LRESULT(Part.size());
}

// The host's site

TMemoPoint TWin32MemoWindow::ViewSize() const {
    RECT Client{};
    GetClientRect(FHandle, &Client);
    return {Client.right, Client.bottom};
}

HFONT TWin32MemoWindow::CurrentFont() const {
    return FFont ? FFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The line height and each byte's advance in whole pixels, as the text is drawn with them, so
// that a line is exactly as wide as the host counts. One call measures all the characters:
// under Wine each call costs.
void TWin32MemoWindow::Measure(TMemoLines& Target) {
    HDC Dc = GetDC(FHandle);
    HGDIOBJ Old = SelectObject(Dc, CurrentFont());
    TEXTMETRICW Metrics{};
    GetTextMetricsW(Dc, &Metrics);
    INT Ends[256] = {};
    SIZE Extent{};
    GetTextExtentExPointW(Dc, MemoChars().Shown, 256, 0, nullptr, Ends, &Extent);
    SelectObject(Dc, Old);
    ReleaseDC(FHandle, Dc);
    std::array<double, 256> Advances;
    for (int Byte = 0; Byte < 256; ++Byte)
        Advances[std::size_t(Byte)] = Ends[Byte] - (Byte > 0 ? Ends[Byte - 1] : 0);
    Target.SetMetrics(Advances, int(Metrics.tmHeight));
}

void TWin32MemoWindow::SyncScrollBars() {
    const LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    // While the thumb is dragged, the bar shows where the mouse holds it.
    if (Style & WS_VSCROLL)
        Apply(FHandle, SB_VERT, FHost.VerticalBar(), !FTracking);
    if (Style & WS_HSCROLL)
        Apply(FHandle, SB_HORZ, FHost.HorizontalBar(), true);
}

// The system's caret blinks by itself and tells assistive tools where it went.
void TWin32MemoWindow::CaretOrSelectionChanged(unsigned) {
    UpdateCaret();
}

void TWin32MemoWindow::SetDragTimer(bool On) {
    if (On)
        SetTimer(FHandle, DragTimerId, DragInterval, nullptr);
    else
        KillTimer(FHandle, DragTimerId);
}

// The caret is the system's, one per thread, so the memo has it only while it has the focus;
// it blinks by itself, read-only or not, and assistive tools follow it.
void TWin32MemoWindow::CreateOwnCaret() {
    if (!IsWindowEnabled(FHandle))
        return;
    DWORD Width = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &Width, 0);
    FHasCaret = CreateCaret(FHandle, nullptr, int(std::max<DWORD>(1, Width)), FHost.LineHeight());
    FCaretShown = false;
    UpdateCaret();
}

void TWin32MemoWindow::UpdateCaret() {
    if (!FHasCaret)
        return;
    const RECT Caret = ToRect(FHost.CaretRect());
    if (!IsRectEmpty(&Caret))
        SetCaretPos(Caret.left, Caret.top);
    const bool Show = !IsRectEmpty(&Caret);
    if (Show != FCaretShown) {
        FCaretShown = Show;
        Show ? ShowCaret(FHandle) : HideCaret(FHandle);
    }
}

COLORREF TWin32MemoWindow::Background() const {
    return FOwnColor ? FColor : GetSysColor(FSystemColor);
}

// Painting

void TWin32MemoWindow::Paint(HDC Dc, const RECT& Area) {
    FHost.LayOut();
    HGDIOBJ OldFont = SelectObject(Dc, CurrentFont());
    SetBkMode(Dc, TRANSPARENT);
    SetTextAlign(Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    const COLORREF Ink = GetSysColor(IsWindowEnabled(FHandle) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    TGdiMemoPainter Painter(Dc, Background(), Ink, FHost);
    FHost.Paint(Painter, {Area.left, Area.top, Area.right - Area.left, Area.bottom - Area.top},
                false);
    SelectObject(Dc, OldFont);
}

// Drawn off screen first, so that scrolling never shows a half-drawn view.
void TWin32MemoWindow::OnPaint() {
    PAINTSTRUCT Ps;
    HDC Dc = BeginPaint(FHandle, &Ps);
    const RECT& Area = Ps.rcPaint;
    const int Width = Area.right - Area.left;
    const int Height = Area.bottom - Area.top;
    HDC Buffer = Width > 0 && Height > 0 ? CreateCompatibleDC(Dc) : nullptr;
    HBITMAP Bitmap = Buffer ? CreateCompatibleBitmap(Dc, Width, Height) : nullptr;
    if (Bitmap) {
        HGDIOBJ Old = SelectObject(Buffer, Bitmap);
        SetViewportOrgEx(Buffer, -Area.left, -Area.top, nullptr);
        Paint(Buffer, Area);
        SetViewportOrgEx(Buffer, 0, 0, nullptr);
        BitBlt(Dc, Area.left, Area.top, Width, Height, Buffer, 0, 0, SRCCOPY);
        SelectObject(Buffer, Old);
        DeleteObject(Bitmap);
    } else if (Width > 0 && Height > 0) {
        Paint(Dc, Area);
    }
    if (Buffer)
        DeleteDC(Buffer);
    EndPaint(FHandle, &Ps);
}

// Keys, scroll bars and the mouse

bool TWin32MemoWindow::OnKeyDown(WPARAM Key) {
    const TMemoModifiers Mods{KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL),
                              KeyHeld(VK_MENU) || KeyHeld(VK_LWIN) || KeyHeld(VK_RWIN)};
    const TMemoKeyResult Result = FHost.KeyDown(KeyOf(Key, Mods), Mods);
    if (Result == TMemoKeyResult::Copy)
        UserCopy();
    return Result != TMemoKeyResult::Ignored;
}

namespace {

// A bar's action, with the thumb's 32-bit place: the message itself has only 16 bits of it.
bool ScrollOf(HWND Window, int Bar, int Action, TMemoScroll& Scroll, int& Value) {
    static constexpr std::pair<int, TMemoScroll> Actions[] = {
        {SB_LINEUP, TMemoScroll::LineUp}, {SB_LINEDOWN, TMemoScroll::LineDown},
        {SB_PAGEUP, TMemoScroll::PageUp}, {SB_PAGEDOWN, TMemoScroll::PageDown},
        {SB_TOP, TMemoScroll::Top},       {SB_BOTTOM, TMemoScroll::Bottom}};
    for (const auto& [Code, Memo] : Actions)
        if (Action == Code) {
            Scroll = Memo;
            return true;
        }
    if (Action != SB_THUMBTRACK && Action != SB_THUMBPOSITION)
        return false;
    SCROLLINFO Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = SIF_TRACKPOS;
    GetScrollInfo(Window, Bar, &Info);
    Scroll = TMemoScroll::Thumb;
    Value = Info.nTrackPos;
    return true;
}

} // namespace

void TWin32MemoWindow::OnVScroll(int Action) {
    TMemoScroll Scroll;
    int Value = 0;
    if (Action == SB_THUMBTRACK || Action == SB_THUMBPOSITION)
        FTracking = Action == SB_THUMBTRACK;
    if (ScrollOf(FHandle, SB_VERT, Action, Scroll, Value)) {
        FHost.Scroll(Scroll, Value);
    } else if (Action == SB_ENDSCROLL) {
        FTracking = false; // the thumb settles where the view went
        FHost.Changed();
    }
}

void TWin32MemoWindow::OnHScroll(int Action) {
    TMemoScroll Scroll;
    int Value = 0;
    if (ScrollOf(FHandle, SB_HORZ, Action, Scroll, Value))
        FHost.ScrollSideways(Scroll, Value);
}

// Delta is in WHEEL_DELTA units a notch; the host keeps what is short of a line for the next turn.
void TWin32MemoWindow::OnMouseWheel(int Delta) {
    FHost.LayOut();
    UINT Lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    if (Lines == WHEEL_PAGESCROLL)
        Lines = UINT(FHost.VisibleLineCount());
    FHost.Wheel(Delta * int(Lines));
}

void TWin32MemoWindow::OnButtonDown(TMemoPoint Point, bool Shift) {
    if (GetFocus() != FHandle)
        SetFocus(FHandle);
    FHost.Press(Point, Shift);
    SetCapture(FHandle);
}

void TWin32MemoWindow::OnButtonUp(TMemoPoint Point) {
    if (!FHost.Dragging())
        return;
    const bool Inside = FHost.Release(Point);
    if (GetCapture() == FHandle)
        ReleaseCapture();
    if (Inside && Clicked)
        Clicked();
}

void TWin32MemoWindow::EndDrag() {
    FHost.EndDrag();
    if (GetCapture() == FHandle)
        ReleaseCapture();
}

void TWin32MemoWindow::OnContextMenu(LPARAM ScreenPos) {
    POINT At{GET_X_LPARAM(ScreenPos), GET_Y_LPARAM(ScreenPos)};
    if (At.x == -1 && At.y == -1) { // from the keyboard: below the caret, or at the corner
        const RECT Caret = ToRect(FHost.OffsetRect(FHost.CaretPos()));
        At = IsRectEmpty(&Caret) ? POINT{0, 0} : POINT{Caret.left, Caret.bottom};
        ClientToScreen(FHandle, &At);
    }
    HMENU Menu = CreatePopupMenu();
    if (!Menu)
        return;
    const TMemoMenu State = FHost.MenuState();
    AppendMenuW(Menu, MF_STRING | (State.Copy ? 0 : MF_GRAYED), CmdCopy, L"&Copy\tCtrl+C");
    AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(Menu, MF_STRING | (State.SelectAll ? 0 : MF_GRAYED), CmdSelectAll,
                L"Select &All\tCtrl+A");
    const UINT Command = UINT(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                             At.x, At.y, 0, FHandle, nullptr));
    DestroyMenu(Menu);
    if (Command == CmdCopy)
        UserCopy();
    else if (Command == CmdSelectAll)
        FHost.SelectAll();
}
