#pragma once

// Inside the Win32 widget set only: the table of the windows the controls have subclassed.

#include <windows.h>

// What receives the messages of the windows subclassed for it.
class TWin32MessageTarget {
public:
    // A message to one of its windows, before the window's own procedure; true when taken,
    // with the answer in Result.
    virtual bool Receive(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                         LRESULT& Result) = 0;
    // The end of one of its windows.
    virtual void WindowDestroyed(HWND Window) = 0;

protected:
    virtual ~TWin32MessageTarget() = default;
};

// Subclasses Window for Target, once: its messages go to Target's Receive first, then to the
// procedure the window had. Outer: Window is Target's outer window.
void SubclassWindow(HWND Window, TWin32MessageTarget* Target, bool Outer);
// The target whose outer window Window is; nullptr for any other window.
TWin32MessageTarget* OuterWindowTarget(HWND Window);
// Hands a message to the procedure that Window had before it was subclassed.
LRESULT CallPreviousProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
