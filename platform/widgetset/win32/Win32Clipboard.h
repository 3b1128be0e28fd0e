#pragma once

// The Windows clipboard for the program's text: plain text (CF_TEXT), from which Windows
// derives the Unicode and OEM forms itself. Called from the thread that runs the program's
// windows, whose message loop answers other programs' requests.

#include "String.h"

#include <windows.h>

// Puts Text on the clipboard. Nothing is copied here: the clipboard holds a reference and
// the characters are copied only when a program asks for them (delayed rendering). Owner is
// the window whose procedure passes messages to HandleClipboardMessage; without one, a
// hidden window of this unit's own owns the clipboard. An empty text leaves the clipboard
// as it was. Raises std::system_error when the clipboard cannot be had, and
// std::runtime_error, with the clipboard as it was, for a text larger than the system's
// clipboard takes (Wine's takes up to 2,147,414,015 characters) or one whose copy has no room
// beside it in the address space (in the 32-bit program: the copy is a second block of the
// text's size). A large text has that room kept for its copy while it is offered, so that every
// reader gets it whole; where the room cannot be had beside the program's own previous text,
// that text is let go first (LetGoOfLargeClipboardText).
void OfferClipboardText(const String& Text, HWND Owner = nullptr);

// Where memory runs out: lets go of the large text (or copy of it) that this program has on the
// clipboard, which then holds nothing. False, with nothing done, when it holds none.
bool LetGoOfLargeClipboardText();

// Copies the text still held onto the clipboard, so that it stays when the program ends.
// Call it once before the program's windows go; it also destroys the hidden window.
void KeepClipboardAfterExit();

// For the owner window's procedure: answers the clipboard's requests for the text
// (WM_RENDERFORMAT, WM_RENDERALLFORMATS) and lets it go when another program takes the
// clipboard (WM_DESTROYCLIPBOARD). True when Message was one of them; the procedure then
// returns 0.
bool HandleClipboardMessage(HWND Window, UINT Message, WPARAM WParam);
