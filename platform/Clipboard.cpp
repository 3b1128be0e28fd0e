#include "Clipboard.h"

#include "ClipboardKeeper.h"
#include "Forms.h"
#include "SelectionServer.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QtGui/qguiapplication_platform.h>

#include <memory>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// On X11 the program serves the clipboard itself: Qt's own answers decode the text into 16-bit
// characters (a passing copy twice its size) and tie pieces of a large text to whichever
// transfer matches first. Qt owns nothing of the text on the wire; the selection server, on
// Qt's connection, answers every request from the shared bytes while the event loop runs on.
class TClipboardOwner : public QObject, public QAbstractNativeEventFilter {
public:
    // The one instance, made with the application on first use; none off X11.
    static TClipboardOwner* Instance(bool Create = true) {
        static QPointer<TClipboardOwner> Self;
        if (!Self && Create) {
            auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (xcb_connection_t* Connection = X11 ? X11->connection() : nullptr) {
                Self = new TClipboardOwner(Connection);
                Self->setParent(qApp);
                qApp->installNativeEventFilter(Self);
            }
        }
        return Self;
    }

    void Offer(const QByteArray& Text, qsizetype Start, qsizetype Length) {
        FServer.Offer({Text.constData() + Start, std::size_t(Length),
                       std::make_shared<const QByteArray>(Text)});
    }

    // Hands the selection to a process that outlives this one. Readers in the middle of a
    // transfer get the rest of it, if they take it soon.
    void HandOver() {
        // The closed window disappears now, not after the hand-over.
        xcb_flush(FConnection);
        if (FServer.Owns())
            KeepClipboardInChild(FServer.Text().Data, FServer.Text().Size);
        if (!FServer.Busy())
            return;
        QEventLoop Loop;
        QTimer Check;
        const QDeadlineTimer Deadline(300);
        QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
            if (!FServer.Busy() || Deadline.hasExpired())
                Loop.quit();
        });
        Check.start(10);
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t")
            return false;
        bool Handled = true;
        try {
            Handled = FServer.Handle(*static_cast<const xcb_generic_event_t*>(Message));
        } catch (...) {
            // No exception may cross Qt's event loop: the error box is shown once the loop is
            // back from this event.
            try {
                QMetaObject::invokeMethod(
                    qApp,
                    [Error = std::current_exception()] { Application->HandleException(Error); },
                    Qt::QueuedConnection);
            } catch (...) {
                // Not even that much memory: the request was refused, and that is all.
            }
        }
        if (Handled)
            Reschedule();
        return Handled;
    }

protected:
    void timerEvent(QTimerEvent* Event) override {
        if (Event->timerId() != FTimer.timerId())
            return QObject::timerEvent(Event);
        FServer.Expire(TSelectionServer::TClock::now());
        Reschedule();
    }

private:
    explicit TClipboardOwner(xcb_connection_t* Connection)
        : FConnection(Connection)
        , FServer(Connection, xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root) {}

    // Wakes up when the next reader's patience runs out.
    void Reschedule() {
        const auto Next = FServer.NextExpiry();
        if (!Next) {
            FTimer.stop();
            return;
        }
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(*Next - TSelectionServer::TClock::now());
        FTimer.start(std::max(0, int(Left.count())), this);
    }

    xcb_connection_t* FConnection;
    TSelectionServer FServer;
    QBasicTimer FTimer;
};

// Off X11 Qt's clipboard takes the selection as it is: the bytes are a view into the text,
// which the clipboard keeps alive for as long as it holds them.
class TSharedText : public QMimeData {
public:
    TSharedText(const QByteArray& Text, qsizetype Start, qsizetype Length)
        : FText(Text) {
        setData(PlainText, Start == 0 && Length == Text.size()
                               ? Text
                               : QByteArray::fromRawData(FText.constData() + Start, Length));
    }

private:
    QByteArray FText;
};

} // namespace

void SetClipboardText(const QByteArray& Text, qsizetype Start, qsizetype Length) {
    if (TClipboardOwner* Owner = TClipboardOwner::Instance())
        Owner->Offer(Text, Start, Length);
    else
        QGuiApplication::clipboard()->setMimeData(new TSharedText(Text, Start, Length));
}

void KeepClipboardAfterExit() {
    if (TClipboardOwner* Owner = TClipboardOwner::Instance(false))
        Owner->HandOver();
    // What Qt still owns itself (a copy from the amount box, the selection of a text box) it
    // would offer a clipboard manager on its way out, and wait for one that may never answer.
    QClipboard* Clipboard = QGuiApplication::clipboard();
    if (Clipboard->ownsSelection())
        Clipboard->clear(QClipboard::Selection);
    if (Clipboard->ownsClipboard())
        Clipboard->clear(QClipboard::Clipboard);
}
