/*
 * Supplies the program icon at whatever size Qt asks for, preferring raw images drawn for one
 * exact size over the scaled SVG. The engine's constructor loads those images from the resources
 * into a map keyed by side length. Both painting and pixmap requests go through the same lookup,
 * which falls back to the SVG when no drawn image fits.
 */
#include "ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPixmap>

namespace {

const QString SvgPath = QStringLiteral(":/icons/" LOREM_APP_ID ".svg");

class TProgramIconEngine : public QIconEngine {
public:
    TProgramIconEngine() {
        const QDir Icons(QStringLiteral(":/icons"));
        for (const QString& Name : Icons.entryList({QStringLiteral(LOREM_APP_ID "-*.argb")})) {
            // For a name ending in "-48.argb" this takes "48.argb", then "48"; text that is no
            // number gives 0 and is skipped below.
            const int Size =
                Name.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt();
            QFile File(Icons.filePath(Name));
            if (Size <= 0 || !File.open(QIODevice::ReadOnly))
                continue;
            const QByteArray Pixels = File.readAll();
            // Four bytes a pixel: size 48 needs exactly 9216 bytes. QImage trusts the buffer's
            // length, so a shorter file would be read past its end.
            if (Pixels.size() != qsizetype(Size) * Size * 4)
                continue;
            const QImage Image(reinterpret_cast<const uchar*>(Pixels.constData()), Size, Size,
                               QImage::Format_ARGB32_Premultiplied);
            // A copy: the pixmap may otherwise keep pointing into Pixels.
            FDrawn.insert(Size, QPixmap::fromImage(Image.copy()));
        }
    }

    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State) override {
        QList<QSize> Sizes;
        if (Mode == QIcon::Normal)
            for (int Size : FDrawn.keys())
                Sizes.append(QSize(Size, Size));
        return Sizes;
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        if (Mode == QIcon::Normal && Size.width() == Size.height())
            if (const auto Drawn = FDrawn.constFind(Size.width()); Drawn != FDrawn.cend())
                return *Drawn;
        return Svg().pixmap(Size, Mode, State);
    }
    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode,
               QIcon::State State) override {
        Painter->drawPixmap(Rect, pixmap(Rect.size(), Mode, State));
    }
    QIconEngine* clone() const override { return new TProgramIconEngine(*this); }

private:
    QIcon& Svg() {
        if (FSvg.isNull())
            FSvg = QIcon(SvgPath);
        return FSvg;
    }

    QMap<int, QPixmap> FDrawn;
    QIcon FSvg;
};

} // namespace

// The returned QIcon owns the engine.
QIcon ProgramIcon() {
    return QFile::exists(SvgPath) ? QIcon(new TProgramIconEngine) : QIcon();
}
