/*
 * Loads form layouts into small test forms and checks what arrives: fields and handlers bound by
 * name, properties set in the class's order, and a clear error for each faulty layout. A form's
 * constructor runs the loader with a static table of names and member pointers, so a bad layout
 * shows as an Exception out of the constructor. Clicks are made on the recorded side of a control
 * and end in the form's handlers. The recording widget set keeps the calls and error boxes that
 * the tests read back.
 */
#include "EmbeddedLayouts.h"
#include "ExtCtrls.h"
#include "FormLayout.h"
#include "RecordingWidgetSet.h"
#include "Spin.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <list>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

class TTestForm : public TForm {
public:
    // The members' initialisers run before this body, so the pointers are null and the counters 0
    // when the loader starts to fill the form.
    explicit TTestForm(const char* Layout) { LoadFormLayout(*this, Layout, Published()); }

    TPanel* pnlBox = nullptr;
    TButton* btnGo = nullptr;
    int Created = 0, Clicks = 0;

    std::function<void()> OnBoxClick;

    void FormCreate(TObject*) { ++Created; }
    // The click is counted before the hook runs, so one whose hook throws still counts; the five
    // failing clicks in the dispatch test rely on it.
    void BoxClick(TObject*) {
        ++Clicks;
        if (OnBoxClick)
            OnBoxClick();
    }

private:
    // Built once, on the first load, and shared by all forms of the class. The class name must
    // equal the layout's, each component needs a field here and each field a component, and an
    // event naming a handler that is not listed is an error.
    static const TPublished<TTestForm>& Published() {
        static const TPublished<TTestForm> Table = {
            "TTestForm",
            {PublishedField("pnlBox", &TTestForm::pnlBox),
             PublishedField("btnGo", &TTestForm::btnGo)},
            {{"FormCreate", &TTestForm::FormCreate}, {"BoxClick", &TTestForm::BoxClick}},
        };
        return Table;
    }
};

TEST(LayoutLoaderTest, BindsComponentsAndHandlersByName) {
    TTestForm Form("good");
    ASSERT_NE(Form.pnlBox, nullptr);
    ASSERT_NE(Form.btnGo, nullptr);
    EXPECT_EQ(Form.btnGo->Parent(), Form.pnlBox);
    EXPECT_EQ(Form.btnGo->Caption(), "&Go");
    EXPECT_EQ(Form.pnlBox->Width(), 200);
    // Loading only binds OnCreate; the handler runs when it is dispatched, so the count is 1 here
    // and not 2.
    Application->Dispatch(Form.OnCreate, &Form);
    EXPECT_EQ(Form.Created, 1);
    Recorded(Form.btnGo).Click();
    EXPECT_EQ(Form.Clicks, 1);
}

struct Failure {
    const char* What;
    std::function<void()> Raise;
    const char* Box;
};

// Whatever a handler throws stops at the dispatch point: the standard error box shows it
// and the program carries on.
TEST(DispatchTest, EveryErrorEndsInTheErrorBox) {
    // The messages gain a full stop in the box, but an empty one stays empty. bad_alloc gets a
    // text of its own, and a thrown int, which carries no message, becomes "Unknown error."
    const Failure Cases[] = {
        {"program error", [] { throw Exception("Cannot do that"); }, "Cannot do that."},
        {"library error", [] { throw std::runtime_error("broken pipe"); }, "broken pipe."},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"anything else", [] { throw 42; }, "Unknown error."},
        {"empty message", [] { throw Exception(""); }, ""},
    };
    TTestForm Form("good");
    auto& Boxes = Recording().Boxes;
    for (const auto& [What, Raise, Box] : Cases) {
        SCOPED_TRACE(What);
        // Boxes add up over cases and tests, so the count of one below needs an empty list to
        // start from.
        Boxes.clear();
        Form.OnBoxClick = Raise;
        Recorded(Form.btnGo).Click();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, Box);
    }
    // One form takes all five clicks, so this also shows that a handler that threw leaves the
    // button working for the next.
    EXPECT_EQ(Form.Clicks, 5);
}

// The widget set shows the box, with the title as its caption, over the main form if there is
// one.
TEST(DispatchTest, TheWidgetSetShowsTheBox) {
    Application->SetTitle("Lorem Test");
    Recording().Boxes.clear();
    TTestForm Form("good");
    Form.OnBoxClick = [] { throw Exception("Cannot do that"); };
    Recorded(Form.btnGo).Click();
    ASSERT_EQ(Recording().Boxes.size(), 1u);
    EXPECT_EQ(Recording().Boxes[0].Caption, "Lorem Test");
    EXPECT_EQ(Recording().Boxes[0].Text, "Cannot do that.");
    // The form is built directly and not made the main form, so the box has no owner.
    EXPECT_EQ(Recording().Boxes[0].Owner, nullptr);
}

class TOrderForm : public TForm {
public:
    TOrderForm() { LoadFormLayout(*this, "declared_order", Published()); }
    TRadioGroup* rgpChoice = nullptr;
    TSpinEdit* edtNumber = nullptr;

private:
    static const TPublished<TOrderForm>& Published() {
        static const TPublished<TOrderForm> Table = {
            "TOrderForm",
            {PublishedField("rgpChoice", &TOrderForm::rgpChoice),
             PublishedField("edtNumber", &TOrderForm::edtNumber)},
            {},
        };
        return Table;
    }
};

// Keeps the named calls in their order, repeats included, so that a test can compare a sequence
// without depending on what else the control recorded.
std::vector<std::string> Only(const std::vector<std::string>& Calls,
                              std::initializer_list<std::string_view> Names) {
    std::vector<std::string> Result;
    for (const std::string& Call : Calls)
        if (std::find(Names.begin(), Names.end(), Call) != Names.end())
            Result.push_back(Call);
    return Result;
}

// The layout gives the index before the items and the value before the limits; each class
// takes its properties in its own order all the same.
TEST(LayoutLoaderTest, SetsPropertiesInTheOrderTheClassDeclares) {
    TOrderForm Form;
    const TRecordedControl& Group = Recorded(Form.rgpChoice);
    // Setting the items sets the index it keeps, then the layout's index follows.
    EXPECT_EQ(Only(Group.Calls, {"SetItems", "SetItemIndex", "SetCaption"}),
              (std::vector<std::string>{"SetItems", "SetItemIndex", "SetItemIndex", "SetCaption"}));
    EXPECT_EQ(Group.ItemIndex, 2);
    EXPECT_EQ(Form.rgpChoice->ItemIndex(), 2);
    // Limited to 10..20 before the value is set.
    EXPECT_EQ(Form.edtNumber->Value(), 20);
}

// The faults are one change each (a JSON Patch) to the good layout, registered under their
// names beside the embedded layouts.
struct BadLayout {
    // Serves both as the registered layout's name and as the test's name, so it must be unique and
    // hold only letters, digits and underscores, as GoogleTest requires.
    const char* Name;
    const char* Change;  // a JSON Patch of the good layout, or the layout's whole text
    const char* Message; // part of the error's message
};

// Component 0 of the good layout is pnlBox and 1 is btnGo; a path outside "/components" changes
// the form itself. wrong_class also empties the events, which leaves no handler binding that could
// fail in place of the class check.
const BadLayout BadLayouts[] = {
    {"unknown_class",
     R"([{"op": "replace", "path": "/components/1/class", "value": "TFancyButton"}])",
     "btnGo: unknown class \"TFancyButton\""},
    {"unknown_property",
     R"([{"op": "add", "path": "/components/1/properties/Glyph", "value": "x.bmp"}])",
     "btnGo.Glyph: unknown property"},
    {"unknown_handler",
     R"([{"op": "replace", "path": "/components/1/events/OnClick", "value": "GoClick"}])",
     "btnGo.OnClick: unknown handler \"GoClick\""},
    {"unknown_event",
     R"([{"op": "add", "path": "/components/1/events/OnHover", "value": "BoxClick"}])",
     "btnGo.OnHover: unknown event"},
    {"unknown_component",
     R"([{"op": "add", "path": "/components/-", "value": {"name": "lblExtra", "class": "TLabel", "parent": "frmTest", "bounds": [0, 60, 50, 13]}}])",
     "lblExtra: the form has no field of this name"},
    {"missing_component", R"([{"op": "remove", "path": "/components/1"}])",
     "no component for the field \"btnGo\""},
    {"wrong_class",
     R"([{"op": "replace", "path": "/components/1/class", "value": "TLabel"}, {"op": "replace", "path": "/components/1/events", "value": {}}])",
     "Component 'btnGo' has the wrong class"},
    {"unknown_parent",
     R"([{"op": "replace", "path": "/components/1/parent", "value": "pnlNowhere"}])",
     "btnGo: unknown parent \"pnlNowhere\""},
    {"bad_value",
     R"([{"op": "replace", "path": "/components/0/properties/Align", "value": "alMiddle"}])",
     "pnlBox.Align: unknown value \"alMiddle\""},
    {"bad_type", R"([{"op": "replace", "path": "/components/1/properties/Caption", "value": 12}])",
     "btnGo.Caption: a text is expected"},
    {"unknown_entry",
     R"([{"op": "move", "from": "/components/1/events", "path": "/components/1/event"}])",
     "btnGo.event: unknown entry"},
    {"properties_list",
     R"([{"op": "replace", "path": "/components/1/properties", "value": [{"Caption": "&Go"}]}])",
     "btnGo.properties: an object is expected"},
    {"form_properties_list",
     R"([{"op": "replace", "path": "/properties", "value": [{"ClientWidth": 200}, {"ClientHeight": 100}]}])",
     "frmTest.properties: an object is expected"},
    {"other_form", R"([{"op": "replace", "path": "/class", "value": "TOtherForm"}])",
     "frmTest: a layout of \"TOtherForm\", not of \"TTestForm\""},
    {"duplicate_name", R"([{"op": "copy", "from": "/components/1", "path": "/components/-"}])",
     "btnGo: a second component of this name"},
    {"bad_bounds", R"([{"op": "replace", "path": "/components/1/bounds/0", "value": "5"}])",
     "btnGo: bounds must be [left, top, width, height]"},
    {"malformed", R"({"class": "TTestForm", "components": [)", "not a layout"},
    {"absent", nullptr, "the layout is missing"},
};

// Registers the bad layouts once, beside the embedded ones; their texts stay for the
// program's life.
class LayoutLoaderErrors : public testing::TestWithParam<BadLayout> {
protected:
    static void SetUpTestSuite() {
        // A list keeps its elements in place as it grows, so a registered layout can go on
        // referring to its text while more are added.
        static std::list<std::string> Texts;
        static std::list<TEmbeddedLayout> Registered;
        // GoogleTest runs this again for each round of --gtest_repeat, and a second pass would
        // register the names twice.
        if (!Registered.empty())
            return;
        const nlohmann::json Good = nlohmann::json::parse(*EmbeddedLayout("good"));
        for (const BadLayout& Bad : BadLayouts) {
            // This leaves "absent" unregistered, so that looking it up fails.
            if (!Bad.Change)
                continue;
            const std::string_view Change = Bad.Change;
            // A JSON Patch is an array, so a leading [ tells it from a whole layout text. patch()
            // returns a new document and leaves Good as it was, so the faults do not add up.
            Texts.push_back(Change.starts_with("[")
                                ? Good.patch(nlohmann::json::parse(Change)).dump(1)
                                : std::string(Change));
            Registered.emplace_back(Bad.Name, Texts.back());
        }
    }
};

// The constructor has to throw before FAIL is reached. Only Exception is caught, so an error of
// another type, such as one straight from the JSON parser, fails the test too.
TEST_P(LayoutLoaderErrors, AreClearAtStartUp) {
    const auto [Name, Change, Message] = GetParam();
    try {
        TTestForm Form(Name);
        FAIL() << "loaded without an error";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().View().find(Message), std::string_view::npos) << E.Message().View();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutLoaderErrors, testing::ValuesIn(BadLayouts),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
