/*
 * Makes the handles of the controls and runs the application they live in. Initialize comes first,
 * as it creates the QApplication that widgets need; the Create methods then return new handles
 * owned by the caller, and Run stays in the event loop until it is ended. Finalize destroys the
 * QApplication, so the handles have to go before it.
 */
#pragma once

// The Qt widget set: the front end's controls as Qt widgets, and the application's
// services (start, message loop, error box, cursor, clipboard) from Qt.

#include "WidgetSet.h"

#include <memory>

class QApplication;

class TQtWidgetSet final : public TWidgetSet {
public:
    TQtWidgetSet();
    // Defined in the .cpp, where QApplication is a complete type, as the unique_ptr needs that to
    // delete it.
    ~TQtWidgetSet();

    std::unique_ptr<TWSForm> CreateForm(TWSControlEvents& Events) override;
    std::unique_ptr<TWSPanel> CreatePanel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateLabel(TWSControlEvents& Events) override;
    std::unique_ptr<TWSControl> CreateButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpeedButton> CreateSpeedButton(TWSControlEvents& Events) override;
    std::unique_ptr<TWSCheckBox> CreateCheckBox(TWSControlEvents& Events) override;
    std::unique_ptr<TWSRadioGroup> CreateRadioGroup(TWSControlEvents& Events) override;
    std::unique_ptr<TWSSpinEdit> CreateSpinEdit(TWSSpinEditEvents& Events) override;
    std::unique_ptr<TWSMemo> CreateMemo(TWSMemoEvents& Events) override;

    void Initialize(int& Argc, char** Argv, TWSApplicationEvents& Events) override;
    void Finalize() override;
    void SetTitle(const String& Title) override;
    void Run() override;
    void Quit() override;
    void ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) override;
    void SetCursor(TCursor Cursor) override;
    void SetClipboardText(const String& Text) override;
    std::string ClipboardRefusal() override;
    int TextHeight(const TFont& Font) override;
    std::u32string DecimalSeparator() override;
    TTextMemory TextMemory() override;

private:
    std::unique_ptr<QApplication> FApplication;
    // Null until Initialize; not owned, and passed along with each clipboard text.
    TWSApplicationEvents* FEvents = nullptr;
};
