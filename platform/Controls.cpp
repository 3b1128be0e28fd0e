#include "Controls.h"

#include "Fonts.h"
#include "Forms.h"
#include "QtString.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
    : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner)
        std::erase(FOwner->FComponents, this);
}

void TComponent::DestroyComponents() {
    // Newest first: children go before the containers they were placed in.
    while (!FComponents.empty())
        delete FComponents.back();
}

TControl::TControl(TComponent* AOwner, QWidget* AHandle)
    : TComponent(AOwner)
    , FHandle(AHandle) {}

TControl::~TControl() {
    DestroyComponents();
    if (FParent)
        std::erase(FParent->FControls, this);
    delete FHandle;
}

void TControl::SetParent(TWinControl* Value) {
    if (Value == FParent)
        return;
    if (FParent)
        std::erase(FParent->FControls, this);
    FParent = Value;
    FHandle->setParent(Value ? Value->Handle() : nullptr);
    if (FParent) {
        FParent->FControls.push_back(this);
        UpdateHandleGeometry();
        FHandle->setVisible(FVisible);
        FParent->AlignControls();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateHandleGeometry();
    BoundsChanged();
}

void TControl::UpdateHandleGeometry() {
    FHandle->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    if (FParent) {
        // Hiding takes the focus from a control inside and gives it to none: the form
        // keeps it, where Qt would hand it to the next control (a covered one, maybe).
        QWidget* Focus = FHandle->window()->focusWidget();
        if (!Value && Focus && (Focus == FHandle || FHandle->isAncestorOf(Focus)))
            Focus->clearFocus();
        FHandle->setVisible(Value);
        FParent->AlignControls();
    }
}

bool TControl::Enabled() const {
    return FHandle->isEnabled();
}

void TControl::SetEnabled(bool Value) {
    FHandle->setEnabled(Value);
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
    CaptionChanged();
    UpdateAccessibleName();
}

void TControl::SetAccessibleName(const String& Value) {
    FAccessibleName = Value;
    UpdateAccessibleName();
}

namespace {

// "&Exit" reads as "Exit": an ampersand marks the next letter as the access key, and
// "&&" stands for one ampersand.
QString StripHotkey(const QString& Caption) {
    QString Result;
    Result.reserve(Caption.size());
    for (qsizetype I = 0; I < Caption.size(); ++I) {
        if (Caption[I] == u'&' && ++I == Caption.size())
            break;
        Result.append(Caption[I]);
    }
    return Result;
}

} // namespace

void TControl::UpdateAccessibleName() {
    FHandle->setAccessibleName(FAccessibleName.IsEmpty() ? StripHotkey(ToQString(FCaption))
                                                         : ToQString(FAccessibleName));
}

void TControl::SetFont(const TFont& Value) {
    FHandle->setFont(MakeFont(Value));
}

void TControl::SetColor(TColor Value) {
    if (Value == clDefault)
        return;
    // A role rather than a fixed colour, so that the control follows the palette. The
    // face of forms and dialogs is the palette's window colour, whose text colour the
    // labels, check boxes and radio buttons on it are drawn in; clWindow is the page of
    // an edit control.
    const QPalette::ColorRole Role = Value == clWindow ? QPalette::Base : QPalette::Window;
    FHandle->setBackgroundRole(Role);
    FHandle->setAutoFillBackground(true);
    // A scrolling control's page is its viewport, which paints its own background.
    if (auto* Area = qobject_cast<QAbstractScrollArea*>(FHandle))
        Area->viewport()->setBackgroundRole(Role);
}

TWinControl::~TWinControl() {
    // While the list of controls is still there for the children to leave it.
    DestroyComponents();
    // Controls owned elsewhere stay alive: they lose their parent, and their handles are
    // taken out of this one before it goes.
    for (TControl* C : FControls) {
        C->FParent = nullptr;
        C->FHandle->setParent(nullptr);
    }
}

void TWinControl::SetBorderWidth(int Value) {
    FBorderWidth = Value;
    AlignControls();
}

void TWinControl::BoundsChanged() {
    AlignControls();
}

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

void TControl::Click() {
    Application->Dispatch(OnClick, this);
}
