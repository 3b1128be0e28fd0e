#include "X11ClipboardHandOff.h"

#include "FillTextHandOff.h"

#include <xcb/xcb.h>

#include <memory>
#include <stdexcept>

bool KeepFillTextOnX11Clipboard(std::string_view Source, std::int32_t Amount) {
    // Open until the keeper has answered: an X server with no other client (xvfb-run's) resets
    // when its last client leaves, and would refuse the keeper's connection during that reset.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> Display(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(Display.get()))
        return false;
    if (Amount <= 0)
        return true;
    TClipboardKeeper Keeper;
    if (!HandFillTextToKeeper(Keeper, Source, Amount))
        throw std::runtime_error("the X display did not give the clipboard to its keeper");
    return true;
}
