/*
 * Implements handles that write down each toolkit call and play the window system's part in
 * answering it. A handle class joins one toolkit interface with TRecordedControl: the front end
 * calls the interface, a test reads the record through Recorded, and user actions go back through
 * the events object given at creation. The widget set and the focus are single objects for the
 * whole program, so boxes, cursors and clipboard texts pile up from test to test until someone
 * clears them.
 */
#include "RecordingWidgetSet.h"

#include <stdexcept>
#include <utility>

TWidgetSet& WidgetSet() {
    return Recording();
}

// The set is built at the first call, so it is ready even for a static initialiser that runs
// before main.
TRecordingWidgetSet& Recording() {
    static TRecordingWidgetSet Set;
    return Set;
}

// The cast goes sideways, from the toolkit interface to the other base of the same handle. It
// yields null for a control with no handle yet as well as for a foreign one, and both end in the
// exception. Control itself must not be null.
TRecordedControl& Recorded(const TControl* Control) {
    auto* Handle = dynamic_cast<TRecordedControl*>(Control->Handle());
    if (!Handle)
        throw std::logic_error("not a recorded handle");
    return *Handle;
}

// Climbs from the control itself to the topmost parent, so a visible button on a hidden panel does
// not count as showing. Handles start out invisible, hence nothing shows until the front end says
// so.
bool TRecordedControl::Showing() const {
    for (const TRecordedControl* C = this; C; C = C->Parent)
        if (!C->Visible)
            return false;
    return true;
}

namespace {
// Only borrowed: the destructor of the focused handle clears it.
TRecordedControl* FocusedControl = nullptr;
} // namespace

// The focus is dropped without a FocusChanged event.
TRecordedControl::~TRecordedControl() {
    if (FocusedControl == this)
        FocusedControl = nullptr;
}

// The pointer changes before either event, so a handler that asks Focused() already finds the new
// control. Moving from A to B tells A first, then B; focusing the same control again tells no one.
void TRecordedControl::Focus(TRecordedControl* Control) {
    if (Control == FocusedControl)
        return;
    if (TRecordedControl* Old = std::exchange(FocusedControl, Control))
        Old->FEvents.FocusChanged(false);
    if (Control)
        Control->FEvents.FocusChanged(true);
}

TRecordedControl* TRecordedControl::Focused() {
    return FocusedControl;
}

// The new state is stored before the event, here and in the methods below, because a handler may
// read the handle back.
void TRecordedControl::Tick() {
    Checked = !Checked;
    FEvents.Changed();
}

// Index is stored unchecked, unlike in SetItemIndex, and the event comes even when nothing
// changed.
void TRecordedControl::Choose(int Index) {
    ItemIndex = Index;
    FEvents.Changed();
}

// Only for spin edits, as other kinds have no FSpinEvents. The refusal is asked once for the whole
// of Typed, so either all of it is added or none. Each character becomes one byte, which calls for
// ASCII: "12" with "3" typed gives "123" and a single event.
bool TRecordedControl::Type(std::u32string_view Typed) {
    if (FSpinEvents->TypingRefused(Typed))
        return false;
    std::string Bytes = Text.ToStdString();
    for (const char32_t C : Typed)
        Bytes += static_cast<char>(C);
    Text = Bytes;
    FEvents.Changed();
    return true;
}

// Does not ask TypingRefused, so a test can bring in text that typing would not allow.
void TRecordedControl::Paste(const String& Value) {
    Text = Value;
    FEvents.Changed();
}

namespace {

// A handle of the interface TInterface that records into its TRecordedControl.
template <class TInterface> class THandle : public TInterface, public TRecordedControl {
public:
    using TRecordedControl::TRecordedControl;

    // As in the other logged setters, the name is noted even if the value stays the same. A null
    // Value clears the parent.
    void SetParent(TWSControl* Value) override {
        Calls.push_back("SetParent");
        Parent = dynamic_cast<TRecordedControl*>(Value);
    }
    void SetBounds(const TRect& Value) override {
        Calls.push_back("SetBounds");
        Bounds = Value;
    }
    void SetVisible(bool Value) override {
        Calls.push_back("SetVisible");
        Visible = Value;
    }
    void SetEnabled(bool Value) override {
        Calls.push_back("SetEnabled");
        Enabled = Value;
    }
    void SetCaption(const String& Value) override {
        Calls.push_back("SetCaption");
        Caption = Value;
    }
    void SetFont(const TFont& Value) override {
        Calls.push_back("SetFont");
        Font = Value;
    }
    void SetColor(TColor Value) override {
        Calls.push_back("SetColor");
        Color = Value;
    }
    void SetAccessibleName(const String& Value) override {
        Calls.push_back("SetAccessibleName");
        AccessibleName = Value;
    }
    // Goes through the shared Focus, so the control that loses the focus hears of it too.
    void SetFocus() override {
        Calls.push_back("SetFocus");
        Focus(this);
    }
};

class TFormHandle : public THandle<TWSForm> {
public:
    using THandle::THandle;
    void SetBorderStyle(TBorderStyle Value) override {
        Calls.push_back("SetBorderStyle");
        BorderStyle = Value;
    }
    void SetStayOnTop(bool Value) override {
        Calls.push_back("SetStayOnTop");
        StayOnTop = Value;
    }
    // Shown counts every call, also on a form already visible; Centred keeps the last argument
    // only.
    void Show(bool AsCentred) override {
        Calls.push_back("Show");
        Visible = true;
        Centred = AsCentred;
        ++Shown;
    }
    // The window goes, and says so, as a window system's close does.
    void Close() override {
        Calls.push_back("Close");
        // Hidden first, so the Closed handler finds the form gone. A test calling CloseBox itself,
        // as the user's click, leaves Visible as it was.
        Visible = false;
        CloseBox();
    }
};

class TPanelHandle : public THandle<TWSPanel> {
public:
    using THandle::THandle;
    void SetBevelOuter(TBevelCut Value) override {
        Calls.push_back("SetBevelOuter");
        BevelOuter = Value;
    }
};

class TSpeedButtonHandle : public THandle<TWSSpeedButton> {
public:
    using THandle::THandle;
    void SetFlat(bool Value) override {
        Calls.push_back("SetFlat");
        Flat = Value;
    }
};

class TCheckBoxHandle : public THandle<TWSCheckBox> {
public:
    using THandle::THandle;
    // The qualification is needed because this method hides the base's field of the same name; the
    // same goes for ItemIndex and Text below.
    bool Checked() const override { return TRecordedControl::Checked; }
    // A new mark is a change, whoever sets it.
    void SetChecked(bool Value) override {
        Calls.push_back("SetChecked");
        // Tick flips the mark, so it gives the right value only when the two differ. Checking a
        // checked box is logged but sends no event.
        if (Value != TRecordedControl::Checked)
            Tick();
    }
    void SetAlignment(TLeftRight Value) override {
        Calls.push_back("SetAlignment");
        Alignment = Value;
    }
};

class TRadioGroupHandle : public THandle<TWSRadioGroup> {
public:
    using THandle::THandle;
    void SetItems(const std::vector<String>& Value) override {
        Calls.push_back("SetItems");
        Items = Value;
        // New items drop the selection, so the front end must set the index after the items, not
        // before.
        TRecordedControl::ItemIndex = -1;
    }
    void SetItemBounds(const std::vector<TRect>& Value) override {
        Calls.push_back("SetItemBounds");
        Cells = Value;
    }
    // The front end's own selection is no change.
    void SetItemIndex(int Value) override {
        Calls.push_back("SetItemIndex");
        // With three items, 2 is kept, while 3 and -1 both become -1.
        TRecordedControl::ItemIndex =
            Value >= 0 && Value < static_cast<int>(Items.size()) ? Value : -1;
    }
    int ItemIndex() const override { return TRecordedControl::ItemIndex; }
    void SetTabItem(int Value) override {
        Calls.push_back("SetTabItem");
        TabItem = Value;
    }
};

class TSpinEditHandle : public THandle<TWSSpinEdit> {
public:
    using THandle::THandle;
    String Text() const override { return TRecordedControl::Text; }
    // Every new text is a change, whoever sets it.
    void SetText(const String& Value) override {
        Calls.push_back("SetText");
        // Setting the text it already has sends no event, which also stops a handler that writes
        // the same text back from looping.
        if (Value != TRecordedControl::Text)
            Paste(Value);
    }
    // Leaves no entry in Calls; a test sees it by the four values alone.
    void SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                            std::int32_t Step) override {
        AccessibleValue = Value;
        AccessibleMin = Min;
        AccessibleMax = Max;
        AccessibleStep = Step;
    }
};

class TMemoHandle : public THandle<TWSMemo> {
public:
    using THandle::THandle;
    // The selection is reset because its offsets belonged to the old text. Unlike the spin edit's,
    // this setter sends no event.
    void SetText(const String& Value) override {
        Calls.push_back("SetText");
        TRecordedControl::Text = Value;
        TRecordedControl::Selection = {};
    }
    void SelectAll() override {
        Calls.push_back("SelectAll");
        TRecordedControl::Selection = {0, TRecordedControl::Text.Length()};
    }
    const String& Text() const override { return TRecordedControl::Text; }
    String SelText() const override {
        return TRecordedControl::Text.Slice(TRecordedControl::Selection.Start,
                                            TRecordedControl::Selection.Length);
    }
    void SetReadOnly(bool Value) override {
        Calls.push_back("SetReadOnly");
        ReadOnly = Value;
    }
    void SetWordWrap(bool Value) override {
        Calls.push_back("SetWordWrap");
        WordWrap = Value;
    }
    void SetScrollBars(TScrollStyle Value) override {
        Calls.push_back("SetScrollBars");
        ScrollBars = Value;
    }
    void SetBorderStyle(TBorderStyle Value) override {
        Calls.push_back("SetBorderStyle");
        BorderStyle = Value;
    }
};

} // namespace

// The handle keeps Events by reference, so the events object must outlive it; this holds for all
// the kinds below.
std::unique_ptr<TWSForm> TRecordingWidgetSet::CreateForm(TWSControlEvents& Events) {
    return std::make_unique<TFormHandle>(Events);
}

std::unique_ptr<TWSPanel> TRecordingWidgetSet::CreatePanel(TWSControlEvents& Events) {
    return std::make_unique<TPanelHandle>(Events);
}

// Labels and buttons need nothing beyond the common setters, so the plain template serves them.
std::unique_ptr<TWSControl> TRecordingWidgetSet::CreateLabel(TWSControlEvents& Events) {
    return std::make_unique<THandle<TWSControl>>(Events);
}

std::unique_ptr<TWSControl> TRecordingWidgetSet::CreateButton(TWSControlEvents& Events) {
    return std::make_unique<THandle<TWSControl>>(Events);
}

std::unique_ptr<TWSSpeedButton> TRecordingWidgetSet::CreateSpeedButton(TWSControlEvents& Events) {
    return std::make_unique<TSpeedButtonHandle>(Events);
}

std::unique_ptr<TWSCheckBox> TRecordingWidgetSet::CreateCheckBox(TWSControlEvents& Events) {
    return std::make_unique<TCheckBoxHandle>(Events);
}

std::unique_ptr<TWSRadioGroup> TRecordingWidgetSet::CreateRadioGroup(TWSControlEvents& Events) {
    return std::make_unique<TRadioGroupHandle>(Events);
}

// Events goes in twice: as the general events every handle has, and as the pointer that Type and
// Step call.
std::unique_ptr<TWSSpinEdit> TRecordingWidgetSet::CreateSpinEdit(TWSSpinEditEvents& Events) {
    return std::make_unique<TSpinEditHandle>(Events, &Events);
}

// The null fills the spin edit's place, so Type and Step must not be used on a memo.
std::unique_ptr<TWSMemo> TRecordingWidgetSet::CreateMemo(TWSMemoEvents& Events) {
    return std::make_unique<TMemoHandle>(Events, nullptr, &Events);
}

// Returns at once, with no user to wait for. A null Owner is recorded as null; another is only
// borrowed and may be gone by the time a test looks at the box.
void TRecordingWidgetSet::ShowErrorBox(const String& Caption, const String& Text,
                                       TWSControl* Owner) {
    Boxes.push_back({Caption, Text, dynamic_cast<TRecordedControl*>(Owner)});
}
