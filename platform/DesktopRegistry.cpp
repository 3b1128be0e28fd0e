#include "DesktopRegistry.h"

#include "Gio.h"

#include <cctype>
#include <memory>
#include <string>

namespace {

bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) !=
            std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

struct UnrefAppInfo {
    void operator()(GAppInfo* P) const { Gio()->ObjectUnref(P); }
};
struct FreeChars {
    void operator()(gchar* P) const { g_free(P); }
};
struct FreeArgv {
    void operator()(gchar** P) const { g_strfreev(P); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, UnrefAppInfo>;
using CharsPtr = std::unique_ptr<gchar, FreeChars>;
using ArgvPtr = std::unique_ptr<gchar*, FreeArgv>;

// An argument of a desktop entry's Exec line without its field codes; false when the
// argument is nothing but a field code, which stands for the document or the entry.
bool StripFieldCodes(std::string_view Arg, std::string& Out) {
    if (Arg.size() == 2 && Arg[0] == '%' && Arg[1] != '%')
        return false;
    Out.clear();
    for (std::size_t I = 0; I < Arg.size(); ++I) {
        if (Arg[I] != '%') {
            Out += Arg[I];
        } else if (I + 1 < Arg.size()) {
            if (Arg[++I] == '%')
                Out += '%';
        }
    }
    return true;
}

// Quoted the way a command line in the registry quotes; only readers see these parts.
std::string Quoted(std::string_view Arg) {
    if (!Arg.empty() && Arg.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(Arg);
    std::string Out = "\"";
    for (char C : Arg) {
        if (C == '"')
            Out += '\\';
        Out += C;
    }
    return Out + '"';
}

class THtmlOpenCommandKey : public TRegistryKey {
public:
    explicit THtmlOpenCommandKey(std::string Command)
        : FCommand(std::move(Command)) {}
    TRegistryValue QueryValue(std::string_view Name) const override {
        if (!Name.empty())
            return {};
        return {TRegistryValue::Present, REG_SZ, FCommand};
    }

private:
    std::string FCommand;
};

// What the desktop runs for HTML files, in the key's form; empty when it names no
// program. Asked at every opening of the key.
std::string DesktopHtmlOpenCommand() {
    const TGio* G = Gio();
    if (!G)
        return {};
    const AppInfoPtr App(G->AppInfoGetDefaultForType("text/html", FALSE));
    if (!App)
        return {};
    const char* Exec = G->AppInfoGetCommandline(App.get());
    gchar** RawArgv = nullptr;
    // GIO splits Exec this way when it launches the program itself.
    if (!Exec || !g_shell_parse_argv(Exec, nullptr, &RawArgv, nullptr))
        return {};
    const ArgvPtr Argv(RawArgv);

    const CharsPtr Program(g_find_program_in_path(Argv.get()[0]));
    if (!Program)
        return {};
    const std::string_view Path(Program.get());
    // The reader takes the path between the first two double quotes.
    if (Path.find('"') != std::string_view::npos || !g_path_is_absolute(Program.get()))
        return {};

    std::string Command = "\"" + std::string(Path) + "\"";
    std::string Arg;
    for (gchar** P = Argv.get() + 1; *P; ++P)
        if (StripFieldCodes(*P, Arg))
            Command += " " + Quoted(Arg);
    return Command;
}

} // namespace

std::unique_ptr<TRegistryKey> TDesktopRegistry::OpenKey(HKEY Root, std::string_view Path,
                                                        REGSAM Access, bool /*CanCreate*/) {
    if (Root != HKEY_CLASSES_ROOT || !SameText(Path, "htmlfile\\shell\\open\\command"))
        return nullptr;
    if ((Access & ~KEY_READ) != 0)
        return nullptr;
    std::string Command = DesktopHtmlOpenCommand();
    if (Command.empty())
        return nullptr;
    return std::make_unique<THtmlOpenCommandKey>(std::move(Command));
}
