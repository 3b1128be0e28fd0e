#include "FillTextHandOff.h"

#include "FillText.h"
#include "SharedText.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

// The keeper's own patience for the display to name it the owner, and some time to say so.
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

bool HandFillTextToKeeper(TClipboardKeeper& Keeper, std::string_view Source, std::int32_t Amount) {
    // The repeated block's mappings for a long text; a short one the keeper gets a copy of.
    String Text = RepeatFillText(Source, std::size_t(Amount));
    if (Text.IsEmpty())
        Text = GenerateFillText(Source, Amount);
    const TSelectionServer::TText Shared{Text.Data(), Text.Length(), Text.Chars()};
    if (!Keeper.Start(&Shared))
        throw std::runtime_error("the clipboard's keeper could not be started");
    switch (AwaitAnswer(Keeper)) {
    case TClipboardKeeper::TAnswer::Owns:
        // No transfers to go on with.
        Keeper.PassTransfers({});
        return true;
    case TClipboardKeeper::TAnswer::DoesNotOwn:
        return false;
    default:
        throw std::runtime_error("the clipboard's keeper failed");
    }
}
