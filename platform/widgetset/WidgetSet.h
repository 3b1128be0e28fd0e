#pragma once

// The interface between the front end (platform/frontend) and a widget set, the code that
// makes one toolkit's controls behave as the front end's (platform/widgetset/<toolkit>/).
// The front end creates one handle per control through the widget set of the build, tells
// it what to show and hears from it what the user did; it never sees the toolkit.

#include "Graphics.h"
#include "String.h"
#include "TextMemory.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TBorderStyle { bsNone, bsSingle, bsDialog };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TLeftRight { taLeftJustify, taRightJustify };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The keys a dialog's manager takes: Tab, Shift+Tab and Enter.
enum TDialogKey { dkTab, dkShiftTab, dkEnter };

using TCursor = short;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

// What a handle reports to its control when the user (or a change the control asked for)
// does something to it.
class TWSControlEvents {
public:
    // The control was clicked, or pressed by the keyboard.
    virtual void Clicked() {}
    // Its state changed: a check box's mark, a radio group's item, a spin edit's text.
    virtual void Changed() {}
    // The user closed the window.
    virtual void Closed() {}
    // The keyboard focus came to the control or a part of it (Focused), or left them.
    virtual void FocusChanged(bool /*Focused*/) {}
    // A form's dialog key, where the toolkit leaves it to the program: true when taken.
    virtual bool DialogKey(TDialogKey) { return false; }
    // A form's Alt with Key, the character the key types: true when a control took it as its
    // access key.
    virtual bool AccessKey(char32_t /*Key*/) { return false; }
    // A radio group's arrow key on item Item: Steps on (down, right) or back (up, left).
    virtual void ItemStepped(int /*Item*/, int /*Steps*/) {}

protected:
    ~TWSControlEvents() = default;
};

// One control of the toolkit. Every control takes these.
class TWSControl {
public:
    virtual ~TWSControl() = default;
    // nullptr: none. A control placed later lies above the siblings placed before it.
    virtual void SetParent(TWSControl* Parent) = 0;
    // A form takes only the size: the widget set places the window.
    virtual void SetBounds(const TRect& Bounds) = 0;
    // Hiding takes the keyboard focus from the control and everything inside it, and
    // gives it to no other control.
    virtual void SetVisible(bool Value) = 0;
    // A disabled control passes the mouse clicks on it to its parent.
    virtual void SetEnabled(bool Value) = 0;
    // An ampersand marks the next letter as the access key ("&&" is one ampersand).
    virtual void SetCaption(const String& Value) = 0;
    virtual void SetFont(const TFont& Value) = 0;
    virtual void SetColor(TColor Value) = 0;
    // What assistive technology calls the control.
    virtual void SetAccessibleName(const String& Value) = 0;
    // Gives the control the keyboard focus, as Tab does (a spin edit's text is selected, a
    // radio group takes it at its Tab item); reported with FocusChanged.
    virtual void SetFocus() = 0;
};

class TWSForm : public TWSControl {
public:
    // bsDialog: a fixed frame with a title bar, the system menu and the close box only.
    virtual void SetBorderStyle(TBorderStyle Value) = 0;
    // Only the stacking changes: the window is not re-created, moved, resized or activated.
    virtual void SetStayOnTop(bool Value) = 0;
    // Shows the window, centred on the screen when Centred.
    virtual void Show(bool Centred) = 0;
    // Closes the window as its close box does, which reports Closed.
    virtual void Close() = 0;
};

class TWSPanel : public TWSControl {
public:
    virtual void SetBevelOuter(TBevelCut Value) = 0;
};

// Never takes the focus; flat until the mouse is over it when Flat.
class TWSSpeedButton : public TWSControl {
public:
    virtual void SetFlat(bool Value) = 0;
};

// Reports Changed whenever the mark changes.
class TWSCheckBox : public TWSControl {
public:
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool Value) = 0;
    // taLeftJustify puts the caption left of the box.
    virtual void SetAlignment(TLeftRight Value) = 0;
};

// Reports Changed when the user chooses an item, the selected one too, and ItemStepped for
// the arrow keys on an item; the front end decides what follows.
class TWSRadioGroup : public TWSControl {
public:
    // No item is selected after it.
    virtual void SetItems(const std::vector<String>& Items) = 0;
    // Where each item sits inside the group: one rectangle per item, all of it the item's.
    virtual void SetItemBounds(const std::vector<TRect>& Cells) = 0;
    // -1: no item selected. Reports nothing.
    virtual void SetItemIndex(int Index) = 0;
    virtual int ItemIndex() const = 0;
    // The item that takes the focus when the group gets it (Tab, SetFocus); -1: none.
    virtual void SetTabItem(int Index) = 0;
};

// What a spin edit asks its control, on top of the reports of every control.
class TWSSpinEditEvents : public virtual TWSControlEvents {
public:
    // Whether typed text (one key's, or an input method's) is refused: refused text is not
    // entered, and the widget set beeps. Pasted text is not asked about.
    virtual bool TypingRefused(std::u32string_view Typed) = 0;
    // An arrow button or arrow key: Steps up, or down when negative.
    virtual void Stepped(int Steps) = 0;

protected:
    ~TWSSpinEditEvents() = default;
};

// A one-line number box with arrow buttons; Enter is refused with a beep. Reports Changed
// on every change of its text, the control's own changes included.
class TWSSpinEdit : public TWSControl {
public:
    virtual String Text() const = 0;
    virtual void SetText(const String& Value) = 0;
    // What assistive technology reads: the value and its limits. A change of Value is
    // announced.
    virtual void SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                                    std::int32_t Step) = 0;
};

// What a memo asks its control, on top of the reports of every control.
class TWSMemoEvents : public virtual TWSControlEvents {
public:
    // The user asked for a copy of the selection (a key, the context menu).
    virtual void CopyRequested() = 0;

protected:
    ~TWSMemoEvents() = default;
};

// A read-only text box for texts of any size, which the user can scroll, select in and copy
// from. It holds the memo's text, sharing its characters; nothing is laid out while it is
// hidden.
class TWSMemo : public TWSControl {
public:
    // Clears the selection and goes back to the top.
    virtual void SetText(const String& Value) = 0;
    virtual const String& Text() const = 0;
    virtual void SelectAll() = 0;
    // The selected characters, shared with the text.
    virtual String SelText() const = 0;
    // Read-only refuses edits, and the memo takes none either way: its caret shows and blinks
    // while it has the focus, read-only or not, as in every multi-line edit control.
    virtual void SetReadOnly(bool Value) = 0;
    virtual void SetWordWrap(bool Value) = 0;
    virtual void SetScrollBars(TScrollStyle Value) = 0;
    virtual void SetBorderStyle(TBorderStyle Value) = 0;
};

// What the widget set reports to the application.
class TWSApplicationEvents {
public:
    // An error in work the widget set does on its own (serving the clipboard to other
    // programs, say), shown as an error that leaves a handler is.
    virtual void HandleException(std::exception_ptr Error) = 0;

protected:
    ~TWSApplicationEvents() = default;
};

class TWidgetSet {
public:
    virtual std::unique_ptr<TWSForm> CreateForm(TWSControlEvents& Events) = 0;
    virtual std::unique_ptr<TWSPanel> CreatePanel(TWSControlEvents& Events) = 0;
    // A label takes the clicks on itself.
    virtual std::unique_ptr<TWSControl> CreateLabel(TWSControlEvents& Events) = 0;
    // A push button; a focused one takes Enter as well as Space.
    virtual std::unique_ptr<TWSControl> CreateButton(TWSControlEvents& Events) = 0;
    virtual std::unique_ptr<TWSSpeedButton> CreateSpeedButton(TWSControlEvents& Events) = 0;
    virtual std::unique_ptr<TWSCheckBox> CreateCheckBox(TWSControlEvents& Events) = 0;
    virtual std::unique_ptr<TWSRadioGroup> CreateRadioGroup(TWSControlEvents& Events) = 0;
    virtual std::unique_ptr<TWSSpinEdit> CreateSpinEdit(TWSSpinEditEvents& Events) = 0;
    virtual std::unique_ptr<TWSMemo> CreateMemo(TWSMemoEvents& Events) = 0;

    // Starts the toolkit; where there is no display to show windows on, says so in one
    // line and exits. The toolkit gets none of the program's command line.
    virtual void Initialize(int& Argc, char** Argv, TWSApplicationEvents& Events) = 0;
    // Stops the toolkit; its controls are gone by then.
    virtual void Finalize() = 0;
    virtual void SetTitle(const String& Title) = 0;
    // Runs the message loop until Quit; what the program owns on the clipboard stays there
    // for other programs after that.
    virtual void Run() = 0;
    // Ends the loop; before Run, the loop ends as soon as it starts.
    virtual void Quit() = 0;
    // The standard error box: the error icon, Caption and Text, and an OK button; returns
    // when the user has answered it.
    virtual void ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) = 0;
    // One cursor for the whole application, shown at once: crDefault takes it away.
    virtual void SetCursor(TCursor Cursor) = 0;
    // Owns the clipboard with Text as plain text, sharing its characters.
    virtual void SetClipboardText(const String& Text) = 0;
    // Why the clipboard's text cannot stay there after the program's end on this desktop (a
    // compositor that lets only a window hold it), in a few words; empty where it can.
    virtual std::string ClipboardRefusal() { return {}; }
    // The height of a line of text in Font, in pixels.
    virtual int TextHeight(const TFont& Font) = 0;
    // What the user's locale separates the decimals of a number with.
    virtual std::u32string DecimalSeparator() = 0;
    // Where the program's long texts live (the application sets it up as the process's when
    // it starts): the heap's unless the widget set has memory the clipboard can share.
    virtual TTextMemory TextMemory() { return {}; }

protected:
    ~TWidgetSet() = default;
};

// The widget set of this build, made on first use and kept to the end of the program; the
// one widget set linked into it defines this.
TWidgetSet& WidgetSet();
