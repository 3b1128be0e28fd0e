/*
 * Keeps registry keys in one map, from a root and lower-cased path to named values, so code under
 * test can run without a real registry. A test fills it through AddKey and SetValue, and OpenKey
 * then hands out TKey objects that read straight from the stored map. Each key raises a shared
 * counter for as long as it lives, which lets a test check that every key was closed.
 */
#pragma once

// A registry held in memory for tests: any keys and values, a record of every opening
// and a count of the keys still open.

#include "Registry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

class TMemoryRegistry : public TRegistryBackend {
public:
    struct TOpening {
        TRegRoot Root;
        std::string Path;
        TRegAccess Access;
        bool CanCreate;
    };

    // Indexing creates the key when absent and leaves the values of an existing one alone. Parent
    // paths are not added.
    void AddKey(TRegRoot Root, std::string_view Path) { FKeys[Id(Root, Path)]; }
    void SetValue(TRegRoot Root, std::string_view Path, std::string_view Name,
                  TRegistryValue Value) {
        FKeys[Id(Root, Path)][Lower(Name)] = std::move(Value);
    }
    bool KeyExists(TRegRoot Root, std::string_view Path) const {
        return FKeys.contains(Id(Root, Path));
    }

    // Keys refuse to open with rights beyond these, as a key without query access does.
    TRegAccess Grants = raAllAccess;
    int OpenKeys() const { return *FOpenKeys; }
    const std::vector<TOpening>& Openings() const { return FOpenings; }

    std::unique_ptr<TRegistryKey> OpenKey(TRegRoot Root, std::string_view Path, TRegAccess Access,
                                          bool CanCreate) override {
        // Recorded before any check, so refused openings are listed too.
        FOpenings.push_back({Root, std::string(Path), Access, CanCreate});
        auto Found = FKeys.find(Id(Root, Path));
        if (Found == FKeys.end() && CanCreate)
            Found = FKeys.emplace(Id(Root, Path), TValues()).first;
        // Any requested bit outside Grants refuses the key: with Grants 3, Access 6 leaves 4 and
        // gives null.
        if (Found == FKeys.end() || (Access & ~Grants) != 0)
            return nullptr;
        return std::make_unique<TKey>(Found->second, FOpenKeys);
    }

private:
    using TValues = std::map<std::string, TRegistryValue>;

    class TKey : public TRegistryKey {
    public:
        TKey(const TValues& Values, std::shared_ptr<int> Count)
            : FValues(Values)
            , FCount(std::move(Count)) {
            ++*FCount;
        }
        ~TKey() override { --*FCount; }
        TRegistryValue QueryValue(std::string_view Name) const override {
            const auto Found = FValues.find(Lower(Name));
            return Found == FValues.end() ? TRegistryValue() : Found->second;
        }

    private:
        // Refers into FKeys, whose map nodes stay put when others are added, so the registry must
        // outlive reads through its keys.
        const TValues& FValues;
        std::shared_ptr<int> FCount;
    };

    // Names in the registry ignore case.
    static std::string Lower(std::string_view Text) {
        // The unsigned char parameter matters, since std::tolower is undefined for negative
        // values.
        std::string Out(Text);
        std::transform(Out.begin(), Out.end(), Out.begin(),
                       [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
        return Out;
    }
    static std::string Id(TRegRoot Root, std::string_view Path) {
        return std::to_string(Root) + ":" + Lower(Path);
    }

    std::map<std::string, TValues> FKeys;
    std::vector<TOpening> FOpenings;
    // Shared with the keys, so one destroyed after the registry still has a counter to lower.
    std::shared_ptr<int> FOpenKeys = std::make_shared<int>(0);
};

inline TRegistryValue RegValue(TRegDataType Type, std::string Data) {
    return {TRegistryValue::Present, Type, std::move(Data)};
}
