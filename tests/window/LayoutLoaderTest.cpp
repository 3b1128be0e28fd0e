/*
 * Loads small named layouts into a test form and checks both the binding and the error messages.
 * The form hands LoadLayout a table that pairs names with its fields and handlers, and the loader
 * fills the fields and connects the events from it. A good layout is then exercised with a
 * dispatched event and a mouse click, while each bad one must make the form's constructor throw an
 * Exception with the expected text.
 */
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class TTestForm : public TForm {
public:
    // The fields' null initializers run before this body, so they cannot wipe what the loader
    // binds.
    explicit TTestForm(const char* Layout) { LoadLayout(Layout, Published()); }

    TPanel* pnlBox = nullptr;
    TButton* btnGo = nullptr;
    int Created = 0, Clicks = 0;

    void FormCreate(TObject*) { ++Created; }
    void BoxClick(TObject*) { ++Clicks; }

private:
    // Built on the first call and shared by the forms that follow. The strings must match the
    // names used in the layouts.
    static const TPublished<TTestForm>& Published() {
        static const TPublished<TTestForm> Table = {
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
    // Loading must not run the handler itself, or the count would be 2 here.
    Application->Dispatch(Form.OnCreate, &Form);
    EXPECT_EQ(Form.Created, 1);
    // The button's click arrives at BoxClick, so the handler comes from the layout and not from
    // the button's name.
    QTest::mouseClick(Form.btnGo->Handle(), Qt::LeftButton);
    EXPECT_EQ(Form.Clicks, 1);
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
        // Only a part has to match; the full message is printed when it does not.
        EXPECT_NE(E.Message().View().find(Message), std::string_view::npos) << E.Message().View();
    }
}

// The layout's name also names the test, so no two rows may share one.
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
                    BadLayout{"malformed", "not a layout"},
                    BadLayout{"absent", "the layout is missing"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
