/*
 * Passes clipboard text to the widget set through one shared object.
 */
#include "Clipbrd.h"

#include "WidgetSet.h"

void TClipboard::SetAsText(const String& Text) {
    WidgetSet().SetClipboardText(Text);
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
