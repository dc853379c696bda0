#pragma once

// The standard colours and pixel-sized fonts the window designs are written in.

#include <QColor>
#include <QFont>
#include <QString>

namespace talvex {

inline const QColor clBlack(0, 0, 0);
inline const QColor clBlue(0, 0, 255);
inline const QColor clGray(128, 128, 128);
inline const QColor clLime(0, 255, 0);
inline const QColor clMaroon(128, 0, 0);
inline const QColor clNavy(0, 0, 128);
inline const QColor clSilver(192, 192, 192);
inline const QColor clWhite(255, 255, 255);
inline const QColor clYellow(255, 255, 0);

// Font heights in the designs are character heights in pixels, not points.
inline QFont pixelFont(int pixels, bool bold = false, bool italic = false,
                       const QString &family = QStringLiteral("MS Sans Serif"))
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace talvex
