#pragma once

// Inside the platform layer only: a read-only text box for texts of any size, the Qt host of
// a TMemoModel. The text is kept as the caller's byte array (8-bit, Latin-1 to the eye), which
// the model reads; the model lays it out and keeps the caret and selection, and this widget
// draws what it says, runs the timers and the scroll bars and turns Qt's events into its
// commands.

#include "MemoModel.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QFont>
#include <QList>

#include <functional>

class TMemoView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TMemoView(QWidget* Parent = nullptr);

    // A press and release of the left button inside the text, selecting or not.
    std::function<void()> Clicked;
    // Runs what the user asks of the view (a copy) where the program shows its errors, such as
    // running out of memory; unset, the view runs it itself.
    std::function<void(const std::function<void()>& Action)> Dispatch;
    ~TMemoView() override;

    // Shares Text's bytes; clears the selection and goes back to the top.
    void SetText(const QByteArray& Text);
    const QByteArray& Text() const { return FText; }

    void SetWordWrap(bool Value);
    bool WordWrap() const { return FModel.WordWrap(); }
    // The view never changes its text; read-only only decides whether the caret is shown.
    void SetReadOnly(bool Value);
    bool ReadOnly() const { return FReadOnly; }

    void SelectAll();
    // Selects Length bytes from Start (both clamped to the text); the caret goes to the end.
    void Select(qsizetype Start, qsizetype Length);
    qsizetype SelStart() const;
    qsizetype SelLength() const;
    // The whole text itself (shared, not copied) when everything is selected.
    QByteArray SelText() const;
    qsizetype CaretPos() const { return FModel.CaretPos(); }
    // Puts the selection on the clipboard; an empty selection leaves the clipboard alone.
    void CopyToClipboard() const;

    // Moving the view, as the keys and the scroll bar do.
    void ScrollLines(qsizetype Count);
    void ScrollPages(qsizetype Count);
    void ScrollToTop();
    void ScrollToEnd();
    // Brings the line that holds Offset to the top (or as near as the end of the text allows).
    void ScrollToOffset(qsizetype Offset);

    // What is on screen: the start of each line shown (the last one may be cut off at the
    // bottom), the end of the last fully shown line, and how many lines fit fully.
    qsizetype TopOffset() const;
    QList<qsizetype> VisibleLineStarts() const;
    qsizetype VisibleEnd() const;
    int VisibleLineCount() const;

    // Where a text offset is drawn (its line's rectangle, from the caret's left edge), in
    // viewport coordinates; empty when the offset is not on screen. And the reverse.
    QRect OffsetRect(qsizetype Offset) const;
    qsizetype OffsetAt(QPoint ViewportPos) const;
    // The width, in pixels, that lines are wrapped to.
    double WrapWidth() const;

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
    qsizetype Size() const { return FText.size(); }
    template <class F> auto Ask(F Question) const;
    TMemoModel& Model();
    void LayOut();
    void Invalidated();
    void Changed();
    void Measure(TMemoModel& Target, QFont& Font, int& Ascent) const;
    void SyncScrollBars();
    void OnScrollAction(int Action);
    void DragTo(QPoint ViewportPos);
    void RestartBlink();
    void UserAction(const std::function<void()>& Action);
    void NotifySelection();

    QByteArray FText;
    TMemoModel FModel;
    bool FReadOnly = true;
    bool FSyncing = false;

    // The font as drawn and its sizes, measured on first use after each change of font: a
    // memo is made before it is given its font, and a work buffer may never be drawn.
    QFont FFont;
    int FAscent = 1;
    bool FMetricsStale = true;

    bool FDragging = false;
    QPoint FDragPos;
    QBasicTimer FDragTimer;
    QBasicTimer FBlinkTimer;
    bool FCaretShown = false;
};
