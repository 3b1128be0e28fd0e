#pragma once

// The memo of the Windows program: a read-only text box for texts of any size, a window class
// of this program's own on a TMemoHost, drawn with GDI. (An EDIT control wraps a paragraph in
// time that grows with the square of its length: minutes for a million characters.) The text
// is the caller's String, shared and never copied; the host lays it out, keeps the caret and
// selection and paints; this window draws for it, keeps the scroll bars, the system's caret
// and the context menu, and turns the window's messages into the host's calls.
//
// Other programs and assistive tools read the whole text with WM_GETTEXTLENGTH and WM_GETTEXT
// (one character per byte, in the ANSI code page, as the clipboard has it). The window also
// takes WM_SETFONT and WM_GETFONT, as the system's controls do. Tab, Enter and Escape are left
// to the dialog manager (WM_GETDLGCODE); keys the memo does not act on go to DefWindowProc.

#include "MemoHost.h"

#include <windows.h>

#include <functional>

class TWin32MemoWindow : private TMemoSite {
public:
    // Creates the window, a child of Parent unless Parent is null, at Bounds (in Parent's client
    // coordinates). Style takes WS_VISIBLE, WS_DISABLED, WS_TABSTOP, WS_VSCROLL, and WS_HSCROLL
    // for lines that run past the edge without word wrap; ExStyle WS_EX_CLIENTEDGE for the
    // sunken edge. A scroll bar stays shown, disabled while the whole text fits. Raises
    // std::system_error when the window cannot be made.
    TWin32MemoWindow(HWND Parent, DWORD Style, DWORD ExStyle = 0, const RECT& Bounds = {});
    // Destroys the window, unless its parent already did.
    ~TWin32MemoWindow();
    TWin32MemoWindow(const TWin32MemoWindow&) = delete;
    TWin32MemoWindow& operator=(const TWin32MemoWindow&) = delete;

    // Null once the window is destroyed.
    HWND Handle() const { return FHandle; }
    // The memo of a window of this class, else null.
    static TWin32MemoWindow* FromHandle(HWND Window);

    // A press and release of the left button inside the text, selecting or not. Called from
    // the window procedure, which lets no exception out: one that reaches it ends in the
    // system's error sound.
    std::function<void()> Clicked;
    // The user's copy (Ctrl+C, the context menu's Copy): the program's copy, asked for here,
    // which raises std::system_error when the clipboard cannot be had. Unset, nothing is
    // copied.
    std::function<void()> CopyRequested;

    // The memo itself: its text, selection, scrolling and what is on screen, in client
    // coordinates. A hidden memo answers from a layout made for the question and stays as it
    // was.
    TMemoHost& Host() { return FHost; }
    const TMemoHost& Host() const { return FHost; }

    // The font is the caller's and must outlive its use here; null is the system's GUI font.
    void SetFont(HFONT Font);
    HFONT Font() const { return FFont; }
    // The background: a colour of its own, or a system colour (COLOR_WINDOW, the default, or
    // COLOR_BTNFACE...) that follows the user's settings.
    void SetColor(COLORREF Color);
    void SetSystemColor(int Index);

private:
    static ATOM WindowClass();
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    LRESULT OnMessage(UINT Message, WPARAM WParam, LPARAM LParam);

    // The host's site.
    TMemoPoint ViewSize() const override;
    bool Shown() const override { return IsWindowVisible(FHandle); }
    void Measure(TMemoLines& Target) override;
    void SyncScrollBars() override;
    void CaretOrSelectionChanged(unsigned Changes) override;
    void Repaint() override { InvalidateRect(FHandle, nullptr, FALSE); }
    void SetDragTimer(bool On) override;

    void CreateOwnCaret();
    void UpdateCaret();
    HFONT CurrentFont() const;
    COLORREF Background() const;

    void Paint(HDC Dc, const RECT& Area);
    void OnPaint();
    bool OnKeyDown(WPARAM Key);
    void OnVScroll(int Action);
    void OnHScroll(int Action);
    void OnMouseWheel(int Delta);
    void OnButtonDown(TMemoPoint Point, bool Shift);
    void OnButtonUp(TMemoPoint Point);
    void EndDrag();
    void OnContextMenu(LPARAM ScreenPos);
    LRESULT OnGetText(std::size_t Room, wchar_t* Buffer) const;
    void UserCopy() const;

    HWND FHandle = nullptr;
    TMemoHost FHost{*this};

    HFONT FFont = nullptr;
    bool FOwnColor = false;
    COLORREF FColor = 0;
    int FSystemColor = COLOR_WINDOW;

    bool FTracking = false; // the vertical bar's thumb is being dragged
    bool FHasCaret = false;
    bool FCaretShown = false;
};
