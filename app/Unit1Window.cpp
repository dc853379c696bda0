// The main window's size rule, stacking and close sequence.
#include "app/Unit1.h"

#include "output/WordExport.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FailureReport.h"

#include "platform/widgets/TextWindow.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QSessionManager>

namespace talvex {

void TForm1::watchSessionEnd()
{
#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        runHandler([&] {
            if (!SessionEndQuery())
                manager.cancel();
        });
    });
#endif
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_restacking)
        return;
    runHandler([this] { FormResize(); });
    // The window's own outline follows its size, so the widened window is not
    // clipped at its design width.
    setRoundedOutline(this, width(), height());
}

void TForm1::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_restacking)
        runHandler([this] { FormHide(); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool CanClose = true;
    runHandler([&] { FormCloseQuery(CanClose); });
    event->setAccepted(CanClose);
}

void TForm1::setStaysOnTop(bool onTop)
{
    if (m_restacking || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // A new stacking hint only takes effect on a window shown anew; the widget
    // keeps its text, mask and drop acceptance, and the place is put back.
    m_restacking = true;
    const bool wasVisible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    move(place);
    if (wasVisible)
        show();
    m_restacking = false;
}

void TForm1::stackingStep()
{
    setStaysOnTop(CheckBox4->isChecked());
}

void TForm1::paintPendingNow()
{
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void TForm1::setOuterHeight(int height)
{
    resize(width(), height - (frameGeometry().height() - this->height()));
}

void TForm1::setOuterWidth(int width)
{
    resize(width - (frameGeometry().width() - this->width()), height());
}

void TForm1::FormResize()
{
    stackingStep();
    paintPendingNow();
    // Each resize below is a size change of its own and runs this rule again,
    // nested, before the rest of this run.
    if (frameGeometry().height() != 422)
        setOuterHeight(420);
    if (frameGeometry().width() < 542)
        setOuterWidth(543);
    Memo1->resize(frameGeometry().width() - 244, Memo1->height());
    setRoundedOutline(Panel1, Panel1->width(), Panel1->height());
}

void TForm1::CheckBox4Click()
{
    pause(1000);
    QCoreApplication::processEvents();
    stackingStep();
    paintPendingNow();
    QCoreApplication::processEvents();
}

void TForm1::FormHide()
{
    stackingStep();
    repaint();
}

void TForm1::FormCloseQuery(bool &CanClose)
{
    setAcceptDrops(false);
    if (WordSessionOpen == 1)
        closeTimeWordStep(WordApp);
    CanClose = true;
}

bool TForm1::SessionEndQuery()
{
    bool CanClose = true;
    FormCloseQuery(CanClose);
    return CanClose;
}

} // namespace talvex
