#include "DesktopClipboard.h"

#include "X11ClipboardHandOff.h"

#include <cstdlib>
#include <stdexcept>

void KeepFillTextOnClipboard(std::string_view Source, std::int32_t Amount) {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display)
        throw std::runtime_error("no display to put the text on the clipboard of (DISPLAY is not "
                                 "set); start it from a desktop session");
    KeepFillTextOnX11Clipboard(Source, Amount);
}
