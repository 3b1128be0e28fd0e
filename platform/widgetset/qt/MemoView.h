#pragma once

// Inside the Qt widget set only: a read-only text box for texts of any size, on a TMemoHost,
// which it hands out. The text is the caller's String (8-bit, Latin-1 to the eye); the host
// lays it out, keeps the caret and selection and paints; this widget draws for it, runs the
// timers, the scroll bars, the context menu and accessibility, and turns Qt's events into its
// calls.

#include "MemoHost.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>

#include <functional>

class TMemoView : public QAbstractScrollArea, private TMemoSite {
    Q_OBJECT

public:
    explicit TMemoView(QWidget* Parent = nullptr);
    ~TMemoView() override;

    // The memo itself: its text, selection, scrolling and what is on screen, in viewport
    // coordinates.
    TMemoHost& Host() { return FHost; }
    const TMemoHost& Host() const { return FHost; }

    // A press and release of the left button inside the text, selecting or not.
    std::function<void()> Clicked;
    // The copy the user asks for (a key, the menu): the program's copy, which runs where the
    // program shows its errors, such as running out of memory. Unset, nothing is copied.
    std::function<void()> CopyRequested;

protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    // The host's site.
    TMemoPoint ViewSize() const override;
    bool Shown() const override { return isVisible(); }
    void Measure(TMemoLines& Target) override;
    void SyncScrollBars() override;
    void CaretOrSelectionChanged(unsigned Changes) override;
    void Repaint() override { viewport()->update(); }
    void SetDragTimer(bool On) override;

    void OnScrollAction(int Action);
    void RestartBlink();
    void RequestCopy();
    void NotifySelection();

    TMemoHost FHost{*this};
    bool FSyncing = false;

    // The font as drawn and its ascent, measured with the advances.
    QFont FFont;
    int FAscent = 1;

    QBasicTimer FDragTimer;
    QBasicTimer FBlinkTimer;
    bool FCaretShown = false;
};
