#pragma once

// Inside the Win32 widget set only: panels and radio groups.

#include "Win32Handle.h"
#include "Win32OwnerDraw.h"

#include <vector>

// A window of our own that holds other controls, with an optional one-pixel bevel. It takes
// the clicks on its bare area.
class TWin32Panel : public TWin32Handle<TWSPanel> {
public:
    explicit TWin32Panel(TWSControlEvents& Events);
    void SetBevelOuter(TBevelCut Value) override;

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;

private:
    void Paint(HDC Dc);

    TBevelCut FBevel = bvNone;
    TWin32Click FClick;
};

// A group box with a radio button in each item's cell. The buttons are the group box's own
// children, and its notifications come back to the group; the focus goes to the Tab item,
// and the arrow keys on an item go to the front end.
class TWin32RadioGroup : public TWin32Handle<TWSRadioGroup> {
public:
    explicit TWin32RadioGroup(TWSControlEvents& Events);

    void SetItems(const std::vector<String>& Items) override;
    void SetItemBounds(const std::vector<TRect>& Cells) override;
    void SetItemIndex(int Index) override;
    int ItemIndex() const override { return FIndex; }
    void SetTabItem(int Index) override { FTabItem = Index; }

    void Focus() override;

protected:
    bool HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                       LRESULT& Result) override;
    void ApplyBounds(const RECT& Pixels) override;
    void ApplyEnabled(bool Value) override;

private:
    int IndexOf(HWND Item) const;
    // Checks item Index alone.
    void Select(int Index);
    void PlaceItems();

    std::vector<HWND> FItems;
    std::vector<TRect> FCells;
    int FIndex = -1;
    int FTabItem = -1;
};
