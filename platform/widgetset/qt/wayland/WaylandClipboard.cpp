#include "WaylandClipboard.h"

#include "Clipboard.h"
#include "DataControlServer.h"
#include "SharedText.h"
#include "WaylandKeeper.h"

#include <QBasicTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <wayland-client.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// A reader that takes nothing for this long has given up.
constexpr auto ReaderPatience = std::chrono::seconds(5);

// The program's own connection to the compositor, beside Qt's, with the data-control server on
// it, driven by Qt's event loop.
class TWaylandClipboardOwner : public QObject {
public:
    // The one instance, made on first use; none off Wayland, or where the compositor offers no
    // data-control (asked once).
    static TWaylandClipboardOwner* Instance(bool Create = true) {
        static QPointer<TWaylandClipboardOwner> Self;
        static bool Asked = false;
        if (!Asked && Create && qApp && OnWayland()) {
            Asked = true;
            if (wl_display* Display = wl_display_connect(nullptr)) {
                Self = new TWaylandClipboardOwner(Display);
                if (Self->FServer->Available())
                    // The connection goes with the application.
                    Self->setParent(qApp);
                else
                    delete Self;
            }
        }
        return Self;
    }

    ~TWaylandClipboardOwner() override {
        FWriting.clear();
        FRead.reset();
        FServer.reset();
        wl_display_disconnect(FDisplay);
    }

    // A text in a memory file is sealed first, as the keeper maps only sealed ones.
    void Offer(const String& Text) {
        SealSharedText(Text.Chars());
        FServer->Offer({Text.Data(), Text.Length(), Text.Chars()});
        Watch();
    }

    void HandOver() {
        FWriting.clear();
        FRead.reset();
        KeepAfterEnd(*FServer);
    }

    TWSApplicationEvents* Application = nullptr;

protected:
    void timerEvent(QTimerEvent* Event) override {
        if (Event->timerId() != FTimer.timerId())
            return QObject::timerEvent(Event);
        Guarded([this] { FServer->Expire(TDataControlServer::TClock::now()); });
    }

private:
    explicit TWaylandClipboardOwner(wl_display* Display)
        : FDisplay(Display)
        , FServer(std::make_unique<TDataControlServer>(Display, ReaderPatience)) {
        FRead = std::make_unique<QSocketNotifier>(FServer->DisplayFd(), QSocketNotifier::Read);
        QObject::connect(FRead.get(), &QSocketNotifier::activated, this, [this] {
            Guarded([this] {
                if (!FServer->Dispatch())
                    // The compositor has gone; Qt's own connection tells the program so.
                    FRead->setEnabled(false);
            });
        });
    }

    // Runs Step and watches what is left to do, keeping every exception from Qt's event loop.
    template <class F> void Guarded(F&& Step) {
        try {
            Step();
            Watch();
        } catch (...) {
            ReportLater(Application, std::current_exception());
        }
    }

    // A notifier for each reader's pipe, and the timer for the next reader's patience.
    void Watch() {
        const std::vector<int> Fds = FServer->WritingFds();
        std::erase_if(FWriting, [&](const auto& Entry) {
            return std::find(Fds.begin(), Fds.end(), Entry.first) == Fds.end();
        });
        for (const int Fd : Fds) {
            if (FWriting.count(Fd))
                continue;
            auto Notifier = std::make_unique<QSocketNotifier>(Fd, QSocketNotifier::Write);
            QObject::connect(Notifier.get(), &QSocketNotifier::activated, this,
                             [this, Fd] { Guarded([this, Fd] { FServer->Write(Fd); }); });
            FWriting.emplace(Fd, std::move(Notifier));
        }
        if (const auto Next = FServer->NextExpiry()) {
            const auto Left = std::chrono::ceil<std::chrono::milliseconds>(
                *Next - TDataControlServer::TClock::now());
            FTimer.start(std::max(0, int(Left.count())), this);
        } else {
            FTimer.stop();
        }
    }

    wl_display* FDisplay;
    std::unique_ptr<TDataControlServer> FServer;
    std::unique_ptr<QSocketNotifier> FRead;
    std::map<int, std::unique_ptr<QSocketNotifier>> FWriting;
    QBasicTimer FTimer;
};

} // namespace

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SetWaylandClipboardText(const String& Text, TWSApplicationEvents* Application) {
    TWaylandClipboardOwner* Owner = TWaylandClipboardOwner::Instance();
    if (!Owner)
        return false;
    Owner->Application = Application;
    Owner->Offer(Text);
    return true;
}

std::string WaylandClipboardRefusal() {
    if (!OnWayland() || TWaylandClipboardOwner::Instance())
        return {};
    return "this compositor lets no program keep the clipboard without a window";
}

void KeepWaylandClipboardAfterExit() {
    if (TWaylandClipboardOwner* Owner = TWaylandClipboardOwner::Instance(false))
        Owner->HandOver();
}
