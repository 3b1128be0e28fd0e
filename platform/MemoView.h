#pragma once

// Inside the platform layer only: a read-only text box for texts of any size.
//
// The text is kept as the caller's byte array (8-bit, Latin-1 to the eye) and only the lines
// on screen are ever laid out. The view's position is the byte offset of its first line; lines
// below are found by wrapping forward from there, lines above by wrapping forward from a safe
// point a bounded distance back. The lines met on the way are kept in a chain, so moving down
// and back up again always shows the same lines.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QFont>
#include <QList>

#include <array>
#include <deque>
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
    bool WordWrap() const { return FWordWrap; }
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
    qsizetype CaretPos() const { return FCaret; }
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
    // One screen line: characters [Start, End) are drawn, the next line begins at Next.
    // End < Next where a line break (or, at the join of two chains, nothing) is skipped.
    struct TLine {
        qsizetype Start = 0;
        qsizetype End = 0;
        qsizetype Next = 0;
        bool Hard = false; // ends with a line break or the end of the text
    };
    // Consecutive lines, as wrapped forward from one another; Top indexes the first one shown.
    struct TChain {
        std::deque<TLine> Lines;
        std::size_t Top = 0;
    };

    qsizetype Size() const { return FText.size(); }
    bool IsBreak(qsizetype Pos) const;
    bool EndsWithBreak() const;
    TLine LayoutLine(qsizetype Start) const;
    bool IsLast(const TLine& Line) const;
    qsizetype AnchorAtOrBefore(qsizetype Pos) const;
    double TextWidth(qsizetype From, qsizetype To) const;
    qsizetype CaretEnd(const TLine& Line) const;

    void ExtendDown(TChain& Chain, std::size_t Index) const;
    std::size_t ExtendUp(TChain& Chain, std::size_t Index, std::size_t Count) const;
    void ResetAt(TChain& Chain, qsizetype Pos, bool ExactStart) const;
    void ResetAtEnd(TChain& Chain) const;
    void ClampTop(TChain& Chain) const;
    void Trim() const;
    std::ptrdiff_t FindLine(qsizetype Pos) const;

    void EnsureLayout() const;
    void InvalidateLayout(qsizetype KeepTop);
    void UpdateMetrics();
    void UpdateScrollBars() const;
    bool AtEnd() const;
    int BarValue() const;
    int ToBar(qsizetype Offset) const;
    qsizetype FromBar(int Value) const;
    void OnScrollAction(int Action);
    void FollowScrollBar(int Value);
    void ViewChanged();

    int FullRows() const;
    int DrawnRows() const;
    int LineLeft() const;
    qsizetype CurrentTop() const;
    void SyncScrollBar() const;

    void MoveCaret(qsizetype Pos, bool Extend, bool KeepX = false);
    void MoveLines(qsizetype Count, bool Extend, bool ScrollToo);
    void EnsureCaretVisible();
    qsizetype PosInLine(const TLine& Line, double X) const;
    qsizetype PrevPos(qsizetype Pos) const;
    qsizetype NextPos(qsizetype Pos) const;
    qsizetype WordLeft(qsizetype Pos) const;
    qsizetype WordRight(qsizetype Pos) const;
    void SelectWordAt(qsizetype Pos);
    void DragTo(QPoint ViewportPos);
    void RestartBlink();
    void UserAction(const std::function<void()>& Action);
    void NotifySelection();
    bool HandlesKey(const QKeyEvent* Event) const;

    QByteArray FText;
    bool FWordWrap = true;
    bool FReadOnly = true;
    qsizetype FAnchor = 0;
    qsizetype FCaret = 0;
    double FCaretX = -1; // the column kept by up and down moves; < 0: take the caret's

    QFont FFont;
    std::array<double, 256> FAdvance{};
    int FLineHeight = 1;
    int FAscent = 1;

    mutable TChain FChain;
    mutable bool FLayoutDirty = true;
    mutable qsizetype FDirtyTop = 0;
    mutable bool FBarsDirty = true;
    mutable qsizetype FEndTop = 0;
    mutable qsizetype FPageBytes = 1;
    mutable double FWidestLine = 0;
    mutable bool FSyncing = false;
    mutable int FLayoutWidth = -1;

    int FWheelRest = 0;
    bool FDragging = false;
    QPoint FDragPos;
    QBasicTimer FDragTimer;
    QBasicTimer FBlinkTimer;
    bool FCaretShown = false;
};
