#include "Registry.h"

#include <utility>

namespace {

// One for the process, made on first use.
const std::shared_ptr<TRegistryBackend>& SystemRegistry() {
    static const auto System = SystemRegistryBackend();
    return System;
}

std::string_view TrimBackslashes(std::string_view Path) {
    while (!Path.empty() && Path.front() == '\\')
        Path.remove_prefix(1);
    while (!Path.empty() && Path.back() == '\\')
        Path.remove_suffix(1);
    return Path;
}

} // namespace

TRegistry::TRegistry()
    : TRegistry(SystemRegistry()) {}

TRegistry::TRegistry(std::shared_ptr<TRegistryBackend> Backend)
    : FBackend(std::move(Backend)) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(TRegRoot Value) {
    if (Value != FRootKey) {
        // The open key and its path belong to the old root.
        CloseKey();
        FRootKey = Value;
    }
}

// With A\B open, the key C means A\B\C, while \C starts at the root. A failed open leaves the
// current key and path as they were.
bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
    std::string Path;
    if (!Key.View().starts_with('\\') && FCurrentKey)
        Path = FCurrentPath.ToStdString() + '\\';
    Path += TrimBackslashes(Key.View());
    const std::string_view Full = TrimBackslashes(Path);

    auto Opened = FBackend->OpenKey(FRootKey, Full, FAccess, CanCreate);
    if (!Opened)
        return false;
    CloseKey();
    FCurrentKey = std::move(Opened);
    FCurrentPath = String(Full);
    return true;
}

String TRegistry::ReadString(const String& Name) {
    if (!FCurrentKey)
        return {};
    const TRegistryValue Value = FCurrentKey->QueryValue(Name.View());
    switch (Value.State) {
    case TRegistryValue::Absent:
        return {};
    case TRegistryValue::Unreadable:
        throw ERegistryException(String("Failed to get data for '") + Name.View() + "'");
    case TRegistryValue::Present:
        break;
    }
    if (Value.Type != rdString && Value.Type != rdExpandString)
        throw ERegistryException(String("Invalid data type for '") + Name.View() + "'");
    const std::string_view Text(Value.Data);
    // The text ends at the first NUL in the data, or takes all of it when there is none; an
    // rdExpandString value gets no expansion here.
    return String(Text.substr(0, Text.find('\0')));
}

void TRegistry::CloseKey() {
    FCurrentKey.reset();
    FCurrentPath = String();
}
