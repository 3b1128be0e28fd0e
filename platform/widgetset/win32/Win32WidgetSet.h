#pragma once

// The Win32 widget set: the front end's controls as windows of the system's classes (and a
// few of our own), and the application's services (message loop, error box, cursor,
// clipboard) from the Win32 API.

#include "WidgetSet.h"

#include <windows.h>

#include <memory>

class TWin32WidgetSet final : public TWidgetSet {
public:
    TWin32WidgetSet();
    ~TWin32WidgetSet();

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
    int TextHeight(const TFont& Font) override;
    std::u32string DecimalSeparator() override;

private:
    HCURSOR FCursorBefore = nullptr;
};
