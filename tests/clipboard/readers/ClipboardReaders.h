#pragma once

// The common readers of the clipboard, each as a user starts it. LOREM_QT_READER and
// LOREM_GTK_READER name the readers of the two toolkits built beside this header.

#include <ostream>

struct TReader {
    const char* Name;
    const char* Command; // prints the clipboard's text
};

inline void PrintTo(const TReader& Reader, std::ostream* Out) {
    *Out << Reader.Name;
}

inline constexpr TReader ClipboardReaders[] = {
    {"xclip", "xclip -o -selection clipboard"},
    {"xsel", "xsel -o -b"},
    {"Qt", LOREM_QT_READER},
    {"GTK", LOREM_GTK_READER},
};
