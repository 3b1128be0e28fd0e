#pragma once

// Inside the Win32 widget set only: what every handle of it does with its window.

#include "WidgetSet.h"
#include "Win32Subclass.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// One control of the widget set: its outer window (which the parent holds), and any windows
// inside it that make it up. The outer window of most controls is made in its parent, in its
// place and with what it was told before (bounds, caption, visibility, enabled state): when the
// control gets its parent if its window is on the screen, else when that window is first shown
// (all the controls in it at once), or earlier when it is needed. Under Wine every window
// made elsewhere and moved there costs a reparenting and the moves that follow it, and every
// change to a window already made costs a round to the server. Every window of it is subclassed, so
// that its messages reach HandleMessage (and then the window's own procedure, CallPrevious); the
// handle is found again from its outer window.
class TWin32Control : public TWin32MessageTarget {
public:
    ~TWin32Control() override;
    TWin32Control(const TWin32Control&) = delete;
    TWin32Control& operator=(const TWin32Control&) = delete;

    // The outer window, made now if it is not there yet.
    HWND Window() const { return const_cast<TWin32Control*>(this)->Realize(); }
    TWin32Control* ParentControl() const { return FParent; }

    // The control whose outer window Window is; nullptr for any other window.
    static TWin32Control* FromWindow(HWND Window);
    // The control that Window belongs to: its own, or the nearest one above it.
    static TWin32Control* Owning(HWND Window);

    // Gives the control the keyboard focus: its outer window, or the part of it that takes it.
    virtual void Focus();

    // A notification that one of the control's windows sent to its parent (WM_COMMAND,
    // WM_NOTIFY, WM_CTLCOLOR...), handed back by the parent. True when taken, with the
    // parent's answer in Result.
    virtual bool Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result);

    // The font the control draws with: its own, else its parent's.
    HFONT EffectiveFont() const;
    // The colour of its face: its own, else its parent's, else the window colour.
    TColor EffectiveColor() const;

    // Lays the control and the controls in it out again for the current pixels per inch.
    void Rescale();

protected:
    // Takes Window (a window of its own making) and subclasses it.
    TWin32Control(TWSControlEvents& Events, HWND Window);
    // A control whose outer window, a child window of Class, is made when it is first needed
    // (Realize): when it is first seen on the screen at the latest.
    TWin32Control(TWSControlEvents& Events, const wchar_t* Class, DWORD Style, DWORD ExStyle = 0);

    // Makes the outer window if it has not been made yet; returns it (null once destroyed).
    HWND Realize();
    // Makes the outer window for Realize: a child of Parent with Style (the control's own
    // with the child, visible and disabled styles) and ExStyle at Pixels, with the caption as
    // its text. A control whose outer window is of another making overrides it.
    virtual HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels);
    // Whether the outer window has been made (it may have been destroyed since).
    bool Made() const { return FMade; }
    // Before the outer window is made: switches Style on or off in the style (Extended: the
    // extended style) it is to be made with.
    void StyleToMake(DWORD Style, bool On, bool Extended = false);

    // A window inside the control's own, subclassed like it, with Text at Bounds (in the
    // control's pixels).
    HWND MakeInnerWindow(const wchar_t* Class, DWORD Style, DWORD ExStyle = 0,
                         const wchar_t* Text = L"", const RECT& Bounds = {});

    // Everything a control's windows receive, before the window's own procedure. True
    // when taken, with the answer in Result.
    virtual bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                               LRESULT& Result);

    // What the handles' TWSControl calls do.
    void PlaceIn(TWSControl* Parent);
    void Place(const TRect& Bounds);
    void Show(bool Value);
    void Enable(bool Value);
    void UseCaption(const String& Value);
    void UseFont(const TFont& Value);
    void UseColor(TColor Value);

    // Makes the windows of the controls in this one (a top-level control) that are not made
    // yet, each in its place among its siblings.
    void RealizeChildren();
    // Rescale for each control in this one.
    void RescaleChildren();
    // The control at the top of the chain of parents (the form it is on, if any).
    TWin32Control* Top();

    // The layout's bounds in pixels at the current pixels per inch.
    static RECT ToPixels(const TRect& Bounds);

    // Control-specific parts of the above, for a control whose outer window is there.
    virtual void ApplyBounds(const RECT& Pixels);
    virtual void ApplyFont(HFONT Font);
    virtual void ApplyEnabled(bool Value);
    virtual void ApplyCaption(const String& Value);
    virtual void ApplyColor(TColor Value);

    // The answer to a WM_CTLCOLOR... message for one of the control's windows: the face
    // and text colours of the system for its colour.
    LRESULT ControlColor(HDC Dc, UINT Message) const;
    // Fills the outer window's client area with the control's face, as WM_ERASEBKGND
    // asks; returns the answer to it.
    LRESULT EraseFace(HDC Dc) const;

    TWSControlEvents& FEvents;
    HWND FWindow;
    String FCaption;

    // The procedure that Window of the control had before it was subclassed.
    static LRESULT CallPrevious(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

private:
    // From the subclass procedure: a message to one of the control's windows, which tells the
    // front end where the focus moves and then goes to HandleMessage; and the end of one of
    // its windows.
    bool Receive(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
    void WindowDestroyed(HWND Window) override;

    void RefreshFont();
    // Moves a newly made outer window to its place among its siblings: under the one placed
    // right after it, or on top.
    void TakeStackingPlace();
    // The controls in this one and in them that have no window yet.
    void CollectUnmade(std::vector<TWin32Control*>& Unmade);
    // Leaves its parent's children.
    void LeaveParent();
    // Whether the control's top-level window is on the screen.
    bool OnScreen();

    TWin32Control* FParent = nullptr;
    // The controls placed in this one, in the order they were placed.
    std::vector<TWin32Control*> FChildren;
    // What the outer window is made of, until it is made.
    const wchar_t* FClass = nullptr;
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    bool FMade = false;
    // When the control was placed in its parent: later ones lie above earlier ones.
    unsigned FPlaceOrder = 0;
    bool FVisible = false;
    bool FEnabled = true;
    TRect FBounds;
    std::optional<TFont> FFont;
    TColor FColor = clDefault;
};

// A handle of the interface TInterface: the TWSControl calls done the way every control of
// this widget set does them.
template <class TInterface> class TWin32Handle : public TInterface, public TWin32Control {
public:
    using TWin32Control::TWin32Control;

    void SetParent(TWSControl* Parent) override { PlaceIn(Parent); }
    void SetBounds(const TRect& Bounds) override { Place(Bounds); }
    void SetVisible(bool Value) override { Show(Value); }
    void SetEnabled(bool Value) override { Enable(Value); }
    void SetCaption(const String& Value) override { UseCaption(Value); }
    void SetFont(const TFont& Value) override { UseFont(Value); }
    void SetColor(TColor Value) override { UseColor(Value); }
    // Assistive technology names a control from its caption, which is its window text. A
    // name of another kind would be an annotation (IAccPropServices), which Wine does not
    // keep, so it could not be tried here: it is not given.
    void SetAccessibleName(const String&) override {}
    void SetFocus() override { Focus(); }
};

// Registers a window class of the widget set's own, once; returns its name. Its procedure
// is the default one: the subclass of each window does the work.
const wchar_t* OwnClass(const wchar_t* Name, UINT Style = 0);

// Window, or the error of the window that could not be made (std::system_error).
HWND MadeWindow(HWND Window);
