#include "uCommon.h"

#include "Registry.h"
#include "Shell.h"
#include "WinApi.h"

#include <string>

bool OpenURLInBrowser(const String& URL) {
    String Command;
    {
        // Leaving this block frees the accessor, which closes the key on the error path too.
        TRegistry Registry;
        Registry.SetRootKey(HKEY_CLASSES_ROOT);
        Registry.SetAccess(KEY_QUERY_VALUE);
        if (Registry.OpenKey("\\htmlfile\\shell\\open\\command", false))
            Command = Registry.ReadString("");
        Registry.CloseKey();
    }
    if (Command.IsEmpty())
        return false;

    // The program is what stands between the first two double quotes; the switches
    // after it are not passed on.
    std::string_view Path = Command.View();
    if (const auto First = Path.find('"'); First != std::string_view::npos)
        Path.remove_prefix(First + 1);
    const auto Second = Path.find('"');
    Path = Second == std::string_view::npos ? std::string_view() : Path.substr(0, Second);

    ShellExecuteA(nullptr, "open", std::string(Path).c_str(), URL.ToStdString().c_str(), nullptr,
                  SW_SHOW);
    return true;
}
