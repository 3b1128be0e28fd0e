#pragma once

// Inside the Win32 widget set only: labels, push buttons, check boxes and memos.

#include "Win32Handle.h"
#include "Win32MemoWindow.h"
#include "Win32OwnerDraw.h"

#include <optional>

// A static text that takes the clicks on itself. It grows from the place the layout gives it to
// the size of its caption in the font it is drawn with, as the described library's labels size
// themselves to their caption: at other pixels per inch the font does not grow in step with the
// layout, and a label's caption is never cut.
class TWin32Label : public TWin32Handle<TWSControl> {
public:
    explicit TWin32Label(TWSControlEvents& Events);

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
    void ApplyBounds(const RECT& Pixels) override;
    void ApplyFont(HFONT Font) override;
    void ApplyCaption(const String& Value) override;
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;

private:
    // Gives the window its place, grown to its caption's size.
    void FitCaption();

    RECT FPlace{};
    TWin32Click FClick;
};

// A push button: Space presses it (Enter and its access key are the front end's).
class TWin32Button : public TWin32Handle<TWSControl> {
public:
    explicit TWin32Button(TWSControlEvents& Events);

    bool Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
};

class TWin32CheckBox : public TWin32Handle<TWSCheckBox> {
public:
    explicit TWin32CheckBox(TWSControlEvents& Events);

    bool Checked() const override { return FChecked; }
    void SetChecked(bool Value) override;
    void SetAlignment(TLeftRight Value) override;

    bool Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

protected:
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;

private:
    bool FChecked = false;
};

// The memo window, made with the handle's outer window, and kept until after the handle.
struct TWin32MemoHolder {
    std::optional<TWin32MemoWindow> FMemo;
};

// The memo window of our own (Win32MemoWindow.h), which the user copies from through the
// front end.
class TWin32Memo : private TWin32MemoHolder, public TWin32Handle<TWSMemo> {
public:
    explicit TWin32Memo(TWSMemoEvents& Events);

    void SetText(const String& Value) override { Memo().SetText(Value); }
    void SelectAll() override { Memo().SelectAll(); }
    TSelection Selection() const override;
    void SetReadOnly(bool Value) override { Memo().SetReadOnly(Value); }
    void SetWordWrap(bool Value) override { Memo().SetWordWrap(Value); }
    void SetScrollBars(TScrollStyle Value) override;
    void SetBorderStyle(TBorderStyle Value) override;

protected:
    // A memo is a page of text unless it says otherwise.
    void ApplyColor(TColor Value) override;
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;

private:
    // The memo window, made now if it is not there yet.
    TWin32MemoWindow& Memo() {
        Realize();
        return *FMemo;
    }

    TWSMemoEvents& FMemoEvents;
};
