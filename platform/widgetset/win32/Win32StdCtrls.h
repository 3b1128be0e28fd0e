#pragma once

// Inside the Win32 widget set only: labels, push buttons, check boxes and memos.

#include "Win32Handle.h"
#include "Win32MemoWindow.h"
#include "Win32OwnerDraw.h"

#include <optional>

// A control whose window grows from the place the layout gives it to the room its caption
// needs in the font it is drawn with: at other pixels per inch the font does not grow in step
// with the layout.
template <class TInterface> class TWin32CaptionSized : public TWin32Handle<TInterface> {
public:
    using TWin32Handle<TInterface>::TWin32Handle;

protected:
    // The room the caption needs, from its extent in the window's font.
    virtual SIZE Needed(SIZE Extent) const = 0;

    void ApplyBounds(const RECT& Pixels) override {
        FPlace = Pixels;
        Fit();
    }
    void ApplyFont(HFONT Font) override {
        TWin32Control::ApplyFont(Font);
        Fit();
    }
    void ApplyCaption(const String& Value) override {
        TWin32Control::ApplyCaption(Value);
        Fit();
    }
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override {
        FPlace = Pixels;
        return TWin32Control::MakeOuterWindow(Parent, Style, ExStyle, Pixels);
    }
    // The caption's extent in Font.
    SIZE CaptionExtent(HFONT Font) const;

private:
    void Fit();

    RECT FPlace{};
};

// A static text that takes the clicks on itself. It takes the size of its caption, as the
// described library's labels size themselves to their caption, and never less than its place.
class TWin32Label : public TWin32CaptionSized<TWSControl> {
public:
    explicit TWin32Label(TWSControlEvents& Events);

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
    SIZE Needed(SIZE Extent) const override { return Extent; }

private:
    TWin32Click FClick;
};

// A push button: Space presses it (Enter and its access key are the front end's).
class TWin32Button : public TWin32Handle<TWSControl> {
public:
    explicit TWin32Button(TWSControlEvents& Events);

    bool Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
};

// Its caption keeps the spacing to its box that it has at the layout's own pixels per inch.
class TWin32CheckBox : public TWin32CaptionSized<TWSCheckBox> {
public:
    explicit TWin32CheckBox(TWSControlEvents& Events);

    bool Checked() const override { return FChecked; }
    void SetChecked(bool Value) override;
    void SetAlignment(TLeftRight Value) override;

    bool Notified(UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

protected:
    HWND MakeOuterWindow(HWND Parent, DWORD Style, DWORD ExStyle, const RECT& Pixels) override;
    SIZE Needed(SIZE Extent) const override;

private:
    bool FChecked = false;
    // The layout's width, at 96 pixels per inch.
    int FLayoutWidth = 0;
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
