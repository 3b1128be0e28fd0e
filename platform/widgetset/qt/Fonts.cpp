#include "Fonts.h"

#include "QtString.h"

#include <QFontDatabase>

namespace {

QString ResolveFamily(const QString& Family) {
    static bool WineFontsLoaded = false;
    if (!QFontDatabase::hasFamily(Family) && !WineFontsLoaded) {
        WineFontsLoaded = true;
        // Debian's fonts-wine ships a metric-compatible Tahoma outside the font path. Its
        // bold face draws almost like the regular one, so bold is left to the font engine.
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    }
    if (QFontDatabase::hasFamily(Family))
        return Family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QFont MakeFont(const TFont& Font) {
    QFont Result(ResolveFamily(ToQString(Font.Name)));
    if (Font.Height < 0)
        Result.setPixelSize(-Font.Height);
    else if (Font.Height > 0)
        Result.setPixelSize(Font.Height);
    Result.setBold(Font.Bold);
    return Result;
}
