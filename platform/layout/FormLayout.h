#pragma once

// A form's layout: its components, made from the embedded layout description and bound by
// name to the form class's published fields and handlers.

#include "Forms.h"

#include <functional>
#include <vector>

// The form class's name and its published fields and handlers, by name, so that the
// layout can be bound to them. Each form class declares one such table.
template <class TFormClass> struct TPublished {
    struct Field {
        const char* Name;
        std::function<void(TFormClass&, TComponent*)> Bind;
    };
    struct Method {
        const char* Name;
        void (TFormClass::*Handler)(TObject* Sender);
    };
    const char* ClassName;
    std::vector<Field> Fields;
    std::vector<Method> Methods;
};

template <class TFormClass, class TClass>
typename TPublished<TFormClass>::Field PublishedField(const char* Name,
                                                      TClass* TFormClass::*Member) {
    return {Name, [Name, Member](TFormClass& Form, TComponent* Component) {
                auto* Typed = dynamic_cast<TClass*>(Component);
                if (!Typed)
                    throw Exception(String("Component '") + Name + "' has the wrong class");
                Form.*Member = Typed;
            }};
}

// What the layout reader needs of a form class, without knowing its type.
struct TLayoutBindings {
    String ClassName;
    std::function<bool(const String& Name, TComponent* Component)> BindField;
    std::function<TNotifyEvent(const String& Name)> Method;
    std::vector<String> FieldNames;
};

// Creates the components of the embedded layout Name on Form and binds them and their
// events through Bindings. Anything unknown is an error.
void ReadFormLayout(TForm& Form, const String& Name, const TLayoutBindings& Bindings);

// Creates the components of the embedded layout Name on Form and binds them and their events
// to the form's published fields and handlers, as Table names them; a form class calls this
// from its constructor.
template <class TFormClass>
void LoadFormLayout(TFormClass& Form, const String& Name, const TPublished<TFormClass>& Table) {
    TLayoutBindings Bindings;
    Bindings.ClassName = Table.ClassName;
    for (const auto& F : Table.Fields)
        Bindings.FieldNames.emplace_back(F.Name);
    Bindings.BindField = [&Form, &Table](const String& FieldName, TComponent* Component) {
        for (const auto& F : Table.Fields)
            if (FieldName == F.Name) {
                F.Bind(Form, Component);
                return true;
            }
        return false;
    };
    Bindings.Method = [&Form, &Table](const String& MethodName) -> TNotifyEvent {
        for (const auto& M : Table.Methods)
            if (MethodName == M.Name)
                return [&Form, Handler = M.Handler](TObject* Sender) { (Form.*Handler)(Sender); };
        return {};
    };
    ReadFormLayout(Form, Name, Bindings);
}
