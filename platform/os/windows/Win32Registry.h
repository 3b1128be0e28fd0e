#pragma once

#include "Registry.h"

// The Windows registry itself, read through the Win32 API.
class TWin32Registry : public TRegistryBackend {
public:
    std::unique_ptr<TRegistryKey> OpenKey(TRegRoot Root, std::string_view Path, TRegAccess Access,
                                          bool CanCreate) override;
};
