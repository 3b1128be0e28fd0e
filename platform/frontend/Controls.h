#pragma once

#include "Classes.h"
#include "WidgetSet.h"

#include <memory>
#include <string_view>
#include <vector>

class TForm;
class TWinControl;

// What a caption's ampersands mean: an ampersand marks the next character as the access
// key, and "&&" stands for one ampersand.
struct TAccessKeyCaption {
    // The caption as shown, without the markers.
    String Text;
    // The first marked character, upper-case; 0 for none.
    char32_t Key = 0;
};
TAccessKeyCaption ParseAccessKey(std::string_view Caption);
// Key as an access key compares: upper-case.
char32_t AccessKeyCase(char32_t Key);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A visible control. Each control owns one handle, made by the widget set, and tells it
// what to show; the handle tells the control what the user did.
class TControl : public TComponent, protected virtual TWSControlEvents {
public:
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* Value);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);

    // What assistive technology calls the control: the caption without its access-key
    // marker, unless a description of its own is given (for controls without a caption).
    const String& AccessibleName() const { return FShownName; }
    void SetAccessibleName(const String& Value);

    // The control's own font, else its parent's.
    TFont Font() const;
    void SetFont(const TFont& Value);
    void SetColor(TColor Value);

    // Shown and enabled, and so is every control around it up to its form.
    bool CanFocus() const;
    // Whether Tab stops at the control.
    virtual bool TabStop() const { return false; }
    // Gives the control the keyboard focus, as Tab does.
    void SetFocus() { FHandle->SetFocus(); }

    TNotifyEvent OnClick;

    // The widget set's handle, which only the widget set looks into.
    TWSControl* Handle() const { return FHandle.get(); }

protected:
    explicit TControl(TComponent* AOwner);
    // Each class of control makes its handle in its constructor and hands it over here;
    // the control keeps it, and the class its own view of it.
    template <class THandle> THandle* TakeHandle(std::unique_ptr<THandle> AHandle) {
        THandle* Typed = AHandle.get();
        FHandle = std::move(AHandle);
        return Typed;
    }

    // Runs OnClick through the application's single dispatch point.
    void Click();
    void Clicked() override { Click(); }
    virtual void BoundsChanged() {}
    // What the control's access key does; false for a control that takes none.
    virtual bool AccessKeyPressed() { return false; }
    // What Enter does while the control has the focus; false when it does nothing.
    virtual bool EnterPressed() { return false; }
    // Keeps the form's ActiveControl.
    void FocusChanged(bool Focused) override;

private:
    void UpdateAccessibleName();

    std::unique_ptr<TWSControl> FHandle;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    String FCaption;
    String FAccessibleName;
    String FShownName;
    std::unique_ptr<TFont> FFont;

    friend class TWinControl;
    friend class TForm;
};

// The form that Control lies in (itself, for a form); nullptr for none.
TForm* GetParentForm(const TControl* Control);

// A control that holds other controls and lays out the aligned ones.
class TWinControl : public TControl {
public:
    const std::vector<TControl*>& Controls() const { return FControls; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);

    // Places the aligned children: top ones from the top down, then the client one in
    // what is left, inside the border and bevels.
    void AlignControls();

    ~TWinControl() override;

protected:
    using TControl::TControl;
    virtual int BevelSize() const { return 0; }
    void BoundsChanged() override;

private:
    std::vector<TControl*> FControls;
    int FBorderWidth = 0;

    friend class TControl;
};
