#include "Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimerEvent>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString PlainText = QStringLiteral("text/plain");

// The clipboard's data: one String as plain text. Every reader gets its characters
// themselves, which the String keeps alive for as long as the clipboard holds it.
class TStringMimeData : public QMimeData {
public:
    explicit TStringMimeData(String Text)
        : FText(std::move(Text)) {}
    const String& Text() const { return FText; }

    QStringList formats() const override { return {PlainText}; }
    bool hasFormat(const QString& MimeType) const override { return MimeType == PlainText; }

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType) const override {
        if (MimeType != PlainText)
            return {};
        return QByteArray::fromRawData(FText.Data(), qsizetype(FText.Length()));
    }

private:
    String FText;
};

// Qt's X11 clipboard answers the STRING and TEXT targets by decoding the whole text into 16-bit
// characters and encoding it back: a passing copy twice the size of the text. The program's
// text is Latin-1 already, which is what STRING means, so those two targets are answered here
// with the shared bytes: in one piece when a request can carry them, otherwise in pieces as
// large as the server takes (INCR), while the event loop runs on. UTF8_STRING and text/plain,
// which Qt answers with the bytes as they are, are answered here the same way, so that a
// transfer holds the String and never outlives the bytes. Everything else is Qt's.
class TLatin1Selection : public QObject, public QAbstractNativeEventFilter {
public:
    // The one instance, installed with the application on first use; none off X11.
    static TLatin1Selection* Instance() {
        static QPointer<TLatin1Selection> Self;
        if (!Self) {
            auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (xcb_connection_t* Connection = X11 ? X11->connection() : nullptr) {
                Self = new TLatin1Selection(Connection);
                Self->setParent(qApp);
                qApp->installNativeEventFilter(Self);
            }
        }
        return Self;
    }

    // Data is what Qt now offers on the clipboard; Qt deletes it when the clipboard is lost.
    void SetOwner(TStringMimeData* Data) { FOwner = Data; }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t")
            return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        switch (Event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            return Request(*reinterpret_cast<const xcb_selection_request_event_t*>(Event));
        case XCB_PROPERTY_NOTIFY:
            return PropertyChanged(*reinterpret_cast<const xcb_property_notify_event_t*>(Event));
        default:
            return false;
        }
    }

protected:
    void timerEvent(QTimerEvent* Event) override {
        if (Event->timerId() != FTimer.timerId())
            return QObject::timerEvent(Event);
        // A requestor that stopped taking pieces is given up, as Qt gives up its own.
        std::erase_if(FTransfers, [](const TTransfer& T) { return T.Expires.hasExpired(); });
        if (FTransfers.empty())
            FTimer.stop();
    }

private:
    struct TTransfer {
        xcb_window_t Window;
        xcb_atom_t Property;
        xcb_atom_t Type;
        String Bytes; // kept for the whole transfer, whatever becomes of the clipboard
        qsizetype Sent;
        QDeadlineTimer Expires;
    };
    static constexpr int TimeoutMs = 5000;

    explicit TLatin1Selection(xcb_connection_t* Connection)
        : FConnection(Connection)
        , FClipboard(Atom("CLIPBOARD"))
        , FTextAtom(Atom("TEXT"))
        , FUtf8Atom(Atom("UTF8_STRING"))
        , FPlainAtom(Atom("text/plain"))
        , FIncr(Atom("INCR")) {
        // The largest property a single request can carry, as Qt reckons it.
        const std::uint32_t Words = xcb_get_maximum_request_length(Connection);
        FMaxBytes = qsizetype(Words) * 4 - qsizetype(sizeof(xcb_change_property_request_t)) - 4;
    }

    xcb_atom_t Atom(const char* Name) const {
        const auto Cookie = xcb_intern_atom(FConnection, 0, std::uint16_t(std::strlen(Name)), Name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(FConnection, Cookie, nullptr), &std::free);
        return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Any time stamp is served: while Qt keeps the data, this program owns the clipboard with it.
    bool Request(const xcb_selection_request_event_t& Event) {
        if (Event.selection != FClipboard || !FOwner ||
            (Event.target != XCB_ATOM_STRING && Event.target != FTextAtom &&
             Event.target != FUtf8Atom && Event.target != FPlainAtom))
            return false;
        const xcb_atom_t Type = Event.target == FUtf8Atom || Event.target == FPlainAtom
                                    ? Event.target
                                    : XCB_ATOM_STRING;
        const String Bytes = FOwner->Text();
        if (Bytes.IsEmpty())
            return false;
        const xcb_atom_t Property = Event.property != XCB_ATOM_NONE ? Event.property : Event.target;
        const qsizetype Size = qsizetype(Bytes.Length());
        if (Size <= FMaxBytes) {
            Put(Event.requestor, Property, Type, Bytes.Data(), Size);
        } else {
            const std::uint32_t IncrSize = std::uint32_t(Size);
            const std::uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(FConnection, Event.requestor, XCB_CW_EVENT_MASK, &Mask);
            xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Event.requestor, Property,
                                FIncr, 32, 1, &IncrSize);
            FTransfers.push_back(
                {Event.requestor, Property, Type, Bytes, 0, QDeadlineTimer(TimeoutMs)});
            if (!FTimer.isActive())
                FTimer.start(TimeoutMs / 5, this);
        }
        Notify(Event, Property);
        return true;
    }

    // The requestor deleted the last piece: the next one, or an empty one at the end.
    bool PropertyChanged(const xcb_property_notify_event_t& Event) {
        if (Event.state != XCB_PROPERTY_DELETE)
            return false;
        const auto It = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const TTransfer& T) {
            return T.Window == Event.window && T.Property == Event.atom;
        });
        if (It == FTransfers.end())
            return false;
        const qsizetype Piece = std::min(FMaxBytes, qsizetype(It->Bytes.Length()) - It->Sent);
        Put(It->Window, It->Property, It->Type, It->Bytes.Data() + It->Sent, Piece);
        It->Sent += Piece;
        It->Expires = QDeadlineTimer(TimeoutMs);
        if (Piece == 0) {
            const std::uint32_t Mask = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(FConnection, It->Window, XCB_CW_EVENT_MASK, &Mask);
            FTransfers.erase(It);
        }
        xcb_flush(FConnection);
        return true;
    }

    void Put(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type, const char* Bytes,
             qsizetype Length) {
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, Window, Property, Type, 8,
                            std::uint32_t(Length), Bytes);
    }

    void Notify(const xcb_selection_request_event_t& Request, xcb_atom_t Property) {
        xcb_selection_notify_event_t Event{};
        Event.response_type = XCB_SELECTION_NOTIFY;
        Event.time = Request.time;
        Event.requestor = Request.requestor;
        Event.selection = Request.selection;
        Event.target = Request.target;
        Event.property = Property;
        // The server reads a full 32-byte event.
        std::array<char, 32> Wire{};
        std::memcpy(Wire.data(), &Event, sizeof Event);
        xcb_send_event(FConnection, 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT, Wire.data());
        xcb_flush(FConnection);
    }

    xcb_connection_t* FConnection;
    xcb_atom_t FClipboard;
    xcb_atom_t FTextAtom;
    xcb_atom_t FUtf8Atom;
    xcb_atom_t FPlainAtom;
    xcb_atom_t FIncr;
    qsizetype FMaxBytes = 0;
    QPointer<TStringMimeData> FOwner;
    std::vector<TTransfer> FTransfers;
    QBasicTimer FTimer;
};

} // namespace

void SetClipboardText(const String& Text) {
    // Handing over the bytes as "text/plain" keeps them as they are: no 16-bit copy is
    // made, and other programs read them through the clipboard's plain-text targets.
    auto* Data = new TStringMimeData(Text);
    QGuiApplication::clipboard()->setMimeData(Data);
    if (TLatin1Selection* Selection = TLatin1Selection::Instance())
        Selection->SetOwner(Data);
}
