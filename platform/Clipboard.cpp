#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void SetClipboardText(const QByteArray& Text) {
    // Handing over the bytes as "text/plain" keeps them as they are: no 16-bit copy is
    // made, and other programs read them through the clipboard's plain-text targets.
    auto* Data = new QMimeData;
    Data->setData(QStringLiteral("text/plain"), Text);
    QGuiApplication::clipboard()->setMimeData(Data);
}
