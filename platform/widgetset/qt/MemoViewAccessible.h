#pragma once

// Inside the Qt widget set only: how a memo view's bytes read as text, and what screen readers
// see of it.

#include "MemoHost.h"

#include <QRect>
#include <QString>

#include <string_view>

class QAccessibleInterface;
class QObject;

// The bytes read as Latin-1, shown as the host says.
char16_t MemoDisplayChar(unsigned char C);
QString MemoDisplayString(std::string_view Chars);

QRect ToQRect(const TMemoRect& Rect);

// The accessible interface of a TMemoView, for QAccessible::installFactory.
QAccessibleInterface* MemoViewAccessibleFactory(const QString& ClassName, QObject* Object);
