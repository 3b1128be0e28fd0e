#include "QtHandle.h"

#include <QAbstractScrollArea>
#include <QApplication>

#include <unordered_map>

namespace {

std::unordered_map<QWidget*, TWSControlEvents*>& Watched() {
    static std::unordered_map<QWidget*, TWSControlEvents*> Widgets;
    return Widgets;
}

// The events of the nearest watched widget at or above Widget.
TWSControlEvents* WatchedAbove(QWidget* Widget) {
    for (; Widget; Widget = Widget->parentWidget())
        if (const auto Found = Watched().find(Widget); Found != Watched().end())
            return Found->second;
    return nullptr;
}

void FocusMoved(QWidget* Old, QWidget* Now) {
    TWSControlEvents* From = WatchedAbove(Old);
    TWSControlEvents* To = WatchedAbove(Now);
    if (From == To)
        return;
    if (From)
        From->FocusChanged(false);
    if (To)
        To->FocusChanged(true);
}

} // namespace

void QtWatchFocus(QWidget* Widget, TWSControlEvents& Events) {
    Watched()[Widget] = &Events;
    // One connection to each application object there is.
    static QApplication* Connected = nullptr;
    if (auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
        App && App != Connected) {
        QObject::connect(App, &QApplication::focusChanged, FocusMoved);
        Connected = App;
    }
}

void QtForgetFocus(QWidget* Widget) {
    Watched().erase(Widget);
}

QWidget* QtWidget(const TWSControl* Handle) {
    const auto* Owner = dynamic_cast<const TQtWidgetOwner*>(Handle);
    return Owner ? Owner->Widget() : nullptr;
}

void QtSetParent(QWidget* Widget, TWSControl* Parent) {
    Widget->setParent(QtWidget(Parent));
}

void QtSetVisible(QWidget* Widget, bool Value) {
    // Hiding takes the focus from a control inside and gives it to none: the form keeps
    // it, where Qt would hand it to the next control (a covered one, maybe).
    QWidget* Focus = Widget->window()->focusWidget();
    if (!Value && Focus && (Focus == Widget || Widget->isAncestorOf(Focus)))
        Focus->clearFocus();
    Widget->setVisible(Value);
}

void QtSetColor(QWidget* Widget, TColor Value) {
    // A role rather than a fixed colour, so that the control follows the palette. The
    // face of forms and dialogs is the palette's window colour, whose text colour the
    // labels, check boxes and radio buttons on it are drawn in; clWindow is the page of
    // an edit control.
    const QPalette::ColorRole Role = Value == clWindow ? QPalette::Base : QPalette::Window;
    Widget->setBackgroundRole(Role);
    Widget->setAutoFillBackground(true);
    // A scrolling control's page is its viewport, which paints its own background.
    if (auto* Area = qobject_cast<QAbstractScrollArea*>(Widget))
        Area->viewport()->setBackgroundRole(Role);
}
