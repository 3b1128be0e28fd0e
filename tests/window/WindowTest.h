#pragma once

#include "LayoutGeometry.h"
#include "QtHandle.h"
#include "uF_lorem.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

inline QRect ToQRect(const Layout::TBox& Box) {
    return QRect(Box.Left, Box.Top, Box.Width, Box.Height);
}

// The Qt widget that shows a control.
inline QWidget* W(const TControl* Control) {
    return QtWidget(Control->Handle());
}

inline QString SpinText(TSpinEdit* Spin) {
    return W(Spin)->findChild<QLineEdit*>()->text();
}

// The message boxes the program shows while one of these lives: each is read as it comes up,
// then answered with OK, as a user would.
class TShownBoxes : public QObject {
public:
    struct TBox {
        QString Caption, Text;
    };
    TShownBoxes() { qApp->installEventFilter(this); }
    ~TShownBoxes() override { qApp->removeEventFilter(this); }

    std::vector<TBox> Boxes;
    // Runs while each box is up.
    std::function<void()> WhileShown;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        auto* Box = qobject_cast<QMessageBox*>(Object);
        if (Box && Event->type() == QEvent::Show) {
            Boxes.push_back({Box->windowTitle(), Box->text()});
            if (WhileShown)
                WhileShown();
            QMetaObject::invokeMethod(
                Box, [Box] { Box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// A freshly started main window for each test, shown as the program shows it.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        Application->SetTitle("Lorem Filler");
        Application->CreateForm(frmLorem);
        Form = frmLorem;
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W(Form)));
        QApplication::setActiveWindow(W(Form));
        ASSERT_TRUE(QTest::qWaitForWindowActive(W(Form)));
    }
    void TearDown() override {
        delete frmLorem;
        frmLorem = nullptr;
    }

    static QByteArray ClipboardText() {
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
        return Data ? Data->data(QStringLiteral("text/plain")) : QByteArray();
    }
    static void SetClipboard(const QString& Text) { QGuiApplication::clipboard()->setText(Text); }

    // Clicks as the window system delivers them: to whatever lies at that point.
    void ClickAt(const QWidget* Widget, QPoint Where) {
        const QPoint InWindow = Widget->mapTo(W(Form), Where);
        QTest::mouseClick(W(Form)->windowHandle(), Qt::LeftButton, {}, InWindow);
    }
    void ClickAt(const TControl* Control, QPoint Where) { ClickAt(W(Control), Where); }
    void ClickAt(const TControl* Control) { ClickAt(Control, W(Control)->rect().center()); }

    // A key as the X server delivers it to the window, with its text: Delete brings
    // U+007F and BackSpace U+0008, Ctrl with a letter that letter's control code, Alt with
    // a letter the letter itself; keypad Delete and the keys that move the cursor bring
    // none. Access keys and shortcuts see it first, then the control with the focus.
    static QString X11Text(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
        switch (Key) {
        case Qt::Key_Delete:
            return Modifiers & Qt::KeypadModifier ? QString() : QStringLiteral("\x7f");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        default:
            break;
        }
        if (Key >= Qt::Key_A && Key <= Qt::Key_Z) {
            const int Letter = Key - Qt::Key_A;
            if (Modifiers & Qt::ControlModifier)
                return QString(QChar(Letter + 1));
            return QString(QChar((Modifiers & Qt::ShiftModifier ? u'A' : u'a') + Letter));
        }
        if (Key >= Qt::Key_Space && Key <= Qt::Key_AsciiTilde)
            return QString(QChar(Key));
        return {};
    }
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Click, W(Form)->windowHandle(), Key, X11Text(Key, Modifiers),
                            Modifiers);
    }

    TfrmLorem* Form = nullptr;
};
