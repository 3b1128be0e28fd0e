#pragma once

#include "Controls.h"

#include <vector>

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
};

// A push button: its access key and Enter, while it has the focus, press it.
class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);
    bool TabStop() const override { return true; }

protected:
    bool AccessKeyPressed() override;
    bool EnterPressed() override;
};

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return FCheckBox->Checked(); }
    void SetChecked(bool Value) { FCheckBox->SetChecked(Value); }
    // taLeftJustify puts the caption left of the box.
    void SetAlignment(TLeftRight Value) { FCheckBox->SetAlignment(Value); }
    bool TabStop() const override { return true; }

private:
    // Every change of the mark is a click.
    void Changed() override { Click(); }
    // The access key takes the focus and switches the mark.
    bool AccessKeyPressed() override;

    TWSCheckBox* FCheckBox;
};

// A multi-line text box. Its text is one shared String, held by its handle: reading it, handing
// it to another memo or copying all or a part of it to the clipboard copies no characters.
class TMemo : public TControl, protected TWSMemoEvents {
public:
    explicit TMemo(TComponent* AOwner);

    const String& Text() const { return FMemo->Text(); }
    void SetText(const String& Value) { FMemo->SetText(Value); }
    // The text as lines, each ended by a line break.
    void SetLines(const std::vector<String>& Lines);

    void SelectAll() { FMemo->SelectAll(); }
    // Puts the selection on the clipboard as plain text; an empty selection leaves the
    // clipboard as it was. The user's copy (a key, the context menu) takes this way too.
    void CopyToClipboard();

    void SetReadOnly(bool Value) { FMemo->SetReadOnly(Value); }
    void SetWordWrap(bool Value) { FMemo->SetWordWrap(Value); }
    void SetScrollBars(TScrollStyle Value) { FMemo->SetScrollBars(Value); }
    void SetBorderStyle(TBorderStyle Value) { FMemo->SetBorderStyle(Value); }
    // Memos here only show text, so Enter always goes on to the window; the setting is
    // accepted for layouts that state it.
    void SetWantReturns(bool) {}
    bool TabStop() const override { return true; }

private:
    // The user's copy goes through the dispatch point as the program's own does.
    void CopyRequested() override;

    TWSMemo* FMemo;
};
