#include "WaylandClipboardHandOff.h"

#include "DataControlServer.h"
#include "FillTextHandOff.h"
#include "WaylandKeeper.h"

#include <wayland-client.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

bool KeepFillTextOnWaylandClipboard(std::string_view Source, std::int32_t Amount) {
    // Without WAYLAND_DISPLAY libwayland would try wayland-0, which is no display the session
    // names.
    const char* Name = std::getenv("WAYLAND_DISPLAY");
    if (!Name || !*Name)
        return false;
    const std::unique_ptr<wl_display, void (*)(wl_display*)> Display(wl_display_connect(nullptr),
                                                                     wl_display_disconnect);
    if (!Display)
        return false;
    if (Amount <= 0)
        return true;
    {
        // Only asked what the compositor offers; the keeper holds the selection.
        const TDataControlServer Server(Display.get(), std::chrono::seconds(5));
        if (!Server.Available())
            throw std::runtime_error(
                "this compositor lets no program keep the clipboard without a window");
    }
    TClipboardKeeper Keeper(WaylandKeeperProgram);
    if (!HandFillTextToKeeper(Keeper, Source, Amount))
        throw std::runtime_error("the compositor did not give the clipboard to its keeper");
    return true;
}
