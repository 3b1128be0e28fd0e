#include "MemoViewAccessible.h"

#include "MemoView.h"

#include <QAccessibleWidget>

#include <algorithm>

char16_t MemoDisplayChar(unsigned char C) {
    return MemoShownChar(char16_t(C));
}

QRect ToQRect(const TMemoRect& Rect) {
    return QRect(Rect.Left, Rect.Top, Rect.Width, Rect.Height);
}

QString MemoDisplayString(std::string_view Chars) {
    QString Result(qsizetype(Chars.size()), Qt::Uninitialized);
    QChar* Out = Result.data();
    for (std::size_t I = 0; I < Chars.size(); ++I)
        Out[I] = QChar(MemoDisplayChar(static_cast<unsigned char>(Chars[I])));
    return Result;
}

namespace {

// Screen readers see the lines on screen: offsets count from the first of them.
class TMemoViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoViewAccessible(TMemoView* View)
        : QAccessibleWidget(View, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        State.readOnly = true;
        State.multiLine = true;
        State.selectableText = true;
        return State;
    }

    QString text(QAccessible::Text Type) const override {
        if (Type == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(Type);
    }

    void selection(int Index, int* Start, int* End) const override {
        *Start = *End = 0;
        if (Index != 0)
            return;
        const TMemoPos From = std::max(Memo().SelStart(), Base());
        const TMemoPos To = std::min(Memo().SelStart() + Memo().SelLength(), Limit());
        if (From < To) {
            *Start = int(From - Base());
            *End = int(To - Base());
        }
    }
    int selectionCount() const override {
        int Start = 0, End = 0;
        selection(0, &Start, &End);
        return Start < End ? 1 : 0;
    }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int) override { Memo().Select(Memo().CaretPos(), 0); }
    void setSelection(int, int Start, int End) override {
        Memo().Select(Base() + Clamp(Start), Clamp(End) - Clamp(Start));
    }
    int cursorPosition() const override {
        return int(std::clamp(Memo().CaretPos(), Base(), Limit()) - Base());
    }
    void setCursorPosition(int Position) override { Memo().Select(Base() + Clamp(Position), 0); }
    QString text(int Start, int End) const override {
        Start = Clamp(Start);
        End = std::max(Start, Clamp(End));
        return MemoDisplayString(
            Memo().Text().View().substr(std::size_t(Base() + Start), std::size_t(End - Start)));
    }
    int characterCount() const override { return int(Limit() - Base()); }
    QRect characterRect(int Offset) const override {
        const QRect Rect = ToQRect(Memo().OffsetRect(Base() + Clamp(Offset)));
        return Rect.isEmpty() ? Rect : Rect.translated(View()->viewport()->mapToGlobal(QPoint()));
    }
    int offsetAtPoint(const QPoint& Point) const override {
        const QPoint At = View()->viewport()->mapFromGlobal(Point);
        const TMemoPos Pos = Memo().OffsetAt({At.x(), At.y()});
        return Pos < Base() || Pos > Limit() ? -1 : int(Pos - Base());
    }
    void scrollToSubstring(int Start, int) override {
        Memo().ScrollToOffset(Base() + Clamp(Start));
    }
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    TMemoView* View() const { return static_cast<TMemoView*>(widget()); }
    TMemoHost& Memo() const { return View()->Host(); }
    TMemoPos Base() const { return Memo().TopOffset(); }
    TMemoPos Limit() const { return Memo().VisibleEnd(); }
    int Clamp(int Offset) const { return std::clamp(Offset, 0, characterCount()); }
};

} // namespace

QAccessibleInterface* MemoViewAccessibleFactory(const QString&, QObject* Object) {
    if (auto* View = qobject_cast<TMemoView*>(Object))
        return new TMemoViewAccessible(View);
    return nullptr;
}
