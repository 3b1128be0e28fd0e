#include "uCommon.h"

#include "Registry.h"
#include "Shell.h"
#include "WinApi.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view Blanks = " \t";

// The program a registered command names: after leading blanks, what stands between a quote
// and the next, or else everything up to the first blank. Empty where the quote is not
// closed. The switches after it are not passed on.
std::string_view RegisteredProgram(std::string_view Command) {
    const auto Start = Command.find_first_not_of(Blanks);
    if (Start == std::string_view::npos)
        return {};
    Command.remove_prefix(Start);
    if (Command.front() != '"')
        return Command.substr(0, Command.find_first_of(Blanks));
    const auto Close = Command.find('"', 1);
    return Close == std::string_view::npos ? std::string_view() : Command.substr(1, Close - 1);
}

} // namespace

bool OpenURLInBrowser(const String& URL) {
    static const auto System = SystemRegistryBackend();
    return OpenURLInBrowser(URL, System, ShellExecuteA);
}

bool OpenURLInBrowser(const String& URL, std::shared_ptr<TRegistryBackend> Backend,
                      const TShellStarter& Start) {
    String Command;
    {
        // Leaving this block frees the accessor, which closes the key on the error path too.
        TRegistry Registry(std::move(Backend));
        Registry.SetRootKey(HKEY_CLASSES_ROOT);
        Registry.SetAccess(KEY_QUERY_VALUE);
        if (Registry.OpenKey("\\htmlfile\\shell\\open\\command", false))
            Command = Registry.ReadString("");
        Registry.CloseKey();
    }
    if (Command.IsEmpty())
        return false;

    // Only an absolute path to an existing file is started: a bare or relative name would be
    // looked up in the current folder or the PATH, which need not hold the registered program.
    const std::string Program(RegisteredProgram(Command.View()));
    if (!SystemIsAbsoluteFile(Program.c_str()))
        return true;
    Start(nullptr, "open", Program.c_str(), URL.ToStdString().c_str(), nullptr, SW_SHOW);
    return true;
}
