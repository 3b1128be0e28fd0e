#pragma once

// What every handle of the Qt widget set does with its widget, and the widget behind a handle
// (QtWidget), which code beside the widget set that drives its widgets reaches too.

#include "Fonts.h"
#include "QtString.h"
#include "QtWidgetSet.h"

#include <QAccessible>
#include <QWidget>

// The widget of a handle of this widget set.
class TQtWidgetOwner {
public:
    virtual QWidget* Widget() const = 0;

protected:
    ~TQtWidgetOwner() = default;
};

// The role a widget of ours has for assistive technology, where Qt's own choice for its
// class would be wrong (RoleAccessible in QtWidgetSet.cpp asks for it).
class TAccessibleRole {
public:
    virtual QAccessible::Role AccessibleRole() const = 0;

protected:
    ~TAccessibleRole() = default;
};

// The widget behind a handle of this widget set; nullptr for none.
QWidget* QtWidget(const TWSControl* Handle);
// Events hears where the keyboard focus moves: to Widget or a widget inside it, or away.
void QtWatchFocus(QWidget* Widget, TWSControlEvents& Events);
void QtForgetFocus(QWidget* Widget);
void QtSetParent(QWidget* Widget, TWSControl* Parent);
void QtSetVisible(QWidget* Widget, bool Value);
void QtSetColor(QWidget* Widget, TColor Value);

// A handle of the interface TInterface over one widget of the class TWidget, which it owns.
template <class TInterface, class TWidget>
class TQtHandle : public TInterface, public TQtWidgetOwner {
public:
    TQtHandle(TWidget* AWidget, TWSControlEvents& Events)
        : FWidget(AWidget) {
        QtWatchFocus(FWidget, Events);
    }
    ~TQtHandle() override {
        QtForgetFocus(FWidget);
        delete FWidget;
    }
    TQtHandle(const TQtHandle&) = delete;
    TQtHandle& operator=(const TQtHandle&) = delete;

    TWidget* Widget() const override { return FWidget; }

    void SetParent(TWSControl* Parent) override { QtSetParent(FWidget, Parent); }
    void SetBounds(const TRect& Bounds) override {
        FWidget->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    }
    void SetVisible(bool Value) override { QtSetVisible(FWidget, Value); }
    void SetEnabled(bool Value) override { FWidget->setEnabled(Value); }
    // Controls that show no caption keep it to themselves.
    void SetCaption(const String&) override {}
    void SetFont(const TFont& Value) override { FWidget->setFont(MakeFont(Value)); }
    void SetColor(TColor Value) override { QtSetColor(FWidget, Value); }
    void SetAccessibleName(const String& Value) override {
        FWidget->setAccessibleName(ToQString(Value));
    }
    void SetFocus() override { FWidget->setFocus(Qt::TabFocusReason); }

private:
    TWidget* FWidget;
};
