#include "X11ClipboardHandOff.h"

#include "ClipboardKeeper.h"
#include "FillText.h"
#include "SharedText.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The keeper's own patience for the X server to name it the owner, and some time to say so.
constexpr auto AnswerPatience = std::chrono::seconds(7);

// The keeper's answer, waiting for it up to AnswerPatience.
TClipboardKeeper::TAnswer AwaitAnswer(TClipboardKeeper& Keeper) {
    using TClock = std::chrono::steady_clock;
    const auto Deadline = TClock::now() + AnswerPatience;
    for (auto Now = TClock::now(); Now < Deadline; Now = TClock::now()) {
        if (const auto Answer = Keeper.Answer(); Answer != TClipboardKeeper::TAnswer::None)
            return Answer;
        pollfd Wait{Keeper.Socket(), POLLIN, 0};
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Now);
        if (poll(&Wait, 1, int(Left.count())) < 0 && errno != EINTR)
            break;
    }
    return TClipboardKeeper::TAnswer::Failed;
}

} // namespace

void KeepFillTextOnX11Clipboard(std::string_view Source, std::int32_t Amount) {
    // Open until the keeper has answered: an X server with no other client (xvfb-run's) resets
    // when its last client leaves, and would refuse the keeper's connection during that reset.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> Display(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(Display.get())) {
        const char* Name = std::getenv("DISPLAY");
        throw std::runtime_error("cannot reach the X display " + std::string(Name ? Name : "") +
                                 " (DISPLAY) to put the text on its clipboard");
    }
    if (Amount <= 0)
        return;
    // The repeated block's mappings for a long text; a short one the keeper gets a copy of.
    String Text = RepeatFillText(Source, std::size_t(Amount));
    if (Text.IsEmpty())
        Text = GenerateFillText(Source, Amount);
    const TSelectionServer::TText Shared{Text.Data(), Text.Length(), Text.Chars()};
    TClipboardKeeper Keeper;
    if (!Keeper.Start(&Shared))
        throw std::runtime_error("the clipboard's keeper could not be started");
    switch (AwaitAnswer(Keeper)) {
    case TClipboardKeeper::TAnswer::Owns:
        Keeper.PassTransfers({});
        return;
    case TClipboardKeeper::TAnswer::DoesNotOwn:
        throw std::runtime_error("the X display did not give the clipboard to its keeper");
    default:
        throw std::runtime_error("the clipboard's keeper failed");
    }
}
