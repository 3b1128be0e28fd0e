#pragma once

// The classes a layout may name, as the layout reader sees them: how each is created, which
// properties it takes (set in the order the class declares them, whatever the layout's
// order) and which events it has.

#include "Forms.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

[[noreturn]] void LayoutError(const std::string& Where, const std::string& What);

// One value of the layout, with the place it came from for error messages.
class TLayoutValue {
public:
    TLayoutValue(const nlohmann::json& Json, std::string Where);
    const std::string& Where() const { return FWhere; }
    String Text() const;
    int Int() const;
    bool Bool() const;
    std::vector<String> Lines() const;
    TFont Font() const;
    // The text of a value that names one of a set of values.
    std::string Name() const;

private:
    const nlohmann::json& FJson;
    std::string FWhere;
};

// A component that the reader created or was given, through its class.
class TLayoutObject {
public:
    using TApply = std::function<void(const nlohmann::json& Properties, const std::string& Where)>;
    using TEvent = std::function<TNotifyEvent*(std::string_view Name)>;
    TLayoutObject(TControl& Control, TWinControl* Container, TApply Apply, TEvent Event)
        : FControl(&Control)
        , FContainer(Container)
        , FApply(std::move(Apply))
        , FEvent(std::move(Event)) {}

    TControl& Control() const { return *FControl; }
    // The component as the parent of others, or nullptr when it cannot be one.
    TWinControl* Container() const { return FContainer; }
    // Sets the properties in the class's order; an unknown one is an error.
    void ApplyProperties(const nlohmann::json& Properties, const std::string& Where) const {
        FApply(Properties, Where);
    }
    // The event Name of the component, or nullptr when its class has no such event.
    TNotifyEvent* Event(std::string_view Name) const { return FEvent(Name); }

private:
    TControl* FControl;
    TWinControl* FContainer;
    TApply FApply;
    TEvent FEvent;
};

class TLayoutClass {
public:
    virtual ~TLayoutClass() = default;
    // A new component of this class, owned by Owner.
    virtual TLayoutObject Create(TComponent& Owner) const = 0;
};

// The class a layout names ClassName, or nullptr.
const TLayoutClass* FindLayoutClass(std::string_view ClassName);
// The form itself, seen as a layout sees it.
TLayoutObject FormLayoutObject(TForm& Form);
