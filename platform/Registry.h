#pragma once

#include "String.h"
#include "SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The registry as the program reads it: a tree of keys under a few roots, each key
// holding named values. Where the values come from is a backend's business.

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;

using REGSAM = std::uint32_t;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// One value as a backend holds it: its type and its bytes exactly as stored.
struct TRegistryValue {
    enum TState { Absent, Unreadable, Present };
    TState State = Absent;
    std::uint32_t Type = REG_NONE;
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
    virtual std::unique_ptr<TRegistryKey> OpenKey(HKEY Root, std::string_view Path, REGSAM Access,
                                                  bool CanCreate) = 0;
};

// The backend every TRegistry made without one uses: the desktop's unless replaced.
// nullptr puts the desktop's back.
void SetDefaultRegistryBackend(std::shared_ptr<TRegistryBackend> Backend);
std::shared_ptr<TRegistryBackend> DefaultRegistryBackend();

// Reads keys one at a time; destroying it closes the open key.
class TRegistry {
public:
    TRegistry();
    explicit TRegistry(std::shared_ptr<TRegistryBackend> Backend);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // A different root closes the open key.
    void SetRootKey(HKEY Value);
    REGSAM Access() const { return FAccess; }
    void SetAccess(REGSAM Value) { FAccess = Value; }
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
    HKEY FRootKey = HKEY_CURRENT_USER;
    REGSAM FAccess = KEY_ALL_ACCESS;
};
