#pragma once

#include "String.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TWinControl;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A form's frame, or whether a control has a border (bsNone or bsSingle).
enum TBorderStyle { bsNone, bsSingle, bsDialog };

// Colours the layout names; each stands for a role of the desktop's palette, so the
// window follows light and dark themes: clBtnFace is the window colour, clWindow the
// base colour of text pages. Text is drawn in the colour the palette pairs with them.
enum TColor { clDefault, clBtnFace, clWindow };

struct TFont {
    String Name;
    int Height = 0; // negative: character height in pixels, as the layout gives it
    bool Bold = false;
};

// A component owns the components created with it as owner and frees them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }

protected:
    void DestroyComponents();

private:
    String FName;
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};

// A visible control. Each control owns one widget of the toolkit (its Handle); the
// handle is created with the control and placed by Parent, bounds and alignment.
class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* Value);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const;
    void SetEnabled(bool Value);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);

    // What assistive technology calls the control: the caption without its access-key
    // marker, unless a description of its own is given (for controls without a caption).
    void SetAccessibleName(const String& Value);

    void SetFont(const TFont& Value);
    void SetColor(TColor Value);

    TNotifyEvent OnClick;

    QWidget* Handle() const { return FHandle; }

protected:
    TControl(TComponent* AOwner, QWidget* AHandle);

    // Runs OnClick through the application's single dispatch point.
    void Click();
    virtual void CaptionChanged() {}
    virtual void BoundsChanged() {}
    virtual void UpdateHandleGeometry();

private:
    void UpdateAccessibleName();

    QWidget* FHandle;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    TAlign FAlign = alNone;
    String FCaption;
    String FAccessibleName;

    friend class TWinControl;
};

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
