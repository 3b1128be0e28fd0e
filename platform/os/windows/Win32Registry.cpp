/*
 * Opens registry keys through the Win32 ANSI calls and reads their values as raw bytes. OpenKey
 * turns a root and path into a handle, which the returned key object then owns and queries until
 * its destruction closes it. A failed open, whatever the cause, yields null.
 */
#include "Win32Registry.h"

#include <windows.h>

#include <string>

namespace {

class TWin32Key : public TRegistryKey {
public:
    // Takes ownership of an open handle; copying is deleted because two owners would close it
    // twice.
    explicit TWin32Key(HKEY Key)
        : FKey(Key) {}
    ~TWin32Key() override { RegCloseKey(FKey); }
    TWin32Key(const TWin32Key&) = delete;
    TWin32Key& operator=(const TWin32Key&) = delete;

    TRegistryValue QueryValue(std::string_view Name) const override {
        const std::string ValueName(Name);
        std::string Data;
        DWORD Type = REG_NONE;
        DWORD Size = 0;
        LSTATUS Status = RegQueryValueExA(FKey, ValueName.c_str(), nullptr, &Type, nullptr, &Size);
        // The value may grow between asking its size and reading it.
        while (Status == ERROR_SUCCESS || Status == ERROR_MORE_DATA) {
            // If a value grows from 10 to 14 bytes in between, the read fails with ERROR_MORE_DATA
            // and sets Size to 14, so the next round has room.
            Data.resize(Size);
            Status = RegQueryValueExA(FKey, ValueName.c_str(), nullptr, &Type,
                                      reinterpret_cast<BYTE*>(Data.data()), &Size);
            if (Status == ERROR_SUCCESS) {
                Data.resize(Size);
                return {TRegistryValue::Present, static_cast<TRegDataType>(Type), Data};
            }
        }
        if (Status == ERROR_FILE_NOT_FOUND)
            return {};
        // Any failure other than a missing value ends here, keeping it distinct from absence.
        return {TRegistryValue::Unreadable, static_cast<TRegDataType>(Type), {}};
    }

private:
    HKEY FKey;
};

HKEY RootHandle(TRegRoot Root) {
    switch (Root) {
    case rkClassesRoot:
        return HKEY_CLASSES_ROOT;
    case rkCurrentUser:
        return HKEY_CURRENT_USER;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TRegistryKey> TWin32Registry::OpenKey(TRegRoot Root, std::string_view Path,
                                                      TRegAccess Access, bool CanCreate) {
    const std::string SubKey(Path);
    HKEY Key = nullptr;
    // Access is passed on unconverted, so TRegAccess values must be valid Win32 access masks.
    const LSTATUS Status = CanCreate
                               ? RegCreateKeyExA(RootHandle(Root), SubKey.c_str(), 0, nullptr, 0,
                                                 Access, nullptr, &Key, nullptr)
                               : RegOpenKeyExA(RootHandle(Root), SubKey.c_str(), 0, Access, &Key);
    if (Status != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<TWin32Key>(Key);
}

std::shared_ptr<TRegistryBackend> SystemRegistryBackend() {
    return std::make_shared<TWin32Registry>();
}
