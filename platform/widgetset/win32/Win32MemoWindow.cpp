#include "Win32MemoWindow.h"

#include "Win32Clipboard.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace {

// Each byte's character in the ANSI code page, as other programs read the text from the
// clipboard; and as it is shown, with line breaks and other control characters as spaces.
struct TCharTable {
    wchar_t Text[256];
    wchar_t Shown[256];
};

const TCharTable& Chars() {
    static const TCharTable Table = [] {
        TCharTable Result;
        for (int Byte = 0; Byte < 256; ++Byte) {
            const char C = char(Byte);
            wchar_t W = L'?';
            MultiByteToWideChar(CP_ACP, 0, &C, 1, &W, 1);
            Result.Text[Byte] = W;
            Result.Shown[Byte] = W < 0x20 || (W >= 0x7f && W < 0xa0) ? L' ' : W;
        }
        return Result;
    }();
    return Table;
}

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

// The model's bar counts its range without the page, Windows with it. Wine works out the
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

void Fill(HDC Dc, int Left, int Top, int Width, int Height, int SystemColor) {
    const RECT Rect{Left, Top, Left + Width, Top + Height};
    FillRect(Dc, &Rect, GetSysColorBrush(SystemColor));
}

} // namespace

// --- The window ------------------------------------------------------------------------------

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
    UpdateMetrics();
    Invalidated();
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
        FModel.SetViewSize(LOWORD(LParam), HIWORD(LParam));
        if (FModel.LayoutPending())
            Invalidated();
        else
            Changed();
        return 0;
    case WM_SHOWWINDOW:
        if (WParam)
            LayOut();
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
        return LRESULT(FText.Length());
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
        if (FDragging && (WParam & MK_LBUTTON))
            DragTo(PointOf(LParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(PointOf(LParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        FDragging = false;
        LayOut();
        FModel.DoubleClickAt(PointOf(LParam));
        Changed();
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        EndDrag();
        break;
    case WM_TIMER:
        if (WParam != DragTimerId)
            break;
        FModel.DragScroll(FDragPos);
        Changed();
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

// --- Text and selection ----------------------------------------------------------------------

void TWin32MemoWindow::SetText(const String& Text) {
    FText = Text;
    FModel.SetText(FText.View());
    Invalidated();
}

void TWin32MemoWindow::SetWordWrap(bool Value) {
    FModel.SetWordWrap(Value);
    Invalidated();
}

void TWin32MemoWindow::SetFont(HFONT Font) {
    FFont = Font;
    UpdateMetrics();
    if (FHasCaret) { // a caret of the new line height
        DestroyCaret();
        CreateOwnCaret();
    }
    Invalidated();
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

void TWin32MemoWindow::SelectAll() {
    FModel.SelectAll();
    Changed();
}

void TWin32MemoWindow::Select(TMemoPos Start, TMemoPos Length) {
    FModel.Select(Start, Length);
    Changed();
}

String TWin32MemoWindow::SelText() const {
    const auto Length = std::size_t(SelLength());
    if (Length == 0)
        return String();
    if (Length == FText.Length())
        return FText;
    // The part's characters stay where they are, kept alive with the text's.
    return String::Adopt(String::Storage(FText.Chars(), FText.Chars().get() + SelStart()), Length);
}

void TWin32MemoWindow::CopyToClipboard() const {
    if (SelLength() > 0)
        OfferClipboardText(SelText());
}

void TWin32MemoWindow::UserCopy() const {
    if (CopyRequested)
        CopyRequested();
    else
        CopyToClipboard();
}

// A memo's text is read one character per byte; a buffer too short takes what fits.
LRESULT TWin32MemoWindow::OnGetText(std::size_t Room, wchar_t* Buffer) const {
    if (Room == 0 || !Buffer)
        return 0;
    const std::size_t Count = std::min(Room - 1, FText.Length());
    const wchar_t* Table = Chars().Text;
    const auto* Bytes = reinterpret_cast<const unsigned char*>(FText.Data());
    for (std::size_t I = 0; I < Count; ++I)
        Buffer[I] = Table[Bytes[I]];
    Buffer[Count] = L'\0';
    return LRESULT(Count);
}

// --- What is on screen -----------------------------------------------------------------------

// A hidden memo lays nothing out until it is shown or moved (a work buffer may be given many
// texts); asked about its lines before that, it answers from a laid-out copy.
template <class F> auto TWin32MemoWindow::Ask(F Question) const {
    if (!FModel.LayoutPending())
        return Question(FModel);
    TMemoModel Copy = FModel;
    Copy.EnsureLayout();
    return Question(std::as_const(Copy));
}

std::vector<TMemoPos> TWin32MemoWindow::VisibleLineStarts() const {
    return Ask([](const TMemoModel& M) { return M.VisibleLineStarts(); });
}

TMemoPos TWin32MemoWindow::TopOffset() const {
    return Ask([](const TMemoModel& M) { return M.TopOffset(); });
}

TMemoPos TWin32MemoWindow::VisibleEnd() const {
    return Ask([](const TMemoModel& M) { return M.VisibleEnd(); });
}

RECT TWin32MemoWindow::OffsetRect(TMemoPos Offset) const {
    return ToRect(Ask([Offset](const TMemoModel& M) { return M.OffsetRect(Offset); }));
}

// --- Keeping the window in step with the model ------------------------------------------------

void TWin32MemoWindow::LayOut() {
    if (!FModel.LayoutPending())
        return;
    FModel.EnsureLayout();
    SyncScrollBars();
    UpdateCaret();
}

// After a change of text, wrap, font or size. A hidden memo (a work buffer) does no layout at
// all until it is shown or asked.
void TWin32MemoWindow::Invalidated() {
    if (IsWindowVisible(FHandle))
        LayOut();
    InvalidateRect(FHandle, nullptr, FALSE);
}

// After a command: the scroll bars and the caret follow the view.
void TWin32MemoWindow::Changed() {
    if (!FModel.LayoutPending())
        SyncScrollBars();
    FModel.TakeChanges(); // the system's caret blinks by itself and tells assistive tools
    UpdateCaret();
    InvalidateRect(FHandle, nullptr, FALSE);
}

HFONT TWin32MemoWindow::CurrentFont() const {
    return FFont ? FFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

// The line height and each byte's advance in a font, measured once per font for the whole
// program: under Wine each measuring takes a device context of the window and a call per run of
// characters.
struct TFontMetrics {
    int Height = 0;
    int Advances[256] = {};
};

const TFontMetrics& MetricsOf(HFONT Font, HWND Window) {
    // Fonts are told apart by what they are made of, as a handle may be given to another font
    // once its own is deleted.
    LOGFONTW Description{};
    GetObjectW(Font, sizeof Description, &Description);
    static std::map<std::wstring, TFontMetrics> Known;
    std::wstring Key(reinterpret_cast<const wchar_t*>(&Description),
                     sizeof Description / sizeof(wchar_t));
    auto [Entry, New] = Known.try_emplace(std::move(Key));
    TFontMetrics& Metrics = Entry->second;
    if (!New)
        return Metrics;
    HDC Dc = GetDC(Window);
    HGDIOBJ Old = SelectObject(Dc, Font);
    TEXTMETRICW Text{};
    GetTextMetricsW(Dc, &Text);
    Metrics.Height = int(Text.tmHeight);
    // One call for each run of bytes whose characters follow each other.
    const wchar_t* Shown = Chars().Shown;
    for (int First = 0; First < 256;) {
        int Last = First;
        while (Last + 1 < 256 && Shown[Last + 1] == Shown[Last] + 1)
            ++Last;
        INT Widths[256] = {};
        GetCharWidth32W(Dc, Shown[First], Shown[Last], Widths);
        for (int Byte = First; Byte <= Last; ++Byte)
            Metrics.Advances[Byte] = Widths[Byte - First];
        First = Last + 1;
    }
    SelectObject(Dc, Old);
    ReleaseDC(Window, Dc);
    return Metrics;
}

} // namespace

// The text is drawn with these advances too, so a line is exactly as wide as the model counts.
void TWin32MemoWindow::UpdateMetrics() {
    const TFontMetrics& Metrics = MetricsOf(CurrentFont(), FHandle);
    std::array<double, 256> Advances;
    for (int Byte = 0; Byte < 256; ++Byte) {
        FAdvances[Byte] = Metrics.Advances[Byte];
        Advances[std::size_t(Byte)] = Metrics.Advances[Byte];
    }
    FModel.SetMetrics(Advances, Metrics.Height);
}

void TWin32MemoWindow::SyncScrollBars() {
    const LONG_PTR Style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    // While the thumb is dragged, the bar shows where the mouse holds it.
    if (Style & WS_VSCROLL)
        Apply(FHandle, SB_VERT, FModel.VerticalBar(), !FTracking);
    if (Style & WS_HSCROLL)
        Apply(FHandle, SB_HORZ, FModel.HorizontalBar(), true);
}

// The caret is the system's, one per thread, so the memo has it only while it has the focus.
void TWin32MemoWindow::CreateOwnCaret() {
    if (!IsWindowEnabled(FHandle))
        return;
    DWORD Width = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &Width, 0);
    FHasCaret = CreateCaret(FHandle, nullptr, int(std::max<DWORD>(1, Width)), FModel.LineHeight());
    FCaretShown = false;
    UpdateCaret();
}

void TWin32MemoWindow::UpdateCaret() {
    if (!FHasCaret)
        return;
    const RECT Caret = FModel.LayoutPending() ? RECT{} : ToRect(FModel.OffsetRect(CaretPos()));
    if (IsRectEmpty(&Caret)) {
        if (std::exchange(FCaretShown, false))
            HideCaret(FHandle);
        return;
    }
    SetCaretPos(Caret.left, Caret.top);
    if (!std::exchange(FCaretShown, true))
        ShowCaret(FHandle);
}

COLORREF TWin32MemoWindow::Background() const {
    return FOwnColor ? FColor : GetSysColor(FSystemColor);
}

// --- Painting --------------------------------------------------------------------------------

void TWin32MemoWindow::Paint(HDC Dc, const RECT& Area) {
    LayOut();
    HBRUSH Back = CreateSolidBrush(Background());
    FillRect(Dc, &Area, Back);
    DeleteObject(Back);
    HGDIOBJ OldFont = SelectObject(Dc, CurrentFont());
    SetBkMode(Dc, TRANSPARENT);
    SetTextAlign(Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    const COLORREF Ink = GetSysColor(IsWindowEnabled(FHandle) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);

    const TMemoModel& View = FModel;
    const auto* Bytes = reinterpret_cast<const unsigned char*>(FText.Data());
    const int Height = View.LineHeight();
    std::wstring Shown;
    std::vector<INT> Advances;
    for (std::size_t Row = 0; Row < View.RowCount(); ++Row) {
        const int Y = View.RowTop(Row);
        if (Y >= Area.bottom || Y + Height <= Area.top)
            continue;
        const TMemoRow Line = View.Row(Row, Area.left, Area.right - 1);
        for (const TMemoRun& Run : Line.Runs) {
            if (Run.From >= Run.To)
                continue;
            const int X = int(std::lround(Run.X));
            if (Run.Selected) {
                Fill(Dc, X, Y, int(std::lround(View.TextWidth(Run.From, Run.To))), Height,
                     COLOR_HIGHLIGHT);
                SetTextColor(Dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(Dc, Ink);
            }
            Shown.clear();
            Advances.clear();
            for (TMemoPos I = Run.From; I < Run.To; ++I) {
                Shown += Chars().Shown[Bytes[I]];
                Advances.push_back(FAdvances[Bytes[I]]);
            }
            ExtTextOutW(Dc, X, Y, 0, nullptr, Shown.data(), UINT(Shown.size()), Advances.data());
        }
        // A selected line break shows as a selected space.
        if (Line.SelectedBreakX)
            Fill(Dc, int(std::lround(*Line.SelectedBreakX)), Y, FAdvances[' '], Height,
                 COLOR_HIGHLIGHT);
    }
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

// --- Keys, scroll bars and the mouse ---------------------------------------------------------

bool TWin32MemoWindow::OnKeyDown(WPARAM Key) {
    const TMemoModifiers Mods{KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL),
                              KeyHeld(VK_MENU) || KeyHeld(VK_LWIN) || KeyHeld(VK_RWIN)};
    const TMemoKeyResult Result = FModel.KeyDown(KeyOf(Key, Mods), Mods);
    Changed();
    if (Result == TMemoKeyResult::Copy)
        UserCopy();
    return Result != TMemoKeyResult::Ignored;
}

void TWin32MemoWindow::OnVScroll(int Action) {
    LayOut();
    switch (Action) {
    case SB_LINEUP:
        FModel.ScrollLines(-1);
        break;
    case SB_LINEDOWN:
        FModel.ScrollLines(1);
        break;
    case SB_PAGEUP:
        FModel.ScrollPages(-1);
        break;
    case SB_PAGEDOWN:
        FModel.ScrollPages(1);
        break;
    case SB_TOP:
        FModel.ScrollToTop();
        break;
    case SB_BOTTOM:
        FModel.ScrollToEnd();
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit position: the message itself has only 16 bits of it.
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_TRACKPOS;
        GetScrollInfo(FHandle, SB_VERT, &Info);
        FTracking = Action == SB_THUMBTRACK;
        FModel.ScrollToBar(Info.nTrackPos);
        break;
    }
    case SB_ENDSCROLL:
        FTracking = false; // the thumb settles where the view went
        break;
    default:
        return;
    }
    Changed();
}

void TWin32MemoWindow::OnHScroll(int Action) {
    LayOut();
    const TMemoScrollBar Bar = FModel.HorizontalBar();
    int X = Bar.Value;
    switch (Action) {
    case SB_LINELEFT:
        X -= Bar.Step;
        break;
    case SB_LINERIGHT:
        X += Bar.Step;
        break;
    case SB_PAGELEFT:
        X -= Bar.Page;
        break;
    case SB_PAGERIGHT:
        X += Bar.Page;
        break;
    case SB_LEFT:
        X = 0;
        break;
    case SB_RIGHT:
        X = Bar.Max;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_TRACKPOS;
        GetScrollInfo(FHandle, SB_HORZ, &Info);
        X = Info.nTrackPos;
        break;
    }
    default:
        return;
    }
    FModel.SetScrollX(X);
    Changed();
}

// Delta is in WHEEL_DELTA units a notch; the model keeps what is short of a line for the next turn.
void TWin32MemoWindow::OnMouseWheel(int Delta) {
    LayOut();
    UINT Lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    if (Lines == WHEEL_PAGESCROLL)
        Lines = UINT(FModel.VisibleLineCount());
    FModel.Wheel(Delta * int(Lines));
    Changed();
}

void TWin32MemoWindow::OnButtonDown(TMemoPoint Point, bool Shift) {
    if (GetFocus() != FHandle)
        SetFocus(FHandle);
    LayOut();
    FModel.PressAt(Point, Shift);
    Changed();
    FDragging = true;
    FDragPos = Point;
    SetCapture(FHandle);
}

void TWin32MemoWindow::DragTo(TMemoPoint Point) {
    FDragPos = Point;
    RECT Client;
    GetClientRect(FHandle, &Client);
    const bool Outside = Point.Y < 0 || Point.Y >= Client.bottom;
    if (Outside && !FDragTimer)
        FDragTimer = SetTimer(FHandle, DragTimerId, DragInterval, nullptr) != 0;
    else if (!Outside && std::exchange(FDragTimer, false))
        KillTimer(FHandle, DragTimerId);
    FModel.DragTo(Point);
    Changed();
}

void TWin32MemoWindow::OnButtonUp(TMemoPoint Point) {
    if (!FDragging)
        return;
    RECT Client;
    GetClientRect(FHandle, &Client);
    const bool Inside = PtInRect(&Client, POINT{Point.X, Point.Y});
    EndDrag();
    if (Inside && Clicked)
        Clicked();
}

void TWin32MemoWindow::EndDrag() {
    FDragging = false;
    if (std::exchange(FDragTimer, false))
        KillTimer(FHandle, DragTimerId);
    if (GetCapture() == FHandle)
        ReleaseCapture();
}

void TWin32MemoWindow::OnContextMenu(LPARAM ScreenPos) {
    POINT At{GET_X_LPARAM(ScreenPos), GET_Y_LPARAM(ScreenPos)};
    if (At.x == -1 && At.y == -1) { // from the keyboard: below the caret, or at the corner
        const RECT Caret = OffsetRect(CaretPos());
        At = IsRectEmpty(&Caret) ? POINT{0, 0} : POINT{Caret.left, Caret.bottom};
        ClientToScreen(FHandle, &At);
    }
    HMENU Menu = CreatePopupMenu();
    if (!Menu)
        return;
    const auto Size = TMemoPos(FText.Length());
    AppendMenuW(Menu, MF_STRING | (SelLength() > 0 ? 0 : MF_GRAYED), CmdCopy, L"&Copy\tCtrl+C");
    AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(Menu, MF_STRING | (SelLength() < Size ? 0 : MF_GRAYED), CmdSelectAll,
                L"Select &All\tCtrl+A");
    const UINT Command = UINT(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                             At.x, At.y, 0, FHandle, nullptr));
    DestroyMenu(Menu);
    if (Command == CmdCopy)
        UserCopy();
    else if (Command == CmdSelectAll)
        SelectAll();
}
