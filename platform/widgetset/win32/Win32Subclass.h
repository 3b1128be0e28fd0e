#pragma once

// Inside the Win32 widget set only: the table of the windows the controls have subclassed.

#include <windows.h>

class TWin32Control;

// Subclasses Window for Control, once: its messages go to Control's Receive first, then to
// the procedure the window had. Outer: Window is the control's outer window.
void SubclassWindow(HWND Window, TWin32Control* Control, bool Outer);
// The control whose outer window Window is; nullptr for any other window.
TWin32Control* OuterWindowControl(HWND Window);
// Hands a message to the procedure that Window had before it was subclassed.
LRESULT CallPreviousProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
