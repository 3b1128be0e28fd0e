#pragma once

#include "String.h"
#include "SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The registry as the program reads it: a tree of keys under a few roots, each key
// holding named values. Where the values come from is a backend's business.
//
// The names are the front end's own, so that a backend can include <windows.h> beside
// this; the numbers are the Windows registry's. WinApi.h gives them the API's names.

enum TRegRoot : std::uint32_t { rkClassesRoot = 0x80000000, rkCurrentUser = 0x80000001 };

// Access rights, as a mask.
using TRegAccess = std::uint32_t;
inline constexpr TRegAccess raQueryValue = 0x0001;
inline constexpr TRegAccess raRead = 0x20019;
inline constexpr TRegAccess raAllAccess = 0xF003F;

// The type a value is stored with.
enum TRegDataType : std::uint32_t {
    rdUnknown = 0,
    rdString = 1,
    rdExpandString = 2,
    rdBinary = 3,
    rdInteger = 4
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// One value as a backend holds it: its type and its bytes exactly as stored.
struct TRegistryValue {
    enum TState { Absent, Unreadable, Present };
    TState State = Absent;
    TRegDataType Type = rdUnknown;
    std::string Data;
};

// An open key of a backend; destroying it closes the key.
class TRegistryKey {
public:
    virtual ~TRegistryKey() = default;
    // Name "" is the key's default value.
    virtual TRegistryValue QueryValue(std::string_view Name) const = 0;
};

class TRegistryBackend {
public:
    virtual ~TRegistryBackend() = default;
    // Path is absolute under Root, its parts separated by "\" (no leading one). Returns
    // nullptr when the key does not exist (and is not to be created) or refuses Access.
    virtual std::unique_ptr<TRegistryKey> OpenKey(TRegRoot Root, std::string_view Path,
                                                  TRegAccess Access, bool CanCreate) = 0;
};

// The operating system's registry, from its backend (os/).
std::shared_ptr<TRegistryBackend> SystemRegistryBackend();

// Reads keys one at a time; destroying it closes the open key.
class TRegistry {
public:
    // Reads the operating system's registry.
    TRegistry();
    // Reads Backend.
    explicit TRegistry(std::shared_ptr<TRegistryBackend> Backend);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRegRoot RootKey() const { return FRootKey; }
    // A different root closes the open key.
    void SetRootKey(TRegRoot Value);
    TRegAccess Access() const { return FAccess; }
    void SetAccess(TRegAccess Value) { FAccess = Value; }
    const String& CurrentPath() const { return FCurrentPath; }

    // A key starting with "\" is taken from the root, any other from the open key. On
    // success the new key replaces the open one; on failure the open one stays.
    bool OpenKey(const String& Key, bool CanCreate);
    // A plain or expandable string as stored (nothing expanded), up to its first NUL;
    // empty when there is no such value or no key is open. Raises ERegistryException
    // for a value of another type or one that cannot be read.
    String ReadString(const String& Name);
    void CloseKey();

private:
    std::shared_ptr<TRegistryBackend> FBackend;
    std::unique_ptr<TRegistryKey> FCurrentKey;
    String FCurrentPath;
    TRegRoot FRootKey = rkCurrentUser;
    TRegAccess FAccess = raAllAccess;
};
