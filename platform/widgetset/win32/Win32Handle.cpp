/*
 * Keeps a control's state apart from its window, so that bounds, font, colour and the rest can be
 * set before the window exists and are applied when Realize makes it. Realize works up the parent
 * chain first, then subclasses the new window, puts it in its stacking place and gives it font and
 * colour. From then on setters store the value and also pass it to the matching Apply method.
 * Messages arrive through Receive, which reports focus changes, and go on to HandleMessage, which
 * hands a child control's notifications back to that child. FPlaceOrder, renewed at each placing,
 * decides which sibling lies on top.
 */
#include "Win32Handle.h"

#include "Win32Display.h"
#include "Win32String.h"

#include <commctrl.h>

#include <algorithm>
#include <system_error>

namespace {

// When a control is placed: each placing is later than the ones before.
unsigned NextPlaceOrder() {
    static unsigned Order = 0;
    return ++Order;
}

// Ids of child windows: unique, so that notifications can be told apart.
UINT_PTR NextId() {
    static UINT_PTR Id = 100;
    return Id++;
}

// The colour messages have consecutive numbers, so a range check covers them all.
bool IsControlColor(UINT Message) {
    return Message >= WM_CTLCOLORMSGBOX && Message <= WM_CTLCOLORSTATIC;
}

// The window that a notification to a parent comes from.
HWND NotifyingWindow(UINT Message, LPARAM LParam) {
    // A WM_COMMAND from a menu or an accelerator has no window in LParam; the result is then null
    // and the message is not routed to a child.
    switch (Message) {
    case WM_COMMAND:
        return reinterpret_cast<HWND>(LParam);
    case WM_NOTIFY:
        return reinterpret_cast<const NMHDR*>(LParam)->hwndFrom;
    case WM_DRAWITEM:
        return reinterpret_cast<const DRAWITEMSTRUCT*>(LParam)->hwndItem;
    default:
        return IsControlColor(Message) ? reinterpret_cast<HWND>(LParam) : nullptr;
    }
}

} // namespace

TWin32Control::TWin32Control(TWSControlEvents& Events, HWND Window)
    : FEvents(Events)
    , FWindow(Window)
    , FMade(true) {
    SubclassWindow(FWindow, this, true);
}

// Only the pointer Class is kept until Realize, so the name must outlive the call, as a string
// literal does.
TWin32Control::TWin32Control(TWSControlEvents& Events, const wchar_t* Class, DWORD Style,
                             DWORD ExStyle)
    : FEvents(Events)
    , FWindow(nullptr)
    , FClass(Class)
    , FStyle(Style)
    , FExStyle(ExStyle) {}

HWND TWin32Control::Realize() {
    // FMade stays true after the window is destroyed, so a dead control returns null here and is
    // not made a second time.
    if (FMade)
        return FWindow;
    // Making the parent first may run up several levels. A control without a parent is made in the
    // parking window, since a WS_CHILD window needs some parent.
    HWND Parent = FParent ? FParent->Realize() : Win32Display().ParkingWindow();
    const DWORD Style = FStyle | WS_CHILD | WS_CLIPSIBLINGS | (FVisible ? WS_VISIBLE : 0) |
                        (FEnabled ? 0 : WS_DISABLED);
    FWindow = MakeOuterWindow(Parent, Style, FExStyle, ToPixels(FBounds));
    // Set only after the window exists: if making it throws, the control still counts as unmade
    // and a later call tries again.
    FMade = true;
    SubclassWindow(FWindow, this, true);
    if (FParent)
        TakeStackingPlace();
    ApplyFont(EffectiveFont());
    if (FColor != clDefault)
        ApplyColor(FColor);
    return FWindow;
}

void TWin32Control::TakeStackingPlace() {
    // The system puts a new child window below its siblings.
    const TWin32Control* Above = nullptr;
    // Looks for the sibling placed next after this one, the lowest order above its own. With this
    // control at 4 and siblings at 3, 5 and 9, Above ends as 5, and this window belongs directly
    // under it.
    for (const TWin32Control* Sibling : FParent->FChildren)
        if (Sibling != this && Sibling->FWindow && Sibling->FPlaceOrder > FPlaceOrder &&
            (!Above || Sibling->FPlaceOrder < Above->FPlaceOrder))
            Above = Sibling;
    // GW_HWNDNEXT is the window just below, GW_HWNDPREV the one just above. A window already in
    // place is left alone, which saves a call when RealizeChildren makes the controls in order.
    if (Above ? GetWindow(Above->FWindow, GW_HWNDNEXT) == FWindow
              : !GetWindow(FWindow, GW_HWNDPREV))
        return;
    SetWindowPos(FWindow, Above ? Above->FWindow : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWin32Control* TWin32Control::Top() {
    TWin32Control* Control = this;
    while (Control->FParent)
        Control = Control->FParent;
    return Control;
}

void TWin32Control::CollectUnmade(std::vector<TWin32Control*>& Unmade) {
    // Goes down through made children too, because a made control can still hold unmade ones.
    for (TWin32Control* Child : FChildren) {
        if (!Child->FMade)
            Unmade.push_back(Child);
        Child->CollectUnmade(Unmade);
    }
}

bool TWin32Control::OnScreen() {
    // A top control without a window counts as not on screen, so controls placed on it wait for
    // RealizeChildren.
    const TWin32Control* Control = Top();
    return Control->FWindow && IsWindowVisible(Control->FWindow);
}

void TWin32Control::RealizeChildren() {
    std::vector<TWin32Control*> Pending;
    if (!FMade)
        Pending.push_back(this);
    CollectUnmade(Pending);
    // The last placed first: each window then goes right where the system puts it, below
    // its siblings made before it.
    std::sort(Pending.begin(), Pending.end(), [](const TWin32Control* A, const TWin32Control* B) {
        // Orders 4, 7 and 9 are made as 9, 7, 4, so each new window lands at the bottom, where it
        // belongs.
        return A->FPlaceOrder > B->FPlaceOrder;
    });
    // A nested control may come before its own parent in this list. Its Realize then makes the
    // parent early, TakeStackingPlace corrects that parent's position, and the parent's own turn
    // here just returns.
    for (TWin32Control* Control : Pending)
        Control->Realize();
}

TWin32Control::~TWin32Control() {
    LeaveParent();
    // The children are not owned and may outlive this control, so their pointers to it are
    // cleared. Their windows go with this one, as the system destroys child windows along with
    // their parent.
    for (TWin32Control* Child : FChildren)
        Child->FParent = nullptr;
    // The derived part is already gone here, so virtual calls made while the window is being
    // destroyed reach this class's versions.
    if (FWindow)
        DestroyWindow(FWindow);
}

void TWin32Control::LeaveParent() {
    if (FParent)
        std::erase(FParent->FChildren, this);
    FParent = nullptr;
}

TWin32Control* TWin32Control::FromWindow(HWND Window) {
    // Only the controls subclass outer windows.
    return static_cast<TWin32Control*>(OuterWindowTarget(Window));
}

TWin32Control* TWin32Control::Owning(HWND Window) {
    // An inner window is not found by FromWindow, so the walk goes on to the outer window around
    // it.
    for (; Window; Window = GetParent(Window))
        if (TWin32Control* Control = FromWindow(Window))
            return Control;
    return nullptr;
}

HWND MadeWindow(HWND Window) {
    if (!Window)
        throw std::system_error(int(GetLastError()), std::system_category(),
                                "Cannot create a window");
    return Window;
}

HWND TWin32Control::MakeInnerWindow(const wchar_t* Class, DWORD Style, DWORD ExStyle,
                                    const wchar_t* Text, const RECT& Bounds) {
    // The outer window must exist by now, as it is the parent of the new one.
    HWND Window = MadeWindow(
        CreateWindowExW(ExStyle, Class, Text, Style | WS_CHILD | WS_VISIBLE, Bounds.left,
                        Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top, FWindow,
                        reinterpret_cast<HMENU>(NextId()), GetModuleHandleW(nullptr), nullptr));
    // The false marks it as not an outer window. FromWindow must not find it, since ApplyFont and
    // HandleMessage tell inner windows from child controls that way.
    SubclassWindow(Window, this, false);
    SendMessageW(Window, WM_SETFONT, WPARAM(EffectiveFont()), FALSE);
    return Window;
}

const wchar_t* OwnClass(const wchar_t* Name, UINT Style) {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    // A class already registered is used as it is, so Style counts only in the first call for a
    // given Name. The class has no background brush; its windows have to answer WM_ERASEBKGND
    // themselves, for example with EraseFace.
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), Name, &Class)) {
        Class.style = Style;
        Class.lpfnWndProc = DefWindowProcW;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        Class.lpszClassName = Name;
        RegisterClassExW(&Class);
    }
    return Name;
}

LRESULT TWin32Control::CallPrevious(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    return CallPreviousProc(Window, Message, WParam, LParam);
}

void TWin32Control::WindowDestroyed(HWND Window) {
    // The end of an inner window changes nothing here. Once FWindow is null, the setters only
    // store their values.
    if (Window == FWindow)
        FWindow = nullptr;
}

// WParam is the window losing the focus in WM_SETFOCUS and the one gaining it in WM_KILLFOCUS, so
// one comparison serves both. A null WParam belongs to no control and is therefore reported as a
// change. The message still goes on to HandleMessage afterwards.
bool TWin32Control::Receive(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                            LRESULT& Result) {
    // The focus moving between the control's own windows does not move it from the control.
    if ((Message == WM_SETFOCUS || Message == WM_KILLFOCUS) &&
        Owning(reinterpret_cast<HWND>(WParam)) != this)
        FEvents.FocusChanged(Message == WM_SETFOCUS);
    return HandleMessage(Window, Message, WParam, LParam, Result);
}

bool TWin32Control::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                  LRESULT& Result) {
    if (Message == WM_SETCURSOR && Win32Display().Busy()) {
        ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        Result = TRUE;
        return true;
    }
    // What a child control tells its parent goes back to that control.
    if (HWND From = NotifyingWindow(Message, LParam); From && From != Window) {
        TWin32Control* Child = FromWindow(From);
        // Inner windows give no Child here: their colour messages are answered below with this
        // control's own colours, and their other notifications fall through as not taken.
        if (Child && Child != this)
            return Child->Notified(Message, WParam, LParam, Result);
        if (IsControlColor(Message)) {
            Result = ControlColor(reinterpret_cast<HDC>(WParam), Message);
            return true;
        }
    }
    return false;
}

bool TWin32Control::Notified(UINT Message, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (IsControlColor(Message)) {
        Result = ControlColor(reinterpret_cast<HDC>(WParam), Message);
        return true;
    }
    return false;
}

void TWin32Control::Focus() {
    if (HWND Window = Realize())
        ::SetFocus(Window);
}

HFONT TWin32Control::EffectiveFont() const {
    if (FFont)
        return Win32Display().Font(*FFont);
    return FParent ? FParent->EffectiveFont() : Win32Display().DefaultFont();
}

TColor TWin32Control::EffectiveColor() const {
    if (FColor != clDefault)
        return FColor;
    return FParent ? FParent->EffectiveColor() : clBtnFace;
}

void TWin32Control::PlaceIn(TWSControl* Parent) {
    // Leaving first keeps the control from being listed twice when it is placed in the same parent
    // again; that placing still gives it a new order and brings it to the top.
    LeaveParent();
    FParent = dynamic_cast<TWin32Control*>(Parent);
    if (FParent)
        FParent->FChildren.push_back(this);
    FPlaceOrder = NextPlaceOrder();
    if (!FMade) {
        // Made in its place, above the controls placed before it; on a window not yet shown,
        // when that window is (with the bounds, caption and visibility it has then).
        if (!FParent || OnScreen())
            Realize();
        return;
    }
    // The window was destroyed earlier; only the parent links and the order are kept up to date.
    if (!FWindow)
        return;
    ::SetParent(FWindow, FParent ? FParent->Realize() : Win32Display().ParkingWindow());
    // A control placed later lies above the ones before it.
    SetWindowPos(FWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // An inherited font may change with the parent.
    RefreshFont();
    // This control may have been made early, while controls inside it were not. Now that it stands
    // on a visible window, they are due.
    if (OnScreen())
        Top()->RealizeChildren();
}

HWND TWin32Control::MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) {
    return MadeWindow(
        CreateWindowExW(ExStyle, FClass, ToWide(FCaption.View()).c_str(), Style, Pixels.left,
                        Pixels.top, Pixels.right - Pixels.left, Pixels.bottom - Pixels.top, Parent,
                        reinterpret_cast<HMENU>(NextId()), GetModuleHandleW(nullptr), nullptr));
}

void TWin32Control::StyleToMake(DWORD Style, bool On, bool Extended) {
    DWORD& Bits = Extended ? FExStyle : FStyle;
    Bits = On ? Bits | Style : Bits & ~Style;
}

RECT TWin32Control::ToPixels(const TRect& Bounds) {
    const TWin32Display& Set = Win32Display();
    const int Left = Set.Scale(Bounds.Left), Top = Set.Scale(Bounds.Top);
    // Width and height are scaled on their own, not taken from scaled edges, so controls of equal
    // size stay equal in pixels wherever they stand.
    return {Left, Top, Left + Set.Scale(Bounds.Width), Top + Set.Scale(Bounds.Height)};
}

void TWin32Control::Place(const TRect& Bounds) {
    // The front end places a control again each time its parent aligns the controls in it;
    // a window already there is not moved again.
    if (FMade && Bounds == FBounds)
        return;
    FBounds = Bounds;
    if (FWindow)
        ApplyBounds(ToPixels(Bounds));
}

void TWin32Control::ApplyBounds(const RECT& Pixels) {
    SetWindowPos(FWindow, nullptr, Pixels.left, Pixels.top, Pixels.right - Pixels.left,
                 Pixels.bottom - Pixels.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Control::Rescale() {
    // Goes past Place, which would return at once because the layout bounds are unchanged; only
    // their size in pixels differs.
    if (FWindow)
        ApplyBounds(ToPixels(FBounds));
    RefreshFont();
}

void TWin32Control::RescaleChildren() {
    for (TWin32Control* Child : FChildren) {
        Child->Rescale();
        Child->RescaleChildren();
    }
}

void TWin32Control::Show(bool Value) {
    FVisible = Value;
    if (!FWindow)
        return;
    if (!Value) {
        // The focus leaves with the control and goes to no other: the window keeps it.
        HWND Focus = GetFocus();
        // Checked before hiding, while the focus is still on the control or on a window inside it.
        // If the control is itself the top window, the focus is dropped altogether.
        if (Focus && (Focus == FWindow || IsChild(FWindow, Focus))) {
            HWND Top = GetAncestor(FWindow, GA_ROOT);
            SetFocus(Top != FWindow ? Top : nullptr);
        }
    }
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(FWindow, Value ? SW_SHOWNA : SW_HIDE);
}

void TWin32Control::Enable(bool Value) {
    FEnabled = Value;
    if (FWindow)
        ApplyEnabled(Value);
}

void TWin32Control::ApplyEnabled(bool Value) {
    EnableWindow(FWindow, Value);
}

void TWin32Control::UseCaption(const String& Value) {
    FCaption = Value;
    if (FWindow)
        ApplyCaption(Value);
}

void TWin32Control::ApplyCaption(const String& Value) {
    SetWindowTextW(FWindow, ToWide(Value.View()).c_str());
}

void TWin32Control::UseFont(const TFont& Value) {
    FFont = Value;
    RefreshFont();
}

void TWin32Control::RefreshFont() {
    if (FWindow)
        ApplyFont(EffectiveFont());
    // A child with a font of its own is skipped together with what it holds, since those controls
    // inherit from it and not from here. Children are visited even when this control has no
    // window.
    for (TWin32Control* Child : FChildren)
        if (!Child->FFont)
            Child->RefreshFont();
}

void TWin32Control::ApplyFont(HFONT Font) {
    SendMessageW(FWindow, WM_SETFONT, WPARAM(Font), TRUE);
    // Only inner windows get the font here; child controls are left to RefreshFont, which respects
    // their own fonts.
    for (HWND Inner = GetWindow(FWindow, GW_CHILD); Inner; Inner = GetWindow(Inner, GW_HWNDNEXT))
        if (!FromWindow(Inner))
            SendMessageW(Inner, WM_SETFONT, WPARAM(Font), TRUE);
}

void TWin32Control::UseColor(TColor Value) {
    FColor = Value;
    if (FWindow)
        ApplyColor(Value);
}

void TWin32Control::ApplyColor(TColor) {
    // The colour itself is not needed: the repaint this causes, background included, reads it from
    // FColor.
    InvalidateRect(FWindow, nullptr, TRUE);
}

LRESULT TWin32Control::ControlColor(HDC Dc, UINT Message) const {
    // Edit fields are pages of text unless the control says otherwise; everything else
    // shows the face it stands on.
    const TColor Color =
        Message == WM_CTLCOLOREDIT ? (FColor == clDefault ? clWindow : FColor) : EffectiveColor();
    // Only two faces exist: a colour other than clWindow is shown as the button face. With no
    // colour set anywhere, an edit field gets the window colour and a label the button face.
    const int Face = Color == clWindow ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(Dc, GetSysColor(Color == clWindow ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(Dc, GetSysColor(Face));
    // A system brush belongs to the system, so nobody has to delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(Face));
}

LRESULT TWin32Control::EraseFace(HDC Dc) const {
    RECT Client;
    GetClientRect(FWindow, &Client);
    FillRect(Dc, &Client,
             GetSysColorBrush(EffectiveColor() == clWindow ? COLOR_WINDOW : COLOR_BTNFACE));
    // Nonzero tells the system that the background has been erased.
    return 1;
}
