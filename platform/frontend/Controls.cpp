/*
 * Keeps each control's state in fields and mirrors it to the widget set's handle. Parent links
 * form a tree: a change of parent, visibility or alignment makes the parent lay out its aligned
 * children again, and new bounds carry the layout down into nested containers. Walking the links
 * up finds the form, whose FActiveControl follows the focus reports.
 */
#include "Controls.h"

#include "Forms.h"

#include <algorithm>
#include <cwctype>

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner) {}

TControl::~TControl() {
    DestroyComponents();
    // Needs FParent still in place, as the form is found by walking up the parents.
    if (TForm* Form = GetParentForm(this); Form && Form->FActiveControl == this)
        Form->FActiveControl = nullptr;
    if (FParent)
        std::erase(FParent->FControls, this);
    // The handle may report the focus leaving as it goes: no form hears of it.
    FParent = nullptr;
}

TForm* GetParentForm(const TControl* Control) {
    while (Control->Parent())
        Control = Control->Parent();
    // Gives nullptr when the topmost control is no form, and also while a form's base destructor
    // frees its children: the object is no longer a TForm then, so they leave its FActiveControl
    // alone.
    return dynamic_cast<TForm*>(const_cast<TControl*>(Control));
}

// The topmost control's own flags are not looked at, since the loop ends where there is no parent.
// A control outside a form cannot take the focus.
bool TControl::CanFocus() const {
    for (const TControl* C = this; C->FParent; C = C->FParent)
        if (!C->FVisible || !C->FEnabled)
            return false;
    return GetParentForm(this) != nullptr;
}

void TControl::FocusChanged(bool Focused) {
    TForm* Form = GetParentForm(this);
    if (!Form || Form == this)
        return;
    // A loss reported after another control has gained the focus must not clear that control's
    // entry.
    if (Focused)
        Form->FActiveControl = this;
    else if (Form->FActiveControl == this)
        Form->FActiveControl = nullptr;
}

void TControl::SetParent(TWinControl* Value) {
    if (Value == FParent)
        return;
    if (FParent)
        std::erase(FParent->FControls, this);
    FParent = Value;
    FHandle->SetParent(Value ? Value->Handle() : nullptr);
    if (FParent) {
        FParent->FControls.push_back(this);
        FHandle->SetBounds({FLeft, FTop, FWidth, FHeight});
        // SetVisible only records the flag while there is no parent, so the handle learns of it
        // here.
        FHandle->SetVisible(FVisible);
        FParent->AlignControls();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    FHandle->SetBounds({FLeft, FTop, FWidth, FHeight});
    BoundsChanged();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    if (FParent) {
        FHandle->SetVisible(Value);
        FParent->AlignControls();
    }
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    FHandle->SetEnabled(Value);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign)
        return;
    FAlign = Value;
    if (FParent)
        FParent->AlignControls();
}

void TControl::SetCaption(const String& Value) {
    FCaption = Value;
    FHandle->SetCaption(Value);
    UpdateAccessibleName();
}

void TControl::SetAccessibleName(const String& Value) {
    FAccessibleName = Value;
    UpdateAccessibleName();
}

char32_t AccessKeyCase(char32_t Key) {
    return static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(Key)));
}

// Drops each marker and keeps the character after it: "&Cut && &Paste" gives the text "Cut &
// Paste" and the key 'C', as later marks do not replace the first. An ampersand at the very end is
// dropped.
TAccessKeyCaption ParseAccessKey(std::string_view Caption) {
    TAccessKeyCaption Result;
    std::string Text;
    Text.reserve(Caption.size());
    for (std::size_t I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == '&') {
            if (++I == Caption.size())
                break;
            // The characters are 8-bit: each stands for the code point of its value.
            if (Caption[I] != '&' && Result.Key == 0)
                Result.Key = AccessKeyCase(static_cast<unsigned char>(Caption[I]));
        }
        Text += Caption[I];
    }
    Result.Text = String(Text);
    return Result;
}

void TControl::UpdateAccessibleName() {
    FShownName = FAccessibleName.IsEmpty() ? ParseAccessKey(FCaption.View()).Text : FAccessibleName;
    FHandle->SetAccessibleName(FShownName);
}

TFont TControl::Font() const {
    if (FFont)
        return *FFont;
    return FParent ? FParent->Font() : TFont();
}

void TControl::SetFont(const TFont& Value) {
    FFont = std::make_unique<TFont>(Value);
    FHandle->SetFont(Value);
}

void TControl::SetColor(TColor Value) {
    if (Value != clDefault)
        FHandle->SetColor(Value);
}

void TControl::Click() {
    Application->Dispatch(OnClick, this);
}

TWinControl::~TWinControl() {
    // While the list of controls is still there for the children to leave it.
    DestroyComponents();
    // Controls owned elsewhere stay alive: they lose their parent, and their handles are
    // taken out of this one before it goes.
    for (TControl* C : FControls) {
        C->FParent = nullptr;
        C->FHandle->SetParent(nullptr);
    }
}

void TWinControl::SetBorderWidth(int Value) {
    FBorderWidth = Value;
    AlignControls();
}

void TWinControl::BoundsChanged() {
    AlignControls();
}

// Each pass cuts the strips of one kind from the rectangle L, T, R, B that remains. At 200 by 100
// with an inset of 1, a top child 20 high gets 198 by 20 at (1, 1), and a client one 198 by 78 at
// (1, 21). The client pass must come last to get what the others leave; it cuts nothing off, so
// several client children would share one rectangle.
void TWinControl::AlignControls() {
    const int Inset = FBorderWidth + BevelSize();
    int L = Inset, T = Inset, R = Width() - Inset, B = Height() - Inset;
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient})
        for (TControl* C : FControls) {
            if (!C->Visible() || C->Align() != Kind)
                continue;
            switch (Kind) {
            case alTop:
                C->SetBounds(L, T, R - L, C->Height());
                T += C->Height();
                break;
            case alBottom:
                B -= C->Height();
                C->SetBounds(L, B, R - L, C->Height());
                break;
            case alLeft:
                C->SetBounds(L, T, C->Width(), B - T);
                L += C->Width();
                break;
            case alRight:
                R -= C->Width();
                C->SetBounds(R, T, C->Width(), B - T);
                break;
            default:
                C->SetBounds(L, T, std::max(0, R - L), std::max(0, B - T));
            }
        }
}
