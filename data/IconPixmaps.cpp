// Draws the program's SVG icon at the sizes given, with Qt's own SVG renderer, and writes
// each as raw premultiplied ARGB32 pixels, NAME-SIZE.argb in the output folder: the
// program shows them without parsing, drawing or decoding anything at start-up.
// Usage: lorem_icon_pixmaps ICON.svg OUTPUT-DIR NAME SIZE...

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    if (Args.size() < 5) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT-DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    QDir().mkpath(Args[2]);
    for (qsizetype I = 4; I < Args.size(); ++I) {
        const int Size = Args[I].toInt();
        QImageReader Reader(Args[1], "svg");
        Reader.setScaledSize(QSize(Size, Size));
        const QImage Image = Reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (Image.size() != QSize(Size, Size)) {
            std::fprintf(stderr, "%s: cannot draw %s at %d: %s\n", argv[0], argv[1], Size,
                         qPrintable(Reader.errorString()));
            return 1;
        }
        QFile Out(QStringLiteral("%1/%2-%3.argb").arg(Args[2], Args[3]).arg(Size));
        if (!Out.open(QIODevice::WriteOnly) ||
            Out.write(reinterpret_cast<const char*>(Image.constBits()), Image.sizeInBytes()) !=
                Image.sizeInBytes()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(Out.fileName()));
            return 1;
        }
    }
    return 0;
}
