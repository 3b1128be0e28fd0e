#pragma once

// Inside the Qt widget set only: panels and radio groups.

#include "ClickableWidget.h"
#include "QtHandle.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>

// A panel takes the clicks on its bare area, and is a pane to assistive technology.
class TPanelWidget : public TClickableWidget<QFrame>, public TAccessibleRole {
public:
    QAccessible::Role AccessibleRole() const override { return QAccessible::Pane; }
};

class TQtPanel : public TQtHandle<TWSPanel, TPanelWidget> {
public:
    explicit TQtPanel(TWSControlEvents& Events);
    void SetBevelOuter(TBevelCut Value) override;
};

// Tab stops at the Tab item alone; the other items take the focus only when clicked.
class TQtRadioGroup : public TQtHandle<TWSRadioGroup, QGroupBox> {
public:
    explicit TQtRadioGroup(TWSControlEvents& Events);
    void SetCaption(const String& Value) override;
    void SetItems(const std::vector<String>& Items) override;
    void SetItemBounds(const std::vector<TRect>& Cells) override;
    void SetItemIndex(int Index) override;
    int ItemIndex() const override;
    void SetTabItem(int Index) override;
    void SetFocus() override;

private:
    TWSControlEvents& FEvents;
    QButtonGroup* FGroup;
    int FTabItem = -1;
};
