/*
 * Turns the names and JSON values of a layout into typed calls on controls. MakeClassTable pairs
 * each class name with a TClassOf, which records setters and event members. FindLayoutClass looks
 * one up, Create makes the object, and Read wraps it in a TLayoutObject that can set its
 * properties and find its events. A value travels as a TLayoutValue with its place in the layout,
 * and ReadAs picks the conversion from the setter's parameter type. A wrong value or an unknown
 * property ends in LayoutError.
 */
#include "LayoutClasses.h"

#include "Buttons.h"
#include "ExtCtrls.h"
#include "Spin.h"
#include "StdCtrls.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

// Throws in every case, so callers such as Enum end with it and return nothing after it.
void LayoutError(const std::string& Where, const std::string& What) {
    throw Exception(String("Layout error at " + Where + ": " + What));
}

namespace {

// The layout is UTF-8; the program's text is 8-bit, Latin-1 to the eye. Characters beyond
// Latin-1, and bytes that are not UTF-8, become "?".
String Latin1(std::string_view Utf8) {
    std::string Out;
    Out.reserve(Utf8.size());
    for (std::size_t I = 0; I < Utf8.size();) {
        const auto Lead = static_cast<unsigned char>(Utf8[I]);
        const int Length = Lead < 0x80 ? 1 : Lead >> 5 == 6 ? 2 : Lead >> 4 == 14 ? 3 : 4;
        // The mask keeps the lead byte's own bits of the character. For C3 A9 that is 3, and the
        // six bits of A9 (0x29) make it 0xE9, one Latin-1 character.
        char32_t Code = Length == 1 ? Lead : Lead & (0x7f >> Length);
        // Leads from 0x80 to 0xc1 are stray continuation bytes or overlong forms. The length test
        // keeps the loop from reading past the end when the last character is cut off.
        bool Valid = Lead < 0x80 || (Lead >= 0xc2 && Lead < 0xf5 && I + Length <= Utf8.size());
        for (int K = 1; Valid && K < Length; ++K) {
            const auto Next = static_cast<unsigned char>(Utf8[I + K]);
            Valid = Next >> 6 == 2;
            Code = Code << 6 | (Next & 0x3f);
        }
        Out += Valid && Code <= 0xff ? static_cast<char>(Code) : '?';
        // A bad sequence moves on by one byte, so a good character right after it is still read. A
        // good one beyond Latin-1, such as E2 82 AC, is skipped whole and leaves a single "?".
        I += Valid ? Length : 1;
    }
    return String(Out);
}

// The names a layout gives the values of an enumeration.
template <class E> struct TEnumNames;
template <class E> using TNames = std::initializer_list<std::pair<const char*, E>>;

template <> struct TEnumNames<TAlign> {
    static constexpr TNames<TAlign> Names = {{"alNone", alNone},     {"alTop", alTop},
                                             {"alBottom", alBottom}, {"alLeft", alLeft},
                                             {"alRight", alRight},   {"alClient", alClient}};
};
template <> struct TEnumNames<TColor> {
    static constexpr TNames<TColor> Names = {{"clBtnFace", clBtnFace}, {"clWindow", clWindow}};
};
template <> struct TEnumNames<TBorderStyle> {
    static constexpr TNames<TBorderStyle> Names = {
        {"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsDialog", bsDialog}};
};
template <> struct TEnumNames<TPosition> {
    static constexpr TNames<TPosition> Names = {{"poDesigned", poDesigned},
                                                {"poScreenCenter", poScreenCenter}};
};
template <> struct TEnumNames<TFormStyle> {
    static constexpr TNames<TFormStyle> Names = {{"fsNormal", fsNormal},
                                                 {"fsStayOnTop", fsStayOnTop}};
};
template <> struct TEnumNames<TBevelCut> {
    static constexpr TNames<TBevelCut> Names = {
        {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
};
template <> struct TEnumNames<TLeftRight> {
    static constexpr TNames<TLeftRight> Names = {{"taLeftJustify", taLeftJustify},
                                                 {"taRightJustify", taRightJustify}};
};
template <> struct TEnumNames<TScrollStyle> {
    static constexpr TNames<TScrollStyle> Names = {{"ssNone", ssNone},
                                                   {"ssHorizontal", ssHorizontal},
                                                   {"ssVertical", ssVertical},
                                                   {"ssBoth", ssBoth}};
};

template <class E> E Enum(const TLayoutValue& Value, TNames<E> Names) {
    const std::string Name = Value.Name();
    for (const auto& [N, V] : Names)
        if (Name == N)
            return V;
    LayoutError(Value.Where(), "unknown value \"" + Name + "\"");
}

// A property's value as its setter takes it.
template <class V> V ReadAs(const TLayoutValue& Value) {
    // V is the setter's parameter type without const and reference. A type not named here needs a
    // TEnumNames specialisation, or registering the setter does not compile.
    if constexpr (std::is_same_v<V, bool>)
        return Value.Bool();
    else if constexpr (std::is_same_v<V, int>)
        return Value.Int();
    else if constexpr (std::is_same_v<V, String>)
        return Value.Text();
    else if constexpr (std::is_same_v<V, std::vector<String>>)
        return Value.Lines();
    else if constexpr (std::is_same_v<V, TFont>)
        return Value.Font();
    else
        return Enum<V>(Value, TEnumNames<V>::Names);
}

// A class of the layout, typed: its creation, its setters and its events all take the one
// TClass, so that nothing is ever cast.
template <class TClass> class TClassOf final : public TLayoutClass {
public:
    // Properties are set in the order they are declared here.
    template <class C, class A> TClassOf& Property(const char* Name, void (C::*Setter)(A)) {
        // C is the class that declares the setter, which may be a base such as TControl. Only the
        // pointer to Name is kept, so it has to outlive this object, as a string literal does.
        static_assert(std::is_base_of_v<C, TClass>);
        FProperties.emplace_back(Name, [Setter](TClass& Object, const TLayoutValue& Value) {
            (Object.*Setter)(ReadAs<std::remove_cvref_t<A>>(Value));
        });
        return *this;
    }
    template <class C> TClassOf& Event(const char* Name, TNotifyEvent C::*Member) {
        static_assert(std::is_base_of_v<C, TClass>);
        // Gives the address of the event inside Object, so that the caller can assign a handler;
        // it holds only while Object lives.
        FEvents.emplace_back(Name, [Member](TClass& Object) { return &(Object.*Member); });
        return *this;
    }
    // What every control takes, after its own properties.
    TClassOf& ControlProperties() {
        return Property("Caption", &TControl::SetCaption)
            .Property("AccessibleName", &TControl::SetAccessibleName)
            .Property("Font", &TControl::SetFont)
            .Property("Color", &TControl::SetColor)
            .Property("Align", &TControl::SetAlign)
            .Property("Enabled", &TControl::SetEnabled)
            .Property("Visible", &TControl::SetVisible);
    }

    TLayoutObject Create(TComponent& Owner) const override {
        // For a class that cannot be made from an owner alone, the new expression is not compiled
        // and the call throws. So this virtual function can exist for forms too.
        if constexpr (std::is_constructible_v<TClass, TComponent*>)
            return Read(*new TClass(&Owner));
        else
            LayoutError("", "a form is not a component of a layout");
    }

    // The two functions handed over keep this and a reference to Object, so both must outlive the
    // returned TLayoutObject. Container stays null for a class not derived from TWinControl.
    TLayoutObject Read(TClass& Object) const {
        TWinControl* Container = nullptr;
        if constexpr (std::is_base_of_v<TWinControl, TClass>)
            Container = &Object;
        return TLayoutObject(
            Object, Container,
            [this, &Object](const nlohmann::json& Properties, const std::string& Where) {
                Apply(Object, Properties, Where);
            },
            [this, &Object](std::string_view Name) -> TNotifyEvent* {
                for (const auto& [N, Slot] : FEvents)
                    if (Name == N)
                        return Slot(Object);
                return nullptr;
            });
    }

private:
    void Apply(TClass& Object, const nlohmann::json& Properties, const std::string& Where) const {
        // All keys are checked before any setter runs, so a misspelt property leaves the object
        // untouched. A value of the wrong type shows only later, when the setters ahead of it have
        // run.
        for (const auto& [Key, Value] : Properties.items())
            if (std::none_of(FProperties.begin(), FProperties.end(),
                             [&](const auto& P) { return Key == P.first; }))
                LayoutError(Where + "." + Key, "unknown property");
        // Walks the registered list, not the JSON, so the order of registration decides. A
        // property the layout leaves out is not set.
        for (const auto& [Name, Set] : FProperties)
            if (const auto Found = Properties.find(Name); Found != Properties.end())
                Set(Object, TLayoutValue(*Found, Where + "." + Name));
    }

    std::vector<std::pair<const char*, std::function<void(TClass&, const TLayoutValue&)>>>
        FProperties;
    std::vector<std::pair<const char*, std::function<TNotifyEvent*(TClass&)>>> FEvents;
};

template <class TClass> std::unique_ptr<TClassOf<TClass>> Class() {
    return std::make_unique<TClassOf<TClass>>();
}

using TClassTable = std::map<std::string, std::unique_ptr<TLayoutClass>, std::less<>>;

TClassTable MakeClassTable() {
    TClassTable Table;
    auto Panel = Class<TPanel>();
    Panel->Property("BevelOuter", &TPanel::SetBevelOuter)
        .Property("BorderWidth", &TPanel::SetBorderWidth)
        .ControlProperties()
        .Event("OnClick", &TPanel::OnClick);
    Table.emplace("TPanel", std::move(Panel));

    auto Label = Class<TLabel>();
    Label->ControlProperties().Event("OnClick", &TLabel::OnClick);
    Table.emplace("TLabel", std::move(Label));

    auto Button = Class<TButton>();
    Button->ControlProperties().Event("OnClick", &TButton::OnClick);
    Table.emplace("TButton", std::move(Button));

    auto SpeedButton = Class<TSpeedButton>();
    SpeedButton->Property("Flat", &TSpeedButton::SetFlat)
        .ControlProperties()
        .Event("OnClick", &TSpeedButton::OnClick);
    Table.emplace("TSpeedButton", std::move(SpeedButton));

    auto CheckBox = Class<TCheckBox>();
    CheckBox->Property("Alignment", &TCheckBox::SetAlignment)
        .Property("Checked", &TCheckBox::SetChecked)
        .ControlProperties()
        .Event("OnClick", &TCheckBox::OnClick);
    Table.emplace("TCheckBox", std::move(CheckBox));

    auto RadioGroup = Class<TRadioGroup>();
    // Items goes before ItemIndex, so that the items are there when one is chosen.
    RadioGroup->Property("Columns", &TRadioGroup::SetColumns)
        .Property("Items", &TRadioGroup::SetItems)
        .Property("ItemIndex", &TRadioGroup::SetItemIndex)
        .ControlProperties()
        .Event("OnClick", &TRadioGroup::OnClick);
    Table.emplace("TRadioGroup", std::move(RadioGroup));

    auto Memo = Class<TMemo>();
    // Lines is chained after ControlProperties, so the text arrives when wrapping, scroll bars and
    // font are already set.
    Memo->Property("WordWrap", &TMemo::SetWordWrap)
        .Property("ScrollBars", &TMemo::SetScrollBars)
        .Property("BorderStyle", &TMemo::SetBorderStyle)
        .Property("ReadOnly", &TMemo::SetReadOnly)
        .Property("WantReturns", &TMemo::SetWantReturns)
        .ControlProperties()
        .Property("Lines", &TMemo::SetLines)
        .Event("OnClick", &TMemo::OnClick);
    Table.emplace("TMemo", std::move(Memo));

    auto SpinEdit = Class<TSpinEdit>();
    // The bounds go before Value because SetValue clamps to them: with MinValue 1 and MaxValue 10,
    // a Value of 50 becomes 10. Set first, it would meet equal bounds, which mean no limit, and
    // stay 50.
    SpinEdit->Property("MinValue", &TSpinEdit::SetMinValue)
        .Property("MaxValue", &TSpinEdit::SetMaxValue)
        .Property("Increment", &TSpinEdit::SetIncrement)
        .Property("Value", &TSpinEdit::SetValue)
        .ControlProperties()
        .Event("OnChange", &TSpinEdit::OnChange);
    Table.emplace("TSpinEdit", std::move(SpinEdit));
    return Table;
}

const TClassOf<TForm>& FormClass() {
    // The chain ends in a reference to the temporary, so std::move lets the static object take
    // over its lists instead of copying them. Read is called on the static object alone, whose
    // address stays the same.
    static const TClassOf<TForm> Form =
        std::move(TClassOf<TForm>()
                      .Property("TextHeight", &TForm::SetTextHeight)
                      .Property("ClientWidth", &TForm::SetClientWidth)
                      .Property("ClientHeight", &TForm::SetClientHeight)
                      .Property("BorderStyle", &TForm::SetBorderStyle)
                      .Property("Position", &TForm::SetPosition)
                      .Property("FormStyle", &TForm::SetFormStyle)
                      .ControlProperties()
                      .Event("OnCreate", &TForm::OnCreate));
    return Form;
}

} // namespace

TLayoutValue::TLayoutValue(const nlohmann::json& Json, std::string Where)
    : FJson(Json)
    , FWhere(std::move(Where)) {}

String TLayoutValue::Text() const {
    if (!FJson.is_string())
        LayoutError(FWhere, "a text is expected");
    return Latin1(FJson.get_ref<const std::string&>());
}

std::string TLayoutValue::Name() const {
    return Text().ToStdString();
}

int TLayoutValue::Int() const {
    // The range is tested on the JSON number, before get<int> could cut it down: 3000000000
    // throws, and so does 2.5, which is no integer.
    if (!FJson.is_number_integer() || FJson < std::numeric_limits<int>::min() ||
        FJson > std::numeric_limits<int>::max())
        LayoutError(FWhere, "a number is expected");
    return FJson.get<int>();
}

bool TLayoutValue::Bool() const {
    if (!FJson.is_boolean())
        LayoutError(FWhere, "true or false is expected");
    return FJson.get<bool>();
}

std::vector<String> TLayoutValue::Lines() const {
    if (!FJson.is_array())
        LayoutError(FWhere, "a list of texts is expected");
    std::vector<String> Result;
    for (const nlohmann::json& Line : FJson)
        Result.push_back(TLayoutValue(Line, FWhere).Text());
    return Result;
}

TFont TLayoutValue::Font() const {
    if (!FJson.is_object())
        LayoutError(FWhere, "a font is expected");
    // Settings the layout leaves out keep the defaults of TFont.
    TFont Result;
    for (const auto& [Key, Value] : FJson.items()) {
        // The key joins the place, so an error in the height names "Font.Height". Style brings its
        // own list to Enum because ReadAs<bool> takes only true or false; it is one name, and an
        // array throws.
        const TLayoutValue Part(Value, FWhere + "." + Key);
        if (Key == "Name")
            Result.Name = Part.Text();
        else if (Key == "Height")
            Result.Height = Part.Int();
        else if (Key == "Style")
            Result.Bold = Enum<bool>(Part, {{"fsBold", true}, {"", false}});
        else
            LayoutError(Part.Where(), "unknown font setting");
    }
    return Result;
}

const TLayoutClass* FindLayoutClass(std::string_view ClassName) {
    // Built on the first call and kept to the program's end, so the returned pointer stays valid.
    // Forms are not in it: "TForm" gives nullptr, as an unknown name does.
    static const TClassTable Table = MakeClassTable();
    const auto Found = Table.find(ClassName);
    return Found == Table.end() ? nullptr : Found->second.get();
}

TLayoutObject FormLayoutObject(TForm& Form) {
    // The form exists already, so this goes straight to Read, without Create.
    return FormClass().Read(Form);
}
