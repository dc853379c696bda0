// Draws the program's pictures: the icon in its installed sizes and as SVG,
// and the information window's picture. Run it after a change here and commit
// what it writes:
//   cmake --build build --target talvex_draw_artwork
//   build/resources/talvex_draw_artwork resources
// The icon is written twice from one shape table, so the SVG and the PNGs match.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kOrange(243, 151, 12);
const QColor kGreen(168, 217, 170);
const QColor kInk(40, 60, 40);
const QColor kFolderBlue(120, 135, 194);

struct Shape
{
    QRectF rect; // in a 64 x 64 design
    qreal radius;
    QColor colour;
};

// The same picture as the 64-pixel window icon: a green page of lines on an orange tile.
const Shape kIcon[] = {
    {{0, 0, 64, 64}, 12, kOrange}, {{14, 10, 36, 44}, 0, kGreen}, {{20, 18, 26, 2}, 0, kInk},
    {{20, 26, 26, 2}, 0, kInk},    {{20, 34, 26, 2}, 0, kInk},    {{20, 42, 16, 2}, 0, kInk},
};

void drawIcon(QPainter &painter, qreal scale)
{
    painter.setPen(Qt::NoPen);
    for (const Shape &shape : kIcon) {
        const QRectF r(shape.rect.topLeft() * scale, shape.rect.size() * scale);
        painter.setBrush(shape.colour);
        painter.drawRoundedRect(r, shape.radius * scale, shape.radius * scale);
    }
}

QByteArray iconSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                     "viewBox=\"0 0 64 64\">\n";
    for (const Shape &shape : kIcon) {
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                   .arg(shape.rect.x())
                   .arg(shape.rect.y())
                   .arg(shape.rect.width())
                   .arg(shape.rect.height())
                   .toUtf8();
        if (shape.radius > 0)
            svg += QStringLiteral(" rx=\"%1\"").arg(shape.radius).toUtf8();
        svg += " fill=\"" + shape.colour.name().toUtf8() + "\"/>\n";
    }
    return svg + "</svg>\n";
}

// 120 x 40, shown stretched to 353 x 161: the labels of the information window
// lie on its right half and along its lower edge, so the motif keeps to the left
// and the name to the lower right, both light enough for grey and blue text on top.
QImage aboutPicture()
{
    QImage image(120, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 40);
    sky.setColorAt(0, QColor(238, 242, 250));
    sky.setColorAt(1, QColor(205, 214, 236));
    painter.fillRect(image.rect(), sky);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen.lighter(112));
    painter.drawRect(QRectF(0, 35, 120, 5));
    painter.setBrush(kOrange);
    painter.drawRect(QRectF(0, 26.5, 120, 1));

    painter.save();
    painter.translate(5, 5);
    drawIcon(painter, 16.0 / 64);
    painter.restore();
    painter.setBrush(kFolderBlue);
    painter.drawRoundedRect(QRectF(24, 12, 8, 9), 1, 1);
    painter.drawRoundedRect(QRectF(34, 15, 6, 6), 1, 1);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(QColor(243, 151, 12, 150));
    painter.drawText(QRectF(60, 18, 58, 12), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Talvex"));
    return image;
}

bool write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int size : {48, 128, 256}) {
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        drawIcon(painter, size / 64.0);
        painter.end();
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        ok &= QDir().mkpath(resources.filePath(dir)) &&
              icon.save(resources.filePath(dir + "/org.talvex.Talvex.png"));
    }
    ok &= write(resources.filePath("icons/hicolor/scalable/apps/org.talvex.Talvex.svg"), iconSvg());
    ok &= aboutPicture().save(resources.filePath("talvex-info.jpg"), "JPG", 90);
    if (!ok)
        std::fprintf(stderr, "could not write every picture\n");
    return ok ? 0 : 1;
}
