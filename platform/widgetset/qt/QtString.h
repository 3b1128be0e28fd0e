#pragma once

// Inside the Qt widget set only: Strings and Qt's byte arrays share one buffer.

#include "String.h"

#include <QByteArray>
#include <QString>

// The allocator TApplication installs, so every String can be handed to Qt as is.
String::Storage QtStringStorage(std::size_t Length);

// The String's characters as a QByteArray; shares the buffer when Qt allocated it.
QByteArray SharedBytes(const String& Text);
String FromBytes(const QByteArray& Bytes);

// Captions and other short texts: the program's 8-bit text is Latin-1 to Qt.
inline QString ToQString(const String& Text) {
    return QString::fromLatin1(Text.Data(), static_cast<qsizetype>(Text.Length()));
}
inline String FromQString(const QString& Text) {
    return FromBytes(Text.toLatin1());
}
