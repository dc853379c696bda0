// The main window's size rule, stacking and close sequence.
#include "app/Unit1.h"

#include "output/WordExport.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/FrameWatch.h"

#include "platform/widgets/TextWindow.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QWindow>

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
    m_ruledOuterSize = outerGeometry().size();
    // The window's own outline follows its size, so the widened window is not
    // clipped at its design width.
    setRoundedOutline(this, width(), height());
}

void TForm1::watchFrame()
{
    m_frameWatch = new FrameWatch(this);
    connect(m_frameWatch, &FrameWatch::frameChanged, this, &TForm1::outerSizeMayHaveChanged);
}

QRect TForm1::outerGeometry() const
{
    // The frame as the window knows it now: the widget's own copy of it is
    // taken in only as the window moves or changes its size.
    return geometry().marginsAdded(windowHandle() ? windowHandle()->frameMargins() : QMargins());
}

void TForm1::outerSizeMayHaveChanged()
{
    // A window manager's frame makes the outer size grow without a size
    // change of the window's own, so no resize event comes.
    if (m_restacking || !isVisible() || outerGeometry().size() == m_ruledOuterSize)
        return;
    const QSize frame = outerGeometry().size() - size();
    if (m_awaitingFirstFrame && frame != QSize(0, 0)) {
        m_awaitingFirstFrame = false;
        // The window takes its first size once more, now with its frame: the
        // design size, which the size rule brings to the outer size it wants;
        // then it is centred at that size.
        resize(DesignSize - frame);
        centreOnScreen();
        return;
    }
    runHandler([this] { FormResize(); });
    m_ruledOuterSize = outerGeometry().size();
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
    resize(width(), height - (outerGeometry().height() - this->height()));
}

void TForm1::setOuterWidth(int width)
{
    resize(width - (outerGeometry().width() - this->width()), height());
}

void TForm1::FormResize()
{
    stackingStep();
    paintPendingNow();
    // Each resize below is a size change of its own and runs this rule again,
    // nested, before the rest of this run.
    if (outerGeometry().height() != 422)
        setOuterHeight(420);
    if (outerGeometry().width() < 542)
        setOuterWidth(543);
    Memo1->resize(outerGeometry().width() - 244, Memo1->height());
    setRoundedOutline(Panel1, Panel1->width(), Panel1->height());
}

void TForm1::showCentred()
{
    // The size rule and the centring are for the outer size, frame and title
    // bar included, but a window manager frames the window only once it is
    // shown: it is asked for the frame beforehand. A manager that offers to
    // answer and does not is waited for two seconds at most; its frame, once
    // there, has the window sized and centred once more.
    m_awaitingFirstFrame = !m_frameWatch->learnFrameBeforeShow(2000);
    show();
    // Placed after the size rule has run as the window was shown: centred
    // for its design height it would sit too high once the rule shrinks it.
    centreOnScreen();
}

void TForm1::centreOnScreen()
{
    const QRect area = screen()->availableGeometry();
    const QPoint place = area.center() - QRect(QPoint(), outerGeometry().size()).center();
    // Placed by its frame through the window itself: a move of the widget
    // places it by the frame the widget last took in, which may be none yet.
    if (windowHandle())
        windowHandle()->setFramePosition(place);
    else
        move(place);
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
