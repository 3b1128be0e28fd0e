#pragma once

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// The few GIO functions the program calls, from the library opened on first use: linked,
// GIO and what it pulls in (mount, SELinux and block-device libraries) cost 2.5 ms and 1 MiB
// of every start, for a lookup that only the about view's button makes.
struct TGio {
    decltype(&g_app_info_get_default_for_type) AppInfoGetDefaultForType;
    decltype(&g_app_info_get_default_for_uri_scheme) AppInfoGetDefaultForUriScheme;
    decltype(&g_app_info_get_commandline) AppInfoGetCommandline;
    decltype(&g_app_info_supports_uris) AppInfoSupportsUris;
    decltype(&g_desktop_app_info_get_type) DesktopAppInfoGetType;
    decltype(&g_desktop_app_info_get_boolean) DesktopAppInfoGetBoolean;
    decltype(&g_type_check_instance_is_a) TypeCheckInstanceIsA;
    decltype(&g_object_unref) ObjectUnref;
};

// Null where the library cannot be opened.
const TGio* Gio();
