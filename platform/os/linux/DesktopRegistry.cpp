#include "DesktopRegistry.h"

#include "Gio.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
struct FreeArgv {
    void operator()(gchar** P) const { g_strfreev(P); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, UnrefAppInfo>;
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
        return {TRegistryValue::Present, rdString, FCommand};
    }

private:
    std::string FCommand;
};

// Started with nothing but an address, it shows the page: it takes addresses, and needs
// no terminal (we start it without one).
bool OpensWebPages(const TGio& G, GAppInfo* App) {
    if (!G.AppInfoSupportsUris(App))
        return false;
    const bool DesktopEntry =
        G.TypeCheckInstanceIsA(reinterpret_cast<GTypeInstance*>(App), G.DesktopAppInfoGetType());
    return !DesktopEntry ||
           !G.DesktopAppInfoGetBoolean(reinterpret_cast<GDesktopAppInfo*>(App), "Terminal");
}

// The desktop's program for web pages: its handler of https addresses, else its program
// for HTML files, which GIO may have found through text/plain (an editor, say).
AppInfoPtr DesktopWebProgram(const TGio& G) {
    AppInfoPtr Https(G.AppInfoGetDefaultForUriScheme("https"));
    if (Https && OpensWebPages(G, Https.get()))
        return Https;
    AppInfoPtr Html(G.AppInfoGetDefaultForType("text/html", FALSE));
    if (Html && OpensWebPages(G, Html.get()))
        return Html;
    return nullptr;
}

bool IsProgram(const std::string& Path) {
    return g_file_test(Path.c_str(), G_FILE_TEST_IS_EXECUTABLE) &&
           !g_file_test(Path.c_str(), G_FILE_TEST_IS_DIR);
}

// The absolute path of the program an Exec line names: the path itself, or a bare name
// found in a folder of PATH, as GIO finds it, except through a relative path or a PATH entry
// that is empty or relative (GLib's default PATH has "."): those would find the program in
// whatever folder we run in. Empty when there is none.
std::string ProgramPath(const char* Name) {
    if (std::strchr(Name, '/'))
        return g_path_is_absolute(Name) && IsProgram(Name) ? Name : std::string();
    const char* Path = g_getenv("PATH");
    std::string_view Rest = Path ? Path : "/bin:/usr/bin";
    while (!Rest.empty()) {
        const std::string Folder(Rest.substr(0, Rest.find(':')));
        Rest.remove_prefix(std::min(Rest.size(), Folder.size() + 1));
        if (!g_path_is_absolute(Folder.c_str()))
            continue;
        const std::string Candidate = Folder + "/" + Name;
        if (IsProgram(Candidate))
            return Candidate;
    }
    return {};
}

// The desktop's program for web pages in the key's form; empty when it has none. Asked
// at every opening of the key.
std::string DesktopHtmlOpenCommand() {
    const TGio* G = Gio();
    if (!G)
        return {};
    const AppInfoPtr App = DesktopWebProgram(*G);
    if (!App)
        return {};
    const char* Exec = G->AppInfoGetCommandline(App.get());
    gchar** RawArgv = nullptr;
    // GIO splits Exec this way when it launches the program itself.
    if (!Exec || !g_shell_parse_argv(Exec, nullptr, &RawArgv, nullptr))
        return {};
    const ArgvPtr Argv(RawArgv);

    const std::string Path = ProgramPath(Argv.get()[0]);
    // The reader takes a quoted path up to the next quote.
    if (Path.empty() || Path.find('"') != std::string::npos)
        return {};

    std::string Command = "\"" + Path + "\"";
    std::string Arg;
    for (gchar** P = Argv.get() + 1; *P; ++P)
        if (StripFieldCodes(*P, Arg))
            Command += " " + Quoted(Arg);
    return Command;
}

} // namespace

std::unique_ptr<TRegistryKey> TDesktopRegistry::OpenKey(TRegRoot Root, std::string_view Path,
                                                        TRegAccess Access, bool /*CanCreate*/) {
    if (Root != rkClassesRoot || !SameText(Path, "htmlfile\\shell\\open\\command"))
        return nullptr;
    if ((Access & ~raRead) != 0)
        return nullptr;
    std::string Command = DesktopHtmlOpenCommand();
    if (Command.empty())
        return nullptr;
    return std::make_unique<THtmlOpenCommandKey>(std::move(Command));
}

std::shared_ptr<TRegistryBackend> SystemRegistryBackend() {
    return std::make_shared<TDesktopRegistry>();
}
