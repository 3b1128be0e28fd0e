#include "ExtCtrls.h"
#include "FormLayout.h"
#include "RecordingWidgetSet.h"
#include "Spin.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

class TTestForm : public TForm {
public:
    explicit TTestForm(const char* Layout) { LoadFormLayout(*this, Layout, Published()); }

    TPanel* pnlBox = nullptr;
    TButton* btnGo = nullptr;
    int Created = 0, Clicks = 0;

    std::function<void()> OnBoxClick;

    void FormCreate(TObject*) { ++Created; }
    void BoxClick(TObject*) {
        ++Clicks;
        if (OnBoxClick)
            OnBoxClick();
    }

private:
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
        Boxes.clear();
        Form.OnBoxClick = Raise;
        Recorded(Form.btnGo).Click();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, Box);
    }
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

struct BadLayout {
    const char* Name;
    const char* Message; // part of the error's message
};

class LayoutLoaderErrors : public testing::TestWithParam<BadLayout> {};

TEST_P(LayoutLoaderErrors, AreClearAtStartUp) {
    const auto [Name, Message] = GetParam();
    try {
        TTestForm Form(Name);
        FAIL() << "loaded without an error";
    } catch (const Exception& E) {
        EXPECT_NE(E.Message().View().find(Message), std::string_view::npos) << E.Message().View();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutLoaderErrors,
    testing::Values(BadLayout{"unknown_class", "btnGo: unknown class \"TFancyButton\""},
                    BadLayout{"unknown_property", "btnGo.Glyph: unknown property"},
                    BadLayout{"unknown_handler", "btnGo.OnClick: unknown handler \"GoClick\""},
                    BadLayout{"unknown_event", "btnGo.OnHover: unknown event"},
                    BadLayout{"unknown_component", "lblExtra: the form has no field of this name"},
                    BadLayout{"missing_component", "no component for the field \"btnGo\""},
                    BadLayout{"wrong_class", "Component 'btnGo' has the wrong class"},
                    BadLayout{"unknown_parent", "btnGo: unknown parent \"pnlNowhere\""},
                    BadLayout{"bad_value", "pnlBox.Align: unknown value \"alMiddle\""},
                    BadLayout{"bad_type", "btnGo.Caption: a text is expected"},
                    BadLayout{"unknown_entry", "btnGo.event: unknown entry"},
                    BadLayout{"properties_list", "btnGo.properties: an object is expected"},
                    BadLayout{"form_properties_list", "frmTest.properties: an object is expected"},
                    BadLayout{"other_form",
                              "frmTest: a layout of \"TOtherForm\", not of \"TTestForm\""},
                    BadLayout{"duplicate_name", "btnGo: a second component of this name"},
                    BadLayout{"bad_bounds", "btnGo: bounds must be [left, top, width, height]"},
                    BadLayout{"malformed", "not a layout"},
                    BadLayout{"absent", "the layout is missing"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
