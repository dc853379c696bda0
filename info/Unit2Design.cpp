// The information window's controls: places, sizes, texts, fonts and colours.
#include "info/Unit2.h"

#include "info/AboutWidgets.h"
#include "info/BuildSettings.h"
#include "info/JpegPicture.h"
#include "platform/widgets/DesignStyle.h"

#include <QFile>
#include <QPushButton>
#include <QScreen>

namespace talvex {

namespace {

// Window text is black on the silver panel, in a dark desktop theme too.
QLabel *label(QWidget *parent, const QString &text, QRect geometry, const QFont &font,
              const QColor &colour = clBlack)
{
    // Only the WindowText role of a copy of the label's inherited palette is changed, so the label
    // keeps its parent's background and only the text colour differs from call to call.
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

// Blue on yellow; the yellow shows only while the label is opaque.
LinkLabel *link(QWidget *parent, const QString &text, QRect geometry, bool underline)
{
    // The font is always 11 pixels and bold; only the underline is left to the caller, which sets
    // it for the homepage link and not for the mail link.
    auto *l = new LinkLabel(text, parent);
    l->setGeometry(geometry);
    QFont font = pixelFont(11, true);
    font.setUnderline(underline);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, clBlue);
    palette.setColor(QPalette::Window, clYellow);
    l->setPalette(palette);
    return l;
}

QImage storedPicture()
{
    // The picture comes from the program's Qt resources; if it cannot be opened, a null QImage is
    // handed on, so the picture box gets an empty picture and no error is raised.
    QFile file(QStringLiteral(":/talvex-info.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return decodeJpeg(file.readAll());
}

} // namespace

void TAboutBox::createControls()
{
    setWindowTitle(QStringLiteral("INFO"));
    setFont(pixelFont(11));
    // The window cannot be resized, so every geometry below is in fixed pixels within 365×176.
    setFixedSize(365, 176);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, clBlue);
    setPalette(windowPalette);
    setAutoFillBackground(true);
    // The window is centred on the screen's available area. For example, with an available area of
    // 1920×1040 at (0,0), the area's centre is (959,519) and rect().center() is (182,87), which
    // moves the window to (777,432).
    move(screen()->availableGeometry().center() - rect().center());

    Panel1 = new BevelPanel(this);
    // The silver panel leaves a 4-pixel blue border on the left, top and right, and 3 pixels at
    // the bottom (4+169=173 of 176).
    Panel1->setGeometry(4, 4, 357, 169);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, clSilver);
    panelPalette.setColor(QPalette::Light, clWhite);
    panelPalette.setColor(QPalette::Dark, clGray);
    Panel1->setPalette(panelPalette);
    Panel1->setAutoFillBackground(true);

    // Created bottom to top: the picture lies under the texts.
    ProgramIcon = new PictureBox(Panel1);
    // Children are stacked in the order they are created. The picture, made first, lies under all
    // the labels and spans the panel's width less the 4-pixel inset.
    ProgramIcon->setGeometry(0, 4, 353, 161);
    ProgramIcon->setPicture(storedPicture());

    QFont productFont = pixelFont(16, true, false, QStringLiteral("Arial"));
    productFont.setItalic(true);
    ProductName = label(Panel1, QStringLiteral("Talvex"), {96, 12, 222, 18}, productFont, clGray);
    Version =
        label(Panel1,
              QStringLiteral("Version " TALVEX_VERSION "   ") + QString::fromUtf8(TALVEX_BUILD_TAG),
              {196, 36, 133, 16}, pixelFont(13, true), clGray);
    Copyright = label(Panel1, QString::fromUtf8(TALVEX_MAKER_NOTICE), {180, 60, 163, 13},
                      pixelFont(11, true), clGray);
    Label1 = label(Panel1, QStringLiteral("E. Mail "), {20, 140, 44, 13}, pixelFont(11, true));
    Label2 = link(Panel1, QString::fromUtf8(TALVEX_MAIL_LABEL), {84, 138, 95, 13}, false);
    Label3 = label(Panel1, QStringLiteral("Homepage "), {4, 120, 65, 13}, pixelFont(11, true));
    Label4 = link(Panel1, QString::fromUtf8(TALVEX_HOMEPAGE_LABEL), {84, 120, 69, 13}, true);

    // The button's parent is the window, not the panel. It is created after the panel, so it lies
    // above it.
    OKButton = new QPushButton(QStringLiteral("X"), this);
    OKButton->setGeometry(296, 140, 54, 25);
    OKButton->setFont(pixelFont(16, true));
    // Being the default button is what lets keyPressEvent treat Enter as a press of "X". Setting
    // the focus here gives the button the focus when the window is first shown.
    OKButton->setDefault(true);
    OKButton->setAccessibleName(QStringLiteral("Informationsfenster schließen"));
    OKButton->setFocus();
}

} // namespace talvex
