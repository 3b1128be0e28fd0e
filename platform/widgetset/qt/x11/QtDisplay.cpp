#include "QtDisplay.h"

#include "DetachedStart.h"

#include <QByteArrayList>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* ProgramName = "lorem-filler";

// The connection that asked stays open until the toolkit has its own (DisplayStarted): an
// X server with no other client (xvfb-run's) resets when its last client leaves, and the
// toolkit's connection, made during that reset, would be refused.
xcb_connection_t* Probe = nullptr;
// Why the X server that answered cannot be used; empty where it can, or where none answered.
QByteArray XRefusal;

void EndDisplayProbe() {
    if (Probe)
        xcb_disconnect(Probe);
    Probe = nullptr;
}

// The server's reason for refusing a client (authorization, most often), which libxcb
// writes straight to the standard error: caught there, to be said in the program's own line.
xcb_connection_t* ConnectTellingWhy(int* Screen, QByteArray& Why) {
    const int Caught = memfd_create("xcb-setup-reason", MFD_CLOEXEC);
    const int Saved = Caught < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::fflush(stderr);
    const bool Catching = Saved >= 0 && dup2(Caught, STDERR_FILENO) == STDERR_FILENO;
    xcb_connection_t* Connection = xcb_connect(nullptr, Screen);
    if (Catching) {
        dup2(Saved, STDERR_FILENO);
        char Buffer[1024];
        ssize_t Got;
        while ((Got = pread(Caught, Buffer, sizeof Buffer, Why.size())) > 0)
            Why.append(Buffer, Got);
    }
    for (const int Fd : {Saved, Caught})
        if (Fd >= 0)
            close(Fd);
    Why = Why.simplified();
    return Connection;
}

bool XServerAnswers() {
    EndDisplayProbe();
    XRefusal.clear();
    int Screen = 0;
    QByteArray Why;
    Probe = ConnectTellingWhy(&Screen, Why);
    switch (xcb_connection_has_error(Probe)) {
    case 0:
        return true;
    case XCB_CONN_ERROR:
        // No reason: no server answered at all.
        if (!Why.isEmpty())
            XRefusal = "refused the connection: " + Why;
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        XRefusal = "has no screen " + QByteArray::number(Screen);
        break;
    case XCB_CONN_CLOSED_PARSE_ERR:
        XRefusal = "is not the name of an X display";
        break;
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        XRefusal = "cannot be connected to: out of memory";
        break;
    default:
        XRefusal = "refused the connection (xcb error " +
                   QByteArray::number(xcb_connection_has_error(Probe)) + ")";
    }
    return false;
}

// The compositor's socket, named as the Wayland client library names it.
QByteArray WaylandDisplay() {
    const QByteArray Name = qgetenv("WAYLAND_DISPLAY");
    return Name.isEmpty() ? QByteArrayLiteral("wayland-0") : Name;
}

bool WaylandAnswers() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    QByteArray Path = WaylandDisplay();
    if (!Path.startsWith('/'))
        Path = qgetenv("XDG_RUNTIME_DIR") + '/' + Path;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (std::size_t(Path.size()) >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.constData(), Path.size());
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool Answers =
        Socket >= 0 && connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
    if (Socket >= 0)
        close(Socket);
    return Answers;
}

// Says in one line which display cannot be used, why, and how to get one, and ends the
// program.
[[noreturn]] void NoDisplay(bool TriedX, bool TriedWayland) {
    QByteArray Reason;
    if (TriedX && !qEnvironmentVariableIsEmpty("DISPLAY"))
        Reason = XRefusal.isEmpty()
                     ? "cannot reach the X display " + qgetenv("DISPLAY") + " (DISPLAY)"
                     : "the X display " + qgetenv("DISPLAY") + " (DISPLAY) " + XRefusal;
    if (TriedWayland)
        Reason += (Reason.isEmpty() ? "cannot reach the" : ", and cannot reach the") +
                  QByteArray(" Wayland display ") + WaylandDisplay() +
                  (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? " (WAYLAND_DISPLAY is not set)"
                                                                  : " (WAYLAND_DISPLAY)");
    if (Reason.isEmpty())
        Reason = "no display to show the window on (DISPLAY is not set)";
    // Where an X server answered and refused, its reason is what the user needs.
    if (XRefusal.isEmpty())
        std::fprintf(stderr,
                     "%s: %s; start it from a desktop session, or under a virtual X server: "
                     "xvfb-run -a %s\n",
                     ProgramName, Reason.constData(), ProgramName);
    else
        std::fprintf(stderr, "%s: %s\n", ProgramName, Reason.constData());
    std::exit(1);
}

// What xcb says of a connection that broke while the program ran.
QByteArray ConnectionLoss(int Error) {
    switch (Error) {
    case XCB_CONN_ERROR:
        return "the connection broke (the X server ended, or the session was closed)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return "the server lacks an extension the program needs";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return "a request was longer than the server takes";
    default:
        return "the connection failed (xcb error " + QByteArray::number(Error) + ")";
    }
}

// Qt's messages, through the program: held while the platform starts, then Qt's own output.
struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};
QtMessageHandler ToolkitOutput = nullptr;
bool Starting = false;
QList<THeldMessage> Held;
QByteArray StartingPlatform;
xcb_connection_t* Watched = nullptr;

// Qt's xcb plugin ends the program with exit() from inside the event loop once its X
// connection breaks, saying so first: the exit handlers would then destroy the program's
// windows after Qt's own globals, and crash. The program ends here, at the message,
// before that exit, with nothing left to tear down: the display and everything on it is gone.
[[noreturn]] void DisplayLost(int Error) {
    std::fprintf(stderr, "%s: lost the X display %s: %s\n", ProgramName,
                 qgetenv("DISPLAY").constData(), ConnectionLoss(Error).constData());
    _exit(1);
}

// Qt ends the program (abort) after this message: the reason is the first thing Qt said.
[[noreturn]] void PlatformFailed(const QString& Fatal) {
    const QString Why = (Held.isEmpty() ? Fatal : Held.constFirst().Text).section('\n', 0, 0);
    const QByteArray Named = qgetenv("QT_QPA_PLATFORM");
    std::fprintf(stderr, "%s: cannot start the platform %s%s: %s\n", ProgramName,
                 StartingPlatform.isEmpty() ? Named.constData() : StartingPlatform.constData(),
                 StartingPlatform.isEmpty() ? " that QT_QPA_PLATFORM names" : "",
                 Why.trimmed().toLocal8Bit().constData());
    _exit(1);
}

void OnToolkitMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Watched)
        if (const int Error = xcb_connection_has_error(Watched))
            DisplayLost(Error);
    if (Starting) {
        if (Type == QtFatalMsg)
            PlatformFailed(Text);
        Held.append({Type, Context.category, Text});
        return;
    }
    ToolkitOutput(Type, Context, Text);
}

} // namespace

QByteArray ChooseDisplayPlatform(const char* Program) {
    ProgramName = Program;
    ToolkitOutput = qInstallMessageHandler(OnToolkitMessage);
    Starting = true;

    const QByteArray Named = qgetenv("QT_QPA_PLATFORM");
    if (!Named.isEmpty()) {
        bool X = false, Wayland = false;
        for (const QByteArray& Entry : Named.split(';')) {
            const QByteArray Name = Entry.split(':').constFirst();
            if (Name == "xcb")
                X = true;
            else if (Name.startsWith("wayland"))
                Wayland = true;
            else if (!Name.isEmpty())
                return {};
        }
        if ((X && XServerAnswers()) || (Wayland && WaylandAnswers()))
            return {};
        NoDisplay(X, Wayland);
    }
    const bool X = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool Wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    if (X && XServerAnswers())
        return StartingPlatform = QByteArrayLiteral("xcb");
    if (Wayland && WaylandAnswers())
        return StartingPlatform = QByteArrayLiteral("wayland");
    NoDisplay(X, Wayland);
}

void DisplayStarted() {
    EndDisplayProbe();
    Starting = false;
    for (const THeldMessage& Message : std::as_const(Held))
        ToolkitOutput(Message.Type,
                      QMessageLogContext(nullptr, 0, nullptr, Message.Category.constData()),
                      Message.Text);
    Held.clear();
    if (auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        Watched = X11->connection();
    // The connection goes with the application.
    qAddPostRoutine([] { Watched = nullptr; });
}

void KeepSessionBusFromStarting() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The bus of the user's login session, where one runs, is found there without a word.
    struct stat Bus;
    const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!Runtime.isEmpty() && stat(Runtime + "/bus", &Bus) == 0 && S_ISSOCK(Bus.st_mode))
        return;
    // For the libraries of this process alone: the programs it starts look for a bus themselves.
    SetOwnEnvironment("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
