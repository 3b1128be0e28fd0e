#pragma once

// Inside the Qt widget set only: Strings and Qt's texts.

#include "String.h"

#include <QString>

// Captions and other short texts: the program's 8-bit text is Latin-1 to Qt.
inline QString ToQString(const String& Text) {
    return QString::fromLatin1(Text.Data(), static_cast<qsizetype>(Text.Length()));
}
inline String FromQString(const QString& Text) {
    const QByteArray Bytes = Text.toLatin1();
    return String(std::string_view(Bytes.constData(), std::size_t(Bytes.size())));
}
