// Reads a form's layout description (JSON embedded as a Qt resource) and creates its
// components: class, parent, bounds, properties and events, in creation order.

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "QtString.h"
#include "Spin.h"
#include "StdCtrls.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Throws, so a check that fails ends the whole load. Being noreturn, it also lets a function such
// as TValue::Enum end with it and return nothing after it. A message reads like "Layout error at
// Memo1.ReadOnly: true or false is expected".
[[noreturn]] void Fail(const QString& Where, const QString& What) {
    throw Exception(FromQString(QStringLiteral("Layout error at %1: %2").arg(Where, What)));
}

// One property value, with the place it came from for error messages.
struct TValue {
    QJsonValue Json;
    // A dotted path that grows with the depth: the component, then the property, then the part of
    // a font, as in "Memo1.Font.Height".
    QString Where;

    // The type is checked first because toString gives an empty text for any other JSON type, and
    // a wrong entry would pass unnoticed. Int and Bool check for the same reason: toInt would make
    // 0 of a text, toBool false.
    QString Str() const {
        if (!Json.isString())
            Fail(Where, QStringLiteral("a text is expected"));
        return Json.toString();
    }
    String Text() const { return FromQString(Str()); }
    int Int() const {
        if (!Json.isDouble())
            Fail(Where, QStringLiteral("a number is expected"));
        return Json.toInt();
    }
    bool Bool() const {
        if (!Json.isBool())
            Fail(Where, QStringLiteral("true or false is expected"));
        return Json.toBool();
    }
    // The match is exact, case included. E need not be an enumeration: callers also use bool to
    // turn a pair of names into on and off.
    template <class E> E Enum(std::initializer_list<std::pair<const char*, E>> Names) const {
        const QString Name = Str();
        for (const auto& [N, V] : Names)
            if (Name == QLatin1String(N))
                return V;
        Fail(Where, QStringLiteral("unknown value \"%1\"").arg(Name));
    }
    // Each line is wrapped in a TValue with the place of the whole list, so an error in one line
    // names the property and not the line. An empty list is accepted and gives no lines.
    std::vector<String> Lines() const {
        if (!Json.isArray())
            Fail(Where, QStringLiteral("a list of texts is expected"));
        std::vector<String> Result;
        for (const QJsonValue& Line : Json.toArray())
            Result.push_back(TValue{Line, Where}.Text());
        return Result;
    }
    // Starts from a fresh TFont, so a setting that is left out takes the default of TFont, not
    // what the control's font had before.
    TFont Font() const {
        if (!Json.isObject())
            Fail(Where, QStringLiteral("a font is expected"));
        TFont Result;
        const QJsonObject Object = Json.toObject();
        for (auto It = Object.begin(); It != Object.end(); ++It) {
            const TValue Part{It.value(), Where + QLatin1Char('.') + It.key()};
            if (It.key() == QLatin1String("Name"))
                Result.Name = Part.Text();
            else if (It.key() == QLatin1String("Height"))
                Result.Height = Part.Int();
            else if (It.key() == QLatin1String("Style"))
                Result.Bold = Part.Enum<bool>({{"fsBold", true}, {"", false}});
            else
                Fail(Part.Where, QStringLiteral("unknown font setting"));
        }
        return Result;
    }
};

using TSetter = std::function<void(TControl&, const TValue&)>;

// Wraps a member function as a table entry. The parameter type of the method picks the overload,
// and with it the JSON type that is accepted: bool, int or text. The cast down to C is not checked
// at run time, so an entry must stand in the table of C itself, of a class derived from it, or,
// for TControl, in the common one.
template <class C> TSetter Set(void (C::*Method)(bool)) {
    return [Method](TControl& Control, const TValue& V) {
        (static_cast<C&>(Control).*Method)(V.Bool());
    };
}
template <class C> TSetter Set(void (C::*Method)(int)) {
    return [Method](TControl& Control, const TValue& V) {
        (static_cast<C&>(Control).*Method)(V.Int());
    };
}
template <class C> TSetter Set(void (C::*Method)(std::int32_t), int) {
    return [Method](TControl& Control, const TValue& V) {
        (static_cast<C&>(Control).*Method)(V.Int());
    };
}
template <class C> TSetter Set(void (C::*Method)(const String&)) {
    return [Method](TControl& Control, const TValue& V) {
        (static_cast<C&>(Control).*Method)(V.Text());
    };
}
template <class C> TSetter SetLines(void (C::*Method)(const std::vector<String>&)) {
    return [Method](TControl& Control, const TValue& V) {
        (static_cast<C&>(Control).*Method)(V.Lines());
    };
}

// What a class of the layout may be given: its properties and events.
struct TClassInfo {
    std::function<TControl*(TComponent* Owner)> Create;
    // Holds what the class adds to CommonProperties. ApplyProperties looks here first, so an entry
    // of the same name here would take precedence over the common one.
    std::map<QString, TSetter> Properties;
    std::map<QString, std::function<void(TControl&, TNotifyEvent)>> Events;
};

// Accepted for every class of the layout and for the form itself, as ApplyProperties falls back to
// this table. It is built on the first call, so it does not depend on the order in which global
// objects are initialised.
const std::map<QString, TSetter>& CommonProperties() {
    static const std::map<QString, TSetter> Table = {
        {QStringLiteral("Caption"), Set(&TControl::SetCaption)},
        {QStringLiteral("AccessibleName"), Set(&TControl::SetAccessibleName)},
        {QStringLiteral("Visible"), Set(&TControl::SetVisible)},
        {QStringLiteral("Enabled"), Set(&TControl::SetEnabled)},
        {QStringLiteral("Font"), [](TControl& C, const TValue& V) { C.SetFont(V.Font()); }},
        {QStringLiteral("Color"),
         [](TControl& C, const TValue& V) {
             C.SetColor(V.Enum<TColor>({{"clBtnFace", clBtnFace}, {"clWindow", clWindow}}));
         }},
        {QStringLiteral("Align"),
         [](TControl& C, const TValue& V) {
             C.SetAlign(V.Enum<TAlign>({{"alNone", alNone},
                                        {"alTop", alTop},
                                        {"alBottom", alBottom},
                                        {"alLeft", alLeft},
                                        {"alRight", alRight},
                                        {"alClient", alClient}}));
         }},
    };
    return Table;
}

TSetter BevelSetter() {
    return [](TControl& C, const TValue& V) {
        static_cast<TPanel&>(C).SetBevelOuter(V.Enum<TBevelCut>(
            {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}}));
    };
}

// Nothing in the loader deletes the control; it learns its owner in the constructor, and the
// loader passes the form.
template <class C> std::function<TControl*(TComponent*)> Creator() {
    return [](TComponent* Owner) -> TControl* { return new C(Owner); };
}

// Shared by the classes that offer a click. TSpinEdit does not list it, so an "OnClick" there is
// refused as an unknown event.
auto OnClick() {
    return std::pair{QStringLiteral("OnClick"),
                     [](TControl& C, TNotifyEvent E) { C.OnClick = std::move(E); }};
}

// The keys are the class names a layout may use; a new kind of control needs an entry here before
// a layout can name it. The table lives until the program ends, which lets LoadLayoutResource keep
// pointers to its entries.
const std::map<QString, TClassInfo>& Classes() {
    static const std::map<QString, TClassInfo> Table = {
        {QStringLiteral("TPanel"),
         {Creator<TPanel>(),
          {{QStringLiteral("BevelOuter"), BevelSetter()},
           {QStringLiteral("BorderWidth"), Set(&TWinControl::SetBorderWidth)}},
          {OnClick()}}},
        {QStringLiteral("TLabel"), {Creator<TLabel>(), {}, {OnClick()}}},
        {QStringLiteral("TButton"), {Creator<TButton>(), {}, {OnClick()}}},
        {QStringLiteral("TSpeedButton"),
         {Creator<TSpeedButton>(),
          {{QStringLiteral("Flat"), Set(&TSpeedButton::SetFlat)}},
          {OnClick()}}},
        {QStringLiteral("TCheckBox"),
         {Creator<TCheckBox>(),
          {{QStringLiteral("Checked"), Set(&TCheckBox::SetChecked)},
           {QStringLiteral("Alignment"),
            [](TControl& C, const TValue& V) {
                static_cast<TCheckBox&>(C).SetAlignment(V.Enum<TLeftRight>(
                    {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}}));
            }}},
          {OnClick()}}},
        {QStringLiteral("TRadioGroup"),
         {Creator<TRadioGroup>(),
          {{QStringLiteral("Columns"), Set(&TRadioGroup::SetColumns)},
           {QStringLiteral("Items"), SetLines(&TRadioGroup::SetItems)},
           {QStringLiteral("ItemIndex"), Set(&TRadioGroup::SetItemIndex)}},
          {OnClick()}}},
        {QStringLiteral("TMemo"),
         {Creator<TMemo>(),
          {{QStringLiteral("Lines"), SetLines(&TMemo::SetLines)},
           {QStringLiteral("ReadOnly"), Set(&TMemo::SetReadOnly)},
           {QStringLiteral("WordWrap"), Set(&TMemo::SetWordWrap)},
           {QStringLiteral("WantReturns"), Set(&TMemo::SetWantReturns)},
           {QStringLiteral("BorderStyle"),
            [](TControl& C, const TValue& V) {
                // A memo knows just two borders, so the name becomes a bool here; "bsDialog",
                // which the form's property of the same name takes, is an error.
                static_cast<TMemo&>(C).SetBorderStyle(
                    V.Enum<bool>({{"bsSingle", true}, {"bsNone", false}}));
            }},
           {QStringLiteral("ScrollBars"),
            [](TControl& C, const TValue& V) {
                static_cast<TMemo&>(C).SetScrollBars(
                    V.Enum<TScrollStyle>({{"ssNone", ssNone},
                                          {"ssHorizontal", ssHorizontal},
                                          {"ssVertical", ssVertical},
                                          {"ssBoth", ssBoth}}));
            }}},
          {OnClick()}}},
        {QStringLiteral("TSpinEdit"),
         {Creator<TSpinEdit>(),
          {{QStringLiteral("MinValue"), Set(&TSpinEdit::SetMinValue)},
           {QStringLiteral("MaxValue"), Set(&TSpinEdit::SetMaxValue)},
           {QStringLiteral("Increment"), Set(&TSpinEdit::SetIncrement)},
           {QStringLiteral("Value"), Set(&TSpinEdit::SetValue)}},
          {{QStringLiteral("OnChange"),
            [](TControl& C, TNotifyEvent E) {
                static_cast<TSpinEdit&>(C).OnChange = std::move(E);
            }}}}},
    };
    return Table;
}

// QJsonObject keeps its keys sorted, so properties are applied in the order of their names and not
// as the layout lists them. A radio group therefore gets "ItemIndex" before "Items": with index 1,
// SetItemIndex finds no button and stores the 1, and SetItems then creates the buttons and selects
// button 1. For a spin edit "MaxValue" and "MinValue" come before "Value". A new property that
// depends on another must allow for this order.
void ApplyProperties(TControl& Control, const std::map<QString, TSetter>& Own,
                     const QJsonObject& Properties, const QString& Where) {
    for (auto It = Properties.begin(); It != Properties.end(); ++It) {
        const TValue Value{It.value(), Where + QLatin1Char('.') + It.key()};
        if (auto Found = Own.find(It.key()); Found != Own.end())
            Found->second(Control, Value);
        else if (auto Common = CommonProperties().find(It.key());
                 Common != CommonProperties().end())
            Common->second(Control, Value);
        else
            Fail(Value.Where, QStringLiteral("unknown property"));
    }
}

// An entry that holds named settings (properties, events); absent is as good as empty.
QJsonObject Settings(const QJsonObject& Owner, const QString& OwnerName, const QString& Key) {
    // An absent key gives an undefined value, which toObject turns into an empty object, so the
    // callers' loops do nothing. An explicit null is not undefined and is refused.
    const QJsonValue Value = Owner.value(Key);
    if (!Value.isUndefined() && !Value.isObject())
        Fail(OwnerName + QLatin1Char('.') + Key, QStringLiteral("an object is expected"));
    return Value.toObject();
}

// An empty event means that the form has no method of this name. It has to be caught here, because
// TApplication::Dispatch passes over an empty handler silently and a misspelt name would go
// unnoticed.
TNotifyEvent Handler(const TLayoutBindings& Bindings, const TValue& Name) {
    TNotifyEvent Result = Bindings.Method(Name.Text());
    if (!Result)
        Fail(Name.Where, QStringLiteral("unknown handler \"%1\"").arg(Name.Str()));
    return Result;
}

QJsonObject ReadLayout(const String& Name) {
    // The ":/" prefix names a Qt resource inside the program: "Main" becomes
    // ":/layouts/Main.json".
    const QString Path = QStringLiteral(":/layouts/%1.json").arg(ToQString(Name));
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        Fail(Path, QStringLiteral("the layout is missing"));
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(File.readAll(), &Error);
    // Well-formed JSON may still be a list at its top level, hence the second test.
    if (Error.error != QJsonParseError::NoError || !Document.isObject())
        Fail(Path, QStringLiteral("not a layout (%1 at offset %2)")
                       .arg(Error.errorString())
                       .arg(Error.offset));
    return Document.object();
}

} // namespace

// Works in three stages: the form's own settings, then the components in the order of the list,
// then the events. An error at any point leaves by exception, and what was created and bound up to
// then stays as it is.
void TForm::LoadLayoutResource(const String& Name, const TLayoutBindings& Bindings) {
    const QJsonObject Layout = ReadLayout(Name);
    const QString FormName = Layout.value(QStringLiteral("name")).toString();
    SetName(FromQString(FormName));
    // Unknown keys are refused because a misspelt one would otherwise read as absent: "component"
    // would give a form without controls.
    for (auto Key = Layout.begin(); Key != Layout.end(); ++Key)
        if (!QStringList{QStringLiteral("class"), QStringLiteral("name"),
                         QStringLiteral("properties"), QStringLiteral("events"),
                         QStringLiteral("components")}
                 .contains(Key.key()))
            Fail(FormName + QLatin1Char('.') + Key.key(), QStringLiteral("unknown entry"));
    const QString FormClass = Layout.value(QStringLiteral("class")).toString();
    // The bindings hold the fields and methods of one form class, so a layout written for another
    // class is turned away before anything is created.
    if (FormClass != ToQString(Bindings.ClassName))
        Fail(FormName, QStringLiteral("a layout of \"%1\", not of \"%2\"")
                           .arg(FormClass, ToQString(Bindings.ClassName)));

    // The form's own settings.
    const std::map<QString, TSetter> FormProperties = {
        {QStringLiteral("ClientWidth"),
         [](TControl& C, const TValue& V) {
             auto& F = static_cast<TForm&>(C);
             // Width and height arrive as separate properties, so each setter passes the other
             // dimension back unchanged. For 400 by 300, the height comes first and sets 300 with
             // the old width, then the width sets 400 with the height of 300.
             F.SetClientSize(V.Int(), F.ClientHeight());
         }},
        {QStringLiteral("ClientHeight"),
         [](TControl& C, const TValue& V) {
             auto& F = static_cast<TForm&>(C);
             F.SetClientSize(F.ClientWidth(), V.Int());
         }},
        {QStringLiteral("TextHeight"),
         [](TControl& C, const TValue& V) { static_cast<TForm&>(C).SetTextHeight(V.Int()); }},
        {QStringLiteral("BorderStyle"),
         [](TControl& C, const TValue& V) {
             static_cast<TForm&>(C).SetBorderStyle(V.Enum<TBorderStyle>(
                 {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsDialog", bsDialog}}));
         }},
        {QStringLiteral("Position"),
         [](TControl& C, const TValue& V) {
             static_cast<TForm&>(C).SetPosition(V.Enum<TPosition>(
                 {{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}}));
         }},
        {QStringLiteral("FormStyle"),
         [](TControl& C, const TValue& V) {
             static_cast<TForm&>(C).SetFormStyle(
                 V.Enum<TFormStyle>({{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}}));
         }},
    };
    // Has to come before the components: TRadioGroup::ItemRect reads the form's TextHeight when it
    // places its items.
    ApplyProperties(*this, FormProperties, Settings(Layout, FormName, QStringLiteral("properties")),
                    FormName);

    // The possible parents by name, at first just the form. It grows as components are created, so
    // a parent must stand before its children in the list. A control that is not a TWinControl,
    // such as a TRadioGroup, never gets in, and naming it as a parent gives "unknown parent".
    std::map<QString, TWinControl*> Containers = {{FormName, this}};
    // Holds every name taken so far, those of controls that cannot be parents too. The form's name
    // is in it from the start, so no component can reuse it.
    std::vector<QString> Names = {FormName};
    const QStringList ComponentKeys = {QStringLiteral("name"),       QStringLiteral("class"),
                                       QStringLiteral("parent"),     QStringLiteral("bounds"),
                                       QStringLiteral("properties"), QStringLiteral("events")};
    // Events wait here until all components exist. Selecting an item through "ItemIndex", for
    // example, makes TRadioGroup call Click(), which at that time has no handler of the layout to
    // run.
    std::vector<std::tuple<TControl*, const TClassInfo*, QJsonObject>> PendingEvents;
    // The fields still without a component. Each bound component strikes its name off, and what is
    // left after the loop is an error.
    std::vector<String> Unbound = Bindings.FieldNames;

    for (const QJsonValue& Entry : Layout.value(QStringLiteral("components")).toArray()) {
        // An entry that is not an object becomes an empty one here and is refused below, at the
        // latest for its class.
        const QJsonObject Component = Entry.toObject();
        const QString ComponentName = Component.value(QStringLiteral("name")).toString();
        for (auto Key = Component.begin(); Key != Component.end(); ++Key)
            if (!ComponentKeys.contains(Key.key()))
                Fail(ComponentName + QLatin1Char('.') + Key.key(), QStringLiteral("unknown entry"));
        if (std::find(Names.begin(), Names.end(), ComponentName) != Names.end())
            Fail(ComponentName, QStringLiteral("a second component of this name"));
        Names.push_back(ComponentName);
        const QString ClassName = Component.value(QStringLiteral("class")).toString();
        const auto Class = Classes().find(ClassName);
        if (Class == Classes().end())
            Fail(ComponentName, QStringLiteral("unknown class \"%1\"").arg(ClassName));
        const QString ParentName = Component.value(QStringLiteral("parent")).toString();
        const auto Parent = Containers.find(ParentName);
        if (Parent == Containers.end())
            Fail(ComponentName, QStringLiteral("unknown parent \"%1\"").arg(ParentName));

        // The form owns every control, however deep it sits; the parent is set separately below.
        // TRadioGroup::ItemRect relies on this when it looks for a TForm in Owner(). Class and
        // parent are looked up before this line, so an unknown one leaves no control behind.
        TControl* Control = Class->second.Create(this);
        Control->SetName(FromQString(ComponentName));
        const QJsonArray Bounds = Component.value(QStringLiteral("bounds")).toArray();
        // Missing bounds read as an empty array and fail on the size.
        if (Bounds.size() != 4 || !std::all_of(Bounds.begin(), Bounds.end(),
                                               [](const QJsonValue& V) { return V.isDouble(); }))
            Fail(ComponentName, QStringLiteral("bounds must be [left, top, width, height]"));
        Control->SetBounds(Bounds[0].toInt(), Bounds[1].toInt(), Bounds[2].toInt(),
                           Bounds[3].toInt());
        // Parent and bounds are set before the properties, so a setting such as "Align" meets a
        // control that is already in its container.
        Control->SetParent(Parent->second);
        ApplyProperties(*Control, Class->second.Properties,
                        Settings(Component, ComponentName, QStringLiteral("properties")),
                        ComponentName);
        if (auto* Container = dynamic_cast<TWinControl*>(Control))
            Containers[ComponentName] = Container;

        // Every component needs a field in the form, even a label that no code uses. Together with
        // Unbound this makes components and fields match one to one.
        if (!Bindings.BindField(Control->Name(), Control))
            Fail(ComponentName, QStringLiteral("the form has no field of this name"));
        std::erase(Unbound, Control->Name());
        PendingEvents.emplace_back(Control, &Class->second,
                                   Settings(Component, ComponentName, QStringLiteral("events")));
    }
    if (!Unbound.empty())
        Fail(FormName,
             QStringLiteral("no component for the field \"%1\"").arg(ToQString(Unbound.front())));

    // Events are bound last, so that the settings of the layout run no handlers.
    for (const auto& [Control, Class, Events] : PendingEvents)
        for (auto It = Events.begin(); It != Events.end(); ++It) {
            // The key is the event and the value the name of the method, as in "OnClick":
            // "Button1Click". A value that is not a text fails in Handler, with this place in the
            // message.
            const TValue Name{It.value(), ToQString(Control->Name()) + QLatin1Char('.') + It.key()};
            const auto Event = Class->Events.find(It.key());
            if (Event == Class->Events.end())
                Fail(Name.Where, QStringLiteral("unknown event"));
            Event->second(*Control, Handler(Bindings, Name));
        }
    const QJsonObject FormEvents = Settings(Layout, FormName, QStringLiteral("events"));
    for (auto It = FormEvents.begin(); It != FormEvents.end(); ++It) {
        const TValue Name{It.value(), FormName + QLatin1Char('.') + It.key()};
        // The form takes no other event from a layout. The handler is just stored: the loader does
        // not call it.
        if (It.key() != QLatin1String("OnCreate"))
            Fail(Name.Where, QStringLiteral("unknown event"));
        OnCreate = Handler(Bindings, Name);
    }
}
