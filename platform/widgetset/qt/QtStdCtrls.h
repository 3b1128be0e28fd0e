#pragma once

// Inside the Qt widget set only: labels, push buttons, check boxes and memos.

#include "ClickableWidget.h"
#include "MemoView.h"
#include "QtHandle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// A label takes the clicks on itself, where Qt's would let them fall through.
class TQtLabel : public TQtHandle<TWSControl, TClickableWidget<QLabel>> {
public:
    explicit TQtLabel(TWSControlEvents& Events);
    void SetCaption(const String& Value) override;
};

// Enter, which Qt's button leaves to its window, goes to the front end from the form.
class TQtButton : public TQtHandle<TWSControl, QPushButton> {
public:
    explicit TQtButton(TWSControlEvents& Events);
    void SetCaption(const String& Value) override;
};

class TQtCheckBox : public TQtHandle<TWSCheckBox, QCheckBox> {
public:
    explicit TQtCheckBox(TWSControlEvents& Events);
    void SetCaption(const String& Value) override;
    bool Checked() const override;
    void SetChecked(bool Value) override;
    void SetAlignment(TLeftRight Value) override;
};

class TQtMemo : public TQtHandle<TWSMemo, TMemoView> {
public:
    explicit TQtMemo(TWSMemoEvents& Events);
    void SetText(const String& Value) override;
    const String& Text() const override;
    void SelectAll() override;
    String SelText() const override;
    void SetReadOnly(bool Value) override;
    void SetWordWrap(bool Value) override;
    void SetScrollBars(TScrollStyle Value) override;
    void SetBorderStyle(TBorderStyle Value) override;
};
