#pragma once

// A widget set of the tests' own, with no toolkit and no display: it keeps what the front end
// last told each handle and the order of the calls, and lets a test do to a control what a
// user would (click, tick, choose, type, step, close). The front end of every unit test runs on
// it, the null platform beside the build's widget set: a unit test links it in place of that.

#include "Controls.h"
#include "WidgetSet.h"

#include <string>
#include <vector>

// One handle as the front end left it, whatever its kind; what does not apply to a kind
// keeps its first value.
class TRecordedControl {
public:
    explicit TRecordedControl(TWSControlEvents& Events, TWSSpinEditEvents* SpinEvents = nullptr,
                              TWSMemoEvents* MemoEvents = nullptr)
        : FEvents(Events)
        , FSpinEvents(SpinEvents)
        , FMemoEvents(MemoEvents) {}
    virtual ~TRecordedControl();

    TRecordedControl* Parent = nullptr;
    TRect Bounds;
    bool Visible = false;
    bool Enabled = true;
    String Caption;
    TFont Font;
    TColor Color = clDefault;
    String AccessibleName;
    // The calls the front end made, by name, in order ("SetItems", "SetItemIndex", ...).
    std::vector<std::string> Calls;

    // Forms.
    TBorderStyle BorderStyle = bsSingle;
    bool StayOnTop = false;
    int Shown = 0;
    bool Centred = false;
    // Panels, speed buttons, check boxes.
    TBevelCut BevelOuter = bvRaised;
    bool Flat = false;
    bool Checked = false;
    TLeftRight Alignment = taRightJustify;
    // Radio groups.
    std::vector<String> Items;
    std::vector<TRect> Cells;
    int ItemIndex = -1;
    int TabItem = -1;
    // Spin edits and memos.
    String Text;
    std::int32_t AccessibleValue = 0, AccessibleMin = 0, AccessibleMax = 0, AccessibleStep = 0;
    struct TSelection {
        std::size_t Start = 0;
        std::size_t Length = 0;
    } Selection;
    bool ReadOnly = false;
    bool WordWrap = false;
    TScrollStyle ScrollBars = ssNone;

    // Whether it is shown: it and every parent visible.
    bool Showing() const;

    // What the user does.
    void Click() { FEvents.Clicked(); }
    void Tick();
    // Selects item Index of a radio group, as a click on it does (the selected one too).
    void Choose(int Index);
    // An arrow key on item Item of a radio group: Steps on or back.
    void StepItem(int Item, int Steps) { FEvents.ItemStepped(Item, Steps); }
    // A form's dialog key, or Alt with Key; whether the form took it.
    bool DialogKey(TDialogKey Key) { return FEvents.DialogKey(Key); }
    bool AccessKey(char32_t Key) { return FEvents.AccessKey(Key); }
    // Gives it the focus and tells the one that had it, as a window system does; nullptr
    // takes the focus away from every control.
    static void Focus(TRecordedControl* Control);
    // The control with the focus; nullptr for none.
    static TRecordedControl* Focused();
    // Types Typed at the end of a spin edit's text, unless the control refuses it; whether it
    // was taken.
    bool Type(std::u32string_view Typed);
    // Pastes Text over the whole text of a spin edit.
    void Paste(const String& Value);
    void Step(int Steps) { FSpinEvents->Stepped(Steps); }
    void CloseBox() { FEvents.Closed(); }
    void Select(std::size_t Start, std::size_t Length) { Selection = {Start, Length}; }
    // Asks a memo for a copy of the selection, as its key or menu does.
    void Copy() { FMemoEvents->CopyRequested(); }

private:
    TWSControlEvents& FEvents;
    TWSSpinEditEvents* FSpinEvents;
    TWSMemoEvents* FMemoEvents;
};

// An error box as it would have been shown.
struct TRecordedBox {
    String Caption;
    String Text;
    TRecordedControl* Owner;
};

class TRecordingWidgetSet final : public TWidgetSet {
public:
    std::unique_ptr<TWSForm> CreateForm(TWSControlEvents& Events) override;
    std::unique_ptr<TWSPanel> CreatePanel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateLabel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpeedButton> CreateSpeedButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSCheckBox> CreateCheckBox(TWSControlEvents& Events) override;
    std::unique_ptr<TWSRadioGroup> CreateRadioGroup(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpinEdit> CreateSpinEdit(TWSSpinEditEvents& Events) override;
    std::unique_ptr<TWSMemo> CreateMemo(TWSMemoEvents& Events) override;

    void Initialize(int&, char**, TWSApplicationEvents&) override { Initialized = true; }
    void Finalize() override { Initialized = false; }
    void SetTitle(const String& Value) override { Title = Value; }
    // The loop ends at once; a test drives the controls itself.
    void Run() override { ++Runs; }
    void Quit() override { ++Quits; }
    void ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) override;
    void SetCursor(TCursor Value) override { Cursors.push_back(Value); }
    void SetClipboardText(const String& Text) override { Clipboard.push_back(Text); }
    // Every line of text is as high as the font's characters, plus two.
    int TextHeight(const TFont& Font) override { return (Font.Height < 0 ? -Font.Height : 11) + 2; }
    std::u32string DecimalSeparator() override { return Separator; }

    bool Initialized = false;
    String Title;
    int Runs = 0;
    int Quits = 0;
    std::vector<TRecordedBox> Boxes;
    std::vector<TCursor> Cursors;
    std::vector<String> Clipboard;
    std::u32string Separator = U".";
};

// The widget set the front end uses in a test program.
TRecordingWidgetSet& Recording();
// The handle of a control, as recorded.
TRecordedControl& Recorded(const TControl* Control);
