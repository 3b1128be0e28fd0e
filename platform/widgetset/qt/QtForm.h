#pragma once

// Inside the Qt widget set only.

#include "QtHandle.h"

// The form's window: passes the close request on to the form, and is a window to
// assistive technology (Qt would call a plain widget a client area).
class TFormWidget : public QWidget, public TAccessibleRole {
public:
    explicit TFormWidget(TWSControlEvents& Events)
        : FEvents(Events) {}
    QAccessible::Role AccessibleRole() const override { return QAccessible::Window; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    TWSControlEvents& FEvents;
};

// A form: a top-level window whose close box reports Closed.
class TQtForm : public TQtHandle<TWSForm, TFormWidget> {
public:
    explicit TQtForm(TWSControlEvents& Events);

    void SetBounds(const TRect& Bounds) override;
    void SetCaption(const String& Value) override;
    void SetBorderStyle(TBorderStyle Value) override;
    void SetStayOnTop(bool Value) override;
    void Show(bool Centred) override;
    void Close() override;

private:
    void ApplyWindowFlags();

    TBorderStyle FBorderStyle = bsSingle;
    bool FStayOnTop = false;
    QSize FSize;
};
