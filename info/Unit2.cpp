/*
 * Builds the frameless, always-on-top information window and wires its handlers: OK, Return, Enter
 * and Escape close it, the two link labels open a prefilled mail and the homepage, and moving over
 * a label turns its background on while moving over the program icon turns both off. The controls
 * are created before the handlers are connected, and FormCreate runs last, shaping Panel1 from the
 * size it has by then.
 */
#include "info/Unit2.h"

#include "info/AboutWidgets.h"
#include "info/BuildSettings.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FailureReport.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPushButton>
#include <QUrl>

namespace talvex {

// Starts as null; nothing here sets it.
TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    createControls();
    connectHandlers();
    FormCreate();
}

void TAboutBox::connectHandlers()
{
    connect(OKButton, &QPushButton::clicked, this, handler(this, &TAboutBox::OKButtonClick));
    connect(Label2, &LinkLabel::clicked, this, handler(this, &TAboutBox::Label2Click));
    connect(Label4, &LinkLabel::clicked, this, handler(this, &TAboutBox::Label4Click));
    connect(Label2, &LinkLabel::mouseMoved, this, handler(this, &TAboutBox::Label2MouseMove));
    connect(Label4, &LinkLabel::mouseMoved, this, handler(this, &TAboutBox::Label4MouseMove));
    connect(ProgramIcon, &PictureBox::mouseMoved, this,
            handler(this, &TAboutBox::ProgramIconMouseMove));
}

void TAboutBox::FormCreate()
{
    // The rounded outline is taken from Panel1's size at this point, once createControls has made
    // it.
    setRoundedOutline(Panel1, Panel1->width(), Panel1->height());
}

void TAboutBox::OKButtonClick()
{
    close();
}

void TAboutBox::Label2Click()
{
    // The subject is a fixed prefix, the build tag and two trailing spaces; the body is fixed
    // text.
    const QString subject =
        QStringLiteral("Aus Talvex 1.") + QString::fromUtf8(TALVEX_MAIL_BUILD_TAG) + "  ";
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") +
                                   QString::fromUtf8(TALVEX_MAIL_ADDRESS) + "?subject=" + subject +
                                   "&body=" + " Hallo, bitte nur gute Botschaften!"));
}

void TAboutBox::Label4Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(TALVEX_HOMEPAGE)));
}

// The labels' yellow background shows only while they fill it themselves.
void TAboutBox::Label2MouseMove()
{
    Label2->setAutoFillBackground(true);
}

void TAboutBox::Label4MouseMove()
{
    Label4->setAutoFillBackground(true);
}

void TAboutBox::ProgramIconMouseMove()
{
    // Moving from a label onto the icon is what turns the highlight off again.
    Label4->setAutoFillBackground(false);
    Label2->setAutoFillBackground(false);
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        // click() goes through the button's clicked signal, so these keys close the window the
        // same way OK does.
        OKButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace talvex
