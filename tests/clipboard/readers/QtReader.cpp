// Reads the clipboard as a Qt program does (QClipboard::text) and writes it to standard output.

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication Application(argc, argv);
    const QByteArray Text = QGuiApplication::clipboard()->text().toUtf8();
    if (Text.isEmpty())
        return 1;
    return std::fwrite(Text.constData(), 1, std::size_t(Text.size()), stdout) ==
                   std::size_t(Text.size())
               ? 0
               : 1;
}
