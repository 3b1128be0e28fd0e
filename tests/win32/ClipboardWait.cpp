// Waits until the clipboard, as Windows programs read it, holds TEXT: clipboard_wait TEXT.
// Ends with 0 once it does, with 1 when it has not after 30 s. Under Wine another X client's
// clipboard reaches Windows programs a moment after that client takes it.
#include "Wait.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::string> ClipboardText() {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::string> Text;
    if (HANDLE Data = GetClipboardData(CF_TEXT)) {
        if (const auto* Chars = static_cast<const char*>(GlobalLock(Data))) {
            const std::string_view Block(Chars, GlobalSize(Data));
            Text.emplace(Block.substr(0, Block.find('\0')));
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    return Text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string_view Wanted = argv[1];
    return WaitUntil([&] { return ClipboardText() == Wanted; }, std::chrono::seconds(30),
                     std::chrono::milliseconds(50))
               ? 0
               : 1;
}
