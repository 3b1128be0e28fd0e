#include "QtDisplay.h"

#include <QByteArrayList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The connection that asked stays open until the toolkit has its own (EndDisplayProbe): an
// X server with no other client (xvfb-run's) resets when its last client leaves, and the
// toolkit's connection, made during that reset, would be refused.
xcb_connection_t* Probe = nullptr;

bool XServerAnswers() {
    EndDisplayProbe();
    Probe = xcb_connect(nullptr, nullptr);
    return !xcb_connection_has_error(Probe);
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

// Says in one line which display did not answer and how to get one, and ends the program.
[[noreturn]] void NoDisplay(const char* Program, bool TriedX, bool TriedWayland) {
    QByteArray Reason;
    if (TriedX && !qEnvironmentVariableIsEmpty("DISPLAY"))
        Reason = "cannot reach the X display " + qgetenv("DISPLAY") + " (DISPLAY)";
    if (TriedWayland)
        Reason += (Reason.isEmpty() ? "cannot reach the" : " nor the") +
                  QByteArray(" Wayland display ") + WaylandDisplay() +
                  (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? " (WAYLAND_DISPLAY is not set)"
                                                                  : " (WAYLAND_DISPLAY)");
    if (Reason.isEmpty())
        Reason = "no display to show the window on (DISPLAY is not set)";
    std::fprintf(stderr,
                 "%s: %s; start it from a desktop session, or under a virtual X server: "
                 "xvfb-run -a %s\n",
                 Program, Reason.constData(), Program);
    std::exit(1);
}

} // namespace

void EndDisplayProbe() {
    if (Probe)
        xcb_disconnect(Probe);
    Probe = nullptr;
}

QByteArray ChooseDisplayPlatform(const char* Program) {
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
        NoDisplay(Program, X, Wayland);
    }
    const bool X = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool Wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    if (X && XServerAnswers())
        return QByteArrayLiteral("xcb");
    if (Wayland && WaylandAnswers())
        return QByteArrayLiteral("wayland");
    NoDisplay(Program, X, Wayland);
}
