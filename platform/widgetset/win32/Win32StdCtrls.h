#pragma once

// Inside the Win32 widget set only: labels, push buttons, check boxes and memos.

#include "Win32Handle.h"
#include "Win32MemoWindow.h"

#include <optional>

// A static text that takes the clicks on itself.
class TWin32Label : public TWin32Handle<TWSControl> {
public:
    explicit TWin32Label(TWSControlEvents& Events);

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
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
    const String& Text() const override;
    void SelectAll() override { Memo().SelectAll(); }
    String SelText() const override;
    void SetReadOnly(bool Value) override { Memo().SetReadOnly(Value); }
    void SetWordWrap(bool Value) override { Memo().SetWordWrap(Value); }
    void SetScrollBars(TScrollStyle Value) override;
    void SetBorderStyle(TBorderStyle Value) override;

protected:
    // A memo is a page of text unless it says otherwise.
    void ApplyColor(TColor Value) override;
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;

private:
    // The memo window's host, made now if it is not there yet.
    TMemoHost& Memo() {
        Realize();
        return FMemo->Host();
    }

    TWSMemoEvents& FMemoEvents;
};
