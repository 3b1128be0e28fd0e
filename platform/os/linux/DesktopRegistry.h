#pragma once

#include "Registry.h"

// The registry on a desktop that keeps none: HKEY_CLASSES_ROOT
// "\htmlfile\shell\open\command" holds the desktop's program for web pages (its
// handler of https addresses, else its program for text/html; one that takes addresses
// and needs no terminal) as "<absolute path>" followed by the rest of its command line;
// every other key is absent, and so is this one when the desktop has no such program.
// Read only.
class TDesktopRegistry : public TRegistryBackend {
public:
    std::unique_ptr<TRegistryKey> OpenKey(TRegRoot Root, std::string_view Path, TRegAccess Access,
                                          bool CanCreate) override;
};
