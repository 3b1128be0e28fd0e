// Reads a form's layout description (JSON built into the program) and creates its
// components: class, parent, bounds, properties and events, in creation order.

#include "EmbeddedLayouts.h"
#include "FormLayout.h"
#include "LayoutClasses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace {

using TJson = nlohmann::json;

// Function-local static, so the reference stays valid for the rest of the run: Settings hands it
// out and the reader keeps such references until the events are bound.
const TJson& Empty() {
    static const TJson Object = TJson::object();
    return Object;
}

const TJson& NoComponents() {
    static const TJson List = TJson::array();
    return List;
}

// An entry that holds named settings (properties, events); absent is as good as empty.
const TJson& Settings(const TJson& Owner, const std::string& OwnerName, const char* Key) {
    const auto Found = Owner.find(Key);
    if (Found == Owner.end())
        return Empty();
    // An absent entry is fine, but one of the wrong type is an error. The returned reference
    // points into Owner, so Owner must outlive it.
    if (!Found->is_object())
        LayoutError(OwnerName + "." + Key, "an object is expected");
    return *Found;
}

// A text entry such as a name or a class; anything else reads as empty.
std::string Entry(const TJson& Owner, const char* Key) {
    const auto Found = Owner.find(Key);
    return Found != Owner.end() && Found->is_string() ? Found->get<std::string>() : std::string();
}

// Catches misspelt keys, which the lookups by name would take for absent ones: "propertys" would
// otherwise leave a component without its settings and no message.
void OnlyEntries(const TJson& Owner, const std::string& OwnerName,
                 std::initializer_list<std::string_view> Known) {
    for (const auto& [Key, Value] : Owner.items())
        if (std::find(Known.begin(), Known.end(), Key) == Known.end())
            LayoutError(OwnerName + "." + Key, "unknown entry");
}

// An empty TNotifyEvent from the bindings means that the form has no method of that name;
// LayoutError does not return, so the result is never empty.
TNotifyEvent Handler(const TLayoutBindings& Bindings, const TLayoutValue& Name) {
    TNotifyEvent Result = Bindings.Method(Name.Text());
    if (!Result)
        LayoutError(Name.Where(), "unknown handler \"" + Name.Text().ToStdString() + "\"");
    return Result;
}

void BindEvents(const TLayoutObject& Object, const TJson& Events, const std::string& Where,
                const TLayoutBindings& Bindings) {
    for (const auto& [Event, Name] : Events.items()) {
        const TLayoutValue Value(Name, Where + "." + Event);
        // Event gives the address of the component's own event, so the assignment below sets it in
        // place.
        TNotifyEvent* Slot = Object.Event(Event);
        if (!Slot)
            LayoutError(Value.Where(), "unknown event");
        *Slot = Handler(Bindings, Value);
    }
}

TJson ParseLayout(const String& Name) {
    const std::optional<std::string_view> Bytes = EmbeddedLayout(Name.View());
    if (!Bytes)
        LayoutError(Name.ToStdString(), "the layout is missing");
    try {
        TJson Layout = TJson::parse(Bytes->begin(), Bytes->end());
        if (Layout.is_object())
            return Layout;
    } catch (const TJson::parse_error& Error) {
        LayoutError(Name.ToStdString(), std::string("not a layout (") + Error.what() + ")");
    }
    // Reached only when the text parses but its outermost value is not an object, such as [1, 2].
    LayoutError(Name.ToStdString(), "not a layout (not an object)");
}

} // namespace

void ReadFormLayout(TForm& Form, const String& Name, const TLayoutBindings& Bindings) {
    // Must live until the end of the function: the components and the pending events are
    // references into it.
    const TJson Layout = ParseLayout(Name);
    const std::string FormName = Entry(Layout, "name");
    Form.SetName(FormName);
    OnlyEntries(Layout, FormName, {"class", "name", "properties", "events", "components"});
    const std::string FormClass = Entry(Layout, "class");
    // Checked before properties are set or components created, so a layout meant for another form
    // class is refused early.
    if (Bindings.ClassName.View() != FormClass)
        LayoutError(FormName, "a layout of \"" + FormClass + "\", not of \"" +
                                  Bindings.ClassName.ToStdString() + "\"");

    const TLayoutObject FormObject = FormLayoutObject(Form);
    FormObject.ApplyProperties(Settings(Layout, FormName, "properties"), FormName);

    // Parents are looked up here by name. The form is entered first, so top-level components name
    // the form as their parent.
    std::map<std::string, TWinControl*, std::less<>> Containers = {{FormName, &Form}};
    std::vector<std::string> Names = {FormName};
    struct TPending {
        TLayoutObject Object;
        // Refers into Layout or to the static empty object; both outlive the list.
        const TJson& Events;
        std::string Name;
    };
    std::vector<TPending> PendingEvents;
    // A copy to cross names off from; what is left after the loop are fields that no component
    // filled.
    std::vector<String> Unbound = Bindings.FieldNames;

    const auto Found = Layout.find("components");
    const TJson& Components = Found != Layout.end() && Found->is_array() ? *Found : NoComponents();
    for (const TJson& Component : Components) {
        // An entry that is not an object reads as one without entries, and so fails at the bounds
        // check at the latest.
        const TJson& Entries = Component.is_object() ? Component : Empty();
        const std::string ComponentName = Entry(Entries, "name");
        OnlyEntries(Entries, ComponentName,
                    {"name", "class", "parent", "bounds", "properties", "events"});
        if (std::find(Names.begin(), Names.end(), ComponentName) != Names.end())
            LayoutError(ComponentName, "a second component of this name");
        Names.push_back(ComponentName);
        const std::string ClassName = Entry(Entries, "class");
        const TLayoutClass* Class = FindLayoutClass(ClassName);
        if (!Class)
            LayoutError(ComponentName, "unknown class \"" + ClassName + "\"");
        const std::string ParentName = Entry(Entries, "parent");
        const auto Parent = Containers.find(ParentName);
        if (Parent == Containers.end())
            LayoutError(ComponentName, "unknown parent \"" + ParentName + "\"");

        const TLayoutObject Object = Class->Create(Form);
        TControl& Control = Object.Control();
        Control.SetName(ComponentName);
        const auto Bounds = Entries.find("bounds");
        // The tests run in this order because each relies on the one before. Only whole numbers
        // pass: [0, 0, 10.5, 20] is refused, as reading 10.5 as an int would cut it to 10.
        if (Bounds == Entries.end() || !Bounds->is_array() || Bounds->size() != 4 ||
            !std::all_of(Bounds->begin(), Bounds->end(),
                         [](const TJson& V) { return V.is_number_integer(); }))
            LayoutError(ComponentName, "bounds must be [left, top, width, height]");
        Control.SetBounds((*Bounds)[0].get<int>(), (*Bounds)[1].get<int>(), (*Bounds)[2].get<int>(),
                          (*Bounds)[3].get<int>());
        Control.SetParent(Parent->second);
        // Comes after name, bounds and parent, so the property setters find these already in
        // place.
        Object.ApplyProperties(Settings(Entries, ComponentName, "properties"), ComponentName);
        // Entered only now, so a component cannot be its own parent, and a parent must stand
        // before its children in the list.
        if (TWinControl* Container = Object.Container())
            Containers[ComponentName] = Container;

        // Together with the check of Unbound after the loop this demands a match both ways: each
        // component has a field and each field a component.
        if (!Bindings.BindField(Control.Name(), &Control))
            LayoutError(ComponentName, "the form has no field of this name");
        std::erase(Unbound, Control.Name());
        PendingEvents.push_back(
            {Object, Settings(Entries, ComponentName, "events"), ComponentName});
    }
    if (!Unbound.empty())
        LayoutError(FormName,
                    "no component for the field \"" + Unbound.front().ToStdString() + "\"");

    // Events are bound last, so that the settings of the layout run no handlers.
    for (const TPending& Pending : PendingEvents)
        BindEvents(Pending.Object, Pending.Events, Pending.Name, Bindings);
    // The form's own events come after those of its components.
    BindEvents(FormObject, Settings(Layout, FormName, "events"), FormName, Bindings);
}
