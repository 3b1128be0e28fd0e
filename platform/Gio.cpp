/*
 * Loads the GIO library at run time and hands out a table of its functions, so that a desktop
 * without it is answered with null. The table is filled once, on the first call of Gio(), and
 * later calls get the same result, a failed load included.
 */
#include "Gio.h"

#include <dlfcn.h>

namespace {

template <class T> bool Resolve(void* Library, const char* Name, T& Function) {
    Function = reinterpret_cast<T>(dlsym(Library, Name));
    return Function != nullptr;
}

const TGio* Open() {
    void* Library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!Library)
        return nullptr;
    // Kept open: the functions are used for as long as the program runs.
    static TGio Functions;
    // One missing function spoils the whole table, so a caller that gets a table need not check
    // its single entries.
    if (!Resolve(Library, "g_app_info_get_default_for_type", Functions.AppInfoGetDefaultForType) ||
        !Resolve(Library, "g_app_info_get_default_for_uri_scheme",
                 Functions.AppInfoGetDefaultForUriScheme) ||
        !Resolve(Library, "g_app_info_get_commandline", Functions.AppInfoGetCommandline) ||
        !Resolve(Library, "g_app_info_supports_uris", Functions.AppInfoSupportsUris) ||
        !Resolve(Library, "g_desktop_app_info_get_type", Functions.DesktopAppInfoGetType) ||
        !Resolve(Library, "g_desktop_app_info_get_boolean", Functions.DesktopAppInfoGetBoolean) ||
        !Resolve(Library, "g_type_check_instance_is_a", Functions.TypeCheckInstanceIsA) ||
        !Resolve(Library, "g_object_unref", Functions.ObjectUnref))
        return nullptr;
    return &Functions;
}

} // namespace

const TGio* Gio() {
    static const TGio* Loaded = Open();
    return Loaded;
}
