#pragma once

// Inside the Qt widget set only: a read-only text box for texts of any size, on a TMemoHost.
// The text is kept as the caller's String (8-bit, Latin-1 to the eye); the host lays it out,
// keeps the caret and selection and paints; this widget draws for it, runs the timers, the
// scroll bars, the context menu and accessibility, and turns Qt's events into its calls.

#include "MemoHost.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QList>

#include <functional>

class TMemoView : public QAbstractScrollArea, private TMemoSite {
    Q_OBJECT

public:
    explicit TMemoView(QWidget* Parent = nullptr);

    // A press and release of the left button inside the text, selecting or not.
    std::function<void()> Clicked;
    // What a copy the user asks for (a key, the menu) does, so that it runs where the program
    // shows its errors, such as running out of memory; unset, the view copies its selection.
    std::function<void()> CopyRequested;
    ~TMemoView() override;

    // Shares Text's characters; clears the selection and goes back to the top.
    void SetText(const String& Text);
    const String& Text() const { return FHost.Text(); }

    void SetWordWrap(bool Value);
    bool WordWrap() const { return FHost.WordWrap(); }
    // The view never changes its text; its caret shows while it has the focus, read-only or not.
    void SetReadOnly(bool Value) { FHost.SetReadOnly(Value); }
    bool ReadOnly() const { return FHost.ReadOnly(); }

    void SelectAll() { FHost.SelectAll(); }
    // Selects Length bytes from Start (both clamped to the text); the caret goes to the end.
    void Select(qsizetype Start, qsizetype Length) { FHost.Select(Start, Length); }
    qsizetype SelStart() const { return FHost.SelStart(); }
    qsizetype SelLength() const { return FHost.SelLength(); }
    // The selected characters, shared with the text, not copied.
    String SelText() const { return FHost.SelText(); }
    qsizetype CaretPos() const { return FHost.CaretPos(); }
    // Puts the selection on the clipboard; an empty selection leaves the clipboard alone.
    void CopyToClipboard() const { FHost.CopyToClipboard(); }

    // Moving the view, as the keys and the scroll bar do.
    void ScrollLines(qsizetype Count) { FHost.ScrollLines(Count); }
    void ScrollPages(qsizetype Count) { FHost.ScrollPages(Count); }
    void ScrollToTop() { FHost.ScrollToTop(); }
    void ScrollToEnd() { FHost.ScrollToEnd(); }
    // Brings the line that holds Offset to the top (or as near as the end of the text allows).
    void ScrollToOffset(qsizetype Offset) { FHost.ScrollToOffset(Offset); }

    // What is on screen: the start of each line shown (the last one may be cut off at the
    // bottom), the end of the last fully shown line, and how many lines fit fully.
    qsizetype TopOffset() const { return FHost.TopOffset(); }
    QList<qsizetype> VisibleLineStarts() const;
    qsizetype VisibleEnd() const { return FHost.VisibleEnd(); }
    int VisibleLineCount() const { return FHost.VisibleLineCount(); }

    // Where a text offset is drawn (its line's rectangle, from the caret's left edge), in
    // viewport coordinates; empty when the offset is not on screen. And the reverse.
    QRect OffsetRect(qsizetype Offset) const;
    qsizetype OffsetAt(QPoint ViewportPos) const;
    // The width, in pixels, that lines are wrapped to.
    double WrapWidth() const { return FHost.WrapWidth(); }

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
    void Measure(TMemoModel& Target) override;
    void SyncScrollBars() override;
    void Moved(unsigned Changes) override;
    void Repaint() override { viewport()->update(); }
    void SetDragTimer(bool On) override;
    void PutOnClipboard(const String& Text) override;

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
