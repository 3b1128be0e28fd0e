#include "DesktopClipboard.h"

#include "WaylandClipboardHandOff.h"
#include "X11ClipboardHandOff.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Which displays the session names and that none of them answers.
std::string NoDisplayAnswers() {
    const char* X = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    std::string Why = X && *X ? "the X display " + std::string(X) + " (DISPLAY) does not answer"
                              : "DISPLAY is not set";
    if (Wayland && *Wayland)
        Why +=
            "; the Wayland display " + std::string(Wayland) + " (WAYLAND_DISPLAY) does not answer";
    return Why;
}

} // namespace

void KeepFillTextOnClipboard(std::string_view Source, std::int32_t Amount) {
    // An X display where DISPLAY reaches a server (Xwayland's too), else the Wayland one.
    if (KeepFillTextOnX11Clipboard(Source, Amount) ||
        KeepFillTextOnWaylandClipboard(Source, Amount))
        return;
    throw std::runtime_error("no display to put the text on the clipboard of (" +
                             NoDisplayAnswers() + "); start it from a desktop session");
}
