#pragma once

// Inside the Qt widget set only.

#include <QMouseEvent>

#include <functional>

// A widget that takes the mouse clicks on itself (press and release of the left button
// inside it): they do not fall through to its parent.
template <class TWidget> class TClickableWidget : public TWidget {
public:
    using TWidget::TWidget;
    std::function<void()> Clicked;

protected:
    void mousePressEvent(QMouseEvent* Event) override {
        FPressed = Event->button() == Qt::LeftButton;
        Event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        const bool Inside = this->rect().contains(Event->position().toPoint());
        if (FPressed && Event->button() == Qt::LeftButton && Inside && Clicked)
            Clicked();
        FPressed = false;
        Event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* Event) override { mousePressEvent(Event); }

private:
    bool FPressed = false;
};
