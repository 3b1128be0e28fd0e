#pragma once

// Inside the Qt widget set only.

#include "QtHandle.h"

#include <cstdint>
#include <functional>
#include <memory>

// The form's window: passes the close request on to the form, and is a window to
// assistive technology (Qt would call a plain widget a client area). Tells PropertyChanged
// each property of its X window that changes.
class TFormWidget : public QWidget, public TAccessibleRole {
public:
    explicit TFormWidget(TWSControlEvents& Events)
        : FEvents(Events) {}
    QAccessible::Role AccessibleRole() const override { return QAccessible::Window; }

    std::function<void(std::uint32_t Atom)> PropertyChanged;

protected:
    void closeEvent(QCloseEvent* Event) override;
    // A window of fixed size is never maximized: Qt's own title bar on Wayland offers it,
    // whatever the window's flags, as a compositor's keys may.
    void changeEvent(QEvent* Event) override;
    // Enter that no control took goes to the front end.
    void keyPressEvent(QKeyEvent* Event) override;
    bool nativeEvent(const QByteArray& EventType, void* Message, qintptr* Result) override;

private:
    TWSControlEvents& FEvents;
};

// A form: a top-level window whose close box reports Closed.
class TQtForm : public TQtHandle<TWSForm, TFormWidget> {
public:
    explicit TQtForm(TWSControlEvents& Events);
    ~TQtForm() override;

    void SetBounds(const TRect& Bounds) override;
    void SetCaption(const String& Value) override;
    void SetBorderStyle(TBorderStyle Value) override;
    void SetStayOnTop(bool Value) override;
    void Show(bool Centred) override;
    void Close() override;

private:
    struct TX11;

    void ApplyWindowFlags();
    QRect CentredClientArea(const QMargins& Frame) const;
    void PropertyChanged(std::uint32_t Atom);

    TBorderStyle FBorderStyle = bsSingle;
    bool FStayOnTop = false;
    QSize FSize;
    // What the form asks of the X server and the window manager beyond Qt; none elsewhere.
    std::unique_ptr<TX11> FX11;
    // Centred without the frame, which the window manager tells only after mapping.
    bool FCentreOnFrame = false;
};
