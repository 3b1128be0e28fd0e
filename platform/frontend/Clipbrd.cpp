/*
 * Forwards clipboard calls to the widget set through one stateless object, made on first use.
 */
#include "Clipbrd.h"

#include "WidgetSet.h"

void TClipboard::SetAsText(const String& Text) {
    WidgetSet().SetClipboardText(Text);
}

std::string TClipboard::WhyNotKeptAfterEnd() const {
    return WidgetSet().ClipboardRefusal();
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
