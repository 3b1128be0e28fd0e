#include "Clipboard.h"

#include "ClipboardKeeper.h"
#include "DataControlServer.h"
#include "SelectionServer.h"
#include "SharedText.h"
#include "WaylandClipboard.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// How long the program waits for the keeper to take the selection before it ends anyway.
constexpr int KeeperMs = 5000;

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

    // A text in a memory file is sealed first, so that no other process changes what is served.
    void Offer(const String& Text) {
        SealSharedText(Text.Chars());
        FServer.Offer({Text.Data(), Text.Length(), Text.Chars()});
    }

    // Hands the selection, and the transfers still running, to a process that outlives this
    // one. Where none can be started, the transfers finish here, each under the usual stall
    // rule.
    void HandOver() {
        // The closed window disappears at once, not after the hand-over.
        xcb_flush(FConnection);
        if (!FServer.Owns() && !FServer.Busy())
            return;
        TClipboardKeeper Keeper;
        if (Keeper.Start(FServer.Owns() ? &FServer.Text() : nullptr)) {
            // Serving on until the keeper has the selection and this server has seen it go, so
            // that every request that came before is answered here.
            using TAnswer = TClipboardKeeper::TAnswer;
            TAnswer Answer = TAnswer::None;
            QSocketNotifier Answered(Keeper.Socket(), QSocketNotifier::Read);
            ServeUntil(
                [&] {
                    if (Answer == TAnswer::None)
                        Answer = Keeper.Answer();
                    return Answer != TAnswer::None && (Answer != TAnswer::Owns || !FServer.Owns());
                },
                &Answered, KeeperMs);
            if (Answer == TAnswer::Owns || Answer == TAnswer::DoesNotOwn) {
                // A round trip: the server has handled all that was sent before the keeper looks
                // at the readers' properties.
                std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection),
                                                    nullptr));
                Keeper.PassTransfers(FServer.GiveUpTransfers());
                return;
            }
            std::fprintf(stderr, "lorem-filler: the clipboard's keeper failed\n");
        } else if (FServer.Owns()) {
            std::fprintf(stderr, "lorem-filler: the clipboard's keeper could not be started\n");
        }
        ServeUntil([&] { return !FServer.Busy(); }, nullptr, -1);
    }

    // Where errors of the serving go.
    TWSApplicationEvents* Application = nullptr;

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t")
            return false;
        bool Handled = true;
        try {
            Handled = FServer.Handle(*static_cast<const xcb_generic_event_t*>(Message));
        } catch (...) {
            ReportLater(Application, std::current_exception());
        }
        if (Handled) {
            Reschedule();
            if (FChanged)
                FChanged();
        }
        return Handled;
    }

protected:
    void timerEvent(QTimerEvent* Event) override {
        if (Event->timerId() != FTimer.timerId())
            return QObject::timerEvent(Event);
        FServer.Expire();
        Reschedule();
        if (FChanged)
            FChanged();
    }

private:
    // Runs the event loop, without user input, until Done after an event of the selection's
    // or a wake-up of Wake, or for TimeoutMs (-1: no limit). The stall rule ends transfers
    // meanwhile.
    template <class F> void ServeUntil(F&& Done, QSocketNotifier* Wake, int TimeoutMs) {
        if (Done())
            return;
        QEventLoop Loop;
        FChanged = [&] {
            if (Done())
                Loop.quit();
        };
        if (Wake)
            QObject::connect(Wake, &QSocketNotifier::activated, &Loop, FChanged);
        QTimer Deadline;
        QObject::connect(&Deadline, &QTimer::timeout, &Loop, &QEventLoop::quit);
        if (TimeoutMs >= 0)
            Deadline.start(TimeoutMs);
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
        FChanged = nullptr;
    }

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
    // Called after each change of the server's state while the hand-over waits for one.
    std::function<void()> FChanged;
};

// Elsewhere Qt's clipboard takes the text as it is, in every type that Wayland programs and X
// programs under Xwayland ask for: the bytes are a view into the String, which the clipboard
// keeps alive for as long as it holds them.
class TTextMimeData : public QMimeData {
public:
    explicit TTextMimeData(String Text)
        : FText(std::move(Text)) {}

    QStringList formats() const override {
        QStringList Types;
        for (const char* Type : TDataControlServer::Types())
            Types.append(QLatin1String(Type));
        return Types;
    }
    bool hasFormat(const QString& MimeType) const override { return formats().contains(MimeType); }

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType) const override {
        if (!hasFormat(MimeType))
            return {};
        return QByteArray::fromRawData(FText.Data(), qsizetype(FText.Length()));
    }

private:
    String FText;
};

} // namespace

void ReportLater(TWSApplicationEvents* Application, std::exception_ptr Error) {
    try {
        QMetaObject::invokeMethod(
            qApp,
            [Application, Error] {
                if (Application)
                    Application->HandleException(Error);
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Not even that much memory: the request was refused, and that is all.
    }
}

void SetClipboardText(const String& Text, TWSApplicationEvents* Application) {
    if (TClipboardOwner* Owner = TClipboardOwner::Instance()) {
        Owner->Application = Application;
        Owner->Offer(Text);
    } else if (!SetWaylandClipboardText(Text, Application)) {
        QGuiApplication::clipboard()->setMimeData(new TTextMimeData(Text));
    }
}

std::string ClipboardRefusal() {
    return WaylandClipboardRefusal();
}

void KeepClipboardAfterExit() {
    if (TClipboardOwner* Owner = TClipboardOwner::Instance(false))
        Owner->HandOver();
    KeepWaylandClipboardAfterExit();
    // What Qt still owns itself (a copy from the amount box, the selection of a text box) it
    // would offer a clipboard manager on its way out, and wait for one that may never answer.
    QClipboard* Clipboard = QGuiApplication::clipboard();
    if (Clipboard->ownsSelection())
        Clipboard->clear(QClipboard::Selection);
    if (Clipboard->ownsClipboard())
        Clipboard->clear(QClipboard::Clipboard);
}
