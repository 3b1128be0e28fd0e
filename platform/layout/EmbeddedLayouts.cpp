#include "EmbeddedLayouts.h"

#include <functional>
#include <map>
#include <string>

namespace {

// Made on first use, so that registrations from any file find it there.
std::map<std::string, std::string_view, std::less<>>& Layouts() {
    static std::map<std::string, std::string_view, std::less<>> Table;
    return Table;
}

} // namespace

TEmbeddedLayout::TEmbeddedLayout(std::string_view Name, std::string_view Bytes) {
    Layouts().emplace(Name, Bytes);
}

std::optional<std::string_view> EmbeddedLayout(std::string_view Name) {
    const auto Found = Layouts().find(Name);
    if (Found == Layouts().end())
        return std::nullopt;
    return Found->second;
}
