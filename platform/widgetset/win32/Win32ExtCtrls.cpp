/*
 * Two containers: a panel that paints its own bevel and caption, and a radio group made of a
 * system group box with one system radio button per item. The group's items, their cells and the
 * chosen index are kept side by side, matched by position. Clicks reach the group as WM_COMMAND
 * and go through Select, as a choice made by the program does, but only clicks raise Changed.
 * Arrow keys are passed on as steps.
 */
#include "Win32ExtCtrls.h"

#include "Win32String.h"

// Bevel and caption depend on the size, so any resize repaints the whole panel; WS_CLIPCHILDREN
// keeps that painting off the controls inside.
TWin32Panel::TWin32Panel(TWSControlEvents& Events)
    : TWin32Handle(Events, OwnClass(L"LoremFillerPanel", CS_HREDRAW | CS_VREDRAW),
                   WS_CLIPCHILDREN) {}

void TWin32Panel::SetBevelOuter(TBevelCut Value) {
    FBevel = Value;
    if (FWindow)
        InvalidateRect(FWindow, nullptr, TRUE);
}

void TWin32Panel::Paint(HDC Dc) {
    RECT Client;
    GetClientRect(FWindow, &Client);
    if (FBevel != bvNone)
        DrawEdge(Dc, &Client, FBevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    if (!FCaption.IsEmpty())
        DrawCaption(Dc, FWindow, Client, EffectiveFont(), FCaption);
}

bool TWin32Panel::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                LRESULT& Result) {
    switch (Message) {
    case WM_ERASEBKGND:
        Result = EraseFace(reinterpret_cast<HDC>(WParam));
        return true;
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        this->Paint(BeginPaint(FWindow, &Paint));
        EndPaint(FWindow, &Paint);
        return true;
    }
    // Themed child controls ask their parent this way to draw its background into their own device
    // context, so there is no BeginPaint here.
    case WM_PRINTCLIENT:
        EraseFace(reinterpret_cast<HDC>(WParam));
        Paint(reinterpret_cast<HDC>(WParam));
        return true;
    default:
        return FClick.Take(Window, Message, LParam, FEvents) ||
               TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
    }
}

TWin32RadioGroup::TWin32RadioGroup(TWSControlEvents& Events)
    : TWin32Handle(Events, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN) {}

// Rebuilds all the buttons, which need the group's window as parent first. The selection is lost:
// FIndex is -1 until an item is selected again.
void TWin32RadioGroup::SetItems(const std::vector<String>& Items) {
    Realize();
    for (HWND Item : FItems)
        DestroyWindow(Item);
    FItems.clear();
    FIndex = -1;
    // Each made with its caption, in its cell and as enabled as the group.
    const DWORD Disabled = IsWindowEnabled(FWindow) ? 0 : WS_DISABLED;
    for (const String& Caption : Items) {
        const std::size_t I = FItems.size();
        // An item without a cell yet gets an empty rectangle and stays invisible until
        // SetItemBounds places it.
        const RECT Cell = I < FCells.size() ? ToPixels(FCells[I]) : RECT{};
        FItems.push_back(MakeInnerWindow(L"BUTTON", BS_AUTORADIOBUTTON | Disabled, 0,
                                         ToWide(Caption.View()).c_str(), Cell));
    }
}

void TWin32RadioGroup::SetItemBounds(const std::vector<TRect>& Cells) {
    FCells = Cells;
    PlaceItems();
}

void TWin32RadioGroup::PlaceItems() {
    // Items and cells are set separately and may differ in number; the surplus of either is left
    // alone.
    for (std::size_t I = 0; I < FItems.size() && I < FCells.size(); ++I) {
        const RECT Cell = ToPixels(FCells[I]);
        SetWindowPos(FItems[I], nullptr, Cell.left, Cell.top, Cell.right - Cell.left,
                     Cell.bottom - Cell.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TWin32RadioGroup::ApplyBounds(const RECT& Pixels) {
    TWin32Control::ApplyBounds(Pixels);
    PlaceItems();
}

void TWin32RadioGroup::ApplyEnabled(bool Value) {
    TWin32Control::ApplyEnabled(Value);
    // Disabling the box blocks input to its buttons but does not gray them, so each is disabled
    // too.
    for (HWND Item : FItems)
        EnableWindow(Item, Value);
}

void TWin32RadioGroup::SetItemIndex(int Index) {
    Select(Index);
}

int TWin32RadioGroup::IndexOf(HWND Item) const {
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I] == Item)
            return int(I);
    return -1;
}

void TWin32RadioGroup::Select(int Index) {
    // Any index out of range means no selection: with three items, 3 becomes -1 and every button
    // is unchecked.
    if (Index < 0 || Index >= int(FItems.size()))
        Index = -1;
    // Only the buttons that change are told: a themed button draws itself anew when told.
    for (int I = 0; I < int(FItems.size()); ++I) {
        HWND Item = FItems[std::size_t(I)];
        const WPARAM State = I == Index ? BST_CHECKED : BST_UNCHECKED;
        // BM_SETCHECK sends no BN_CLICKED, so selecting from the program does not come back as a
        // click.
        if (WPARAM(SendMessageW(Item, BM_GETCHECK, 0, 0)) != State)
            SendMessageW(Item, BM_SETCHECK, State, 0);
    }
    FIndex = Index;
}

void TWin32RadioGroup::Focus() {
    if (FTabItem >= 0 && FTabItem < int(FItems.size()))
        ::SetFocus(FItems[std::size_t(FTabItem)]);
}

bool TWin32RadioGroup::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                     LRESULT& Result) {
    // The box draws its frame and caption only; the face inside is ours to fill.
    if (Window == FWindow && Message == WM_ERASEBKGND) {
        Result = EraseFace(reinterpret_cast<HDC>(WParam));
        return true;
    }
    if (Window == FWindow && Message == WM_COMMAND && HIWORD(WParam) == BN_CLICKED) {
        // A command from anything but an item's button gives -1 and goes on to the base class.
        if (const int Index = IndexOf(reinterpret_cast<HWND>(LParam)); Index >= 0) {
            Select(Index);
            // Comes after Select, so the handler finds the new index; a click on the button
            // already chosen is reported too.
            FEvents.Changed();
            return true;
        }
    }
    if (const int Index = IndexOf(Window); Index >= 0 && Message == WM_KEYDOWN) {
        int Step = 0;
        switch (WParam) {
        case VK_DOWN:
        case VK_RIGHT:
            Step = 1;
            break;
        case VK_UP:
        case VK_LEFT:
            Step = -1;
            break;
        default:
            break;
        }
        if (Step != 0) {
            // The selection is not moved here: Down on item 1 only reports index 1 and step 1,
            // with no check against the ends of the list.
            FEvents.ItemStepped(Index, Step);
            return true;
        }
    }
    return TWin32Control::HandleMessage(Window, Message, WParam, LParam, Result);
}
