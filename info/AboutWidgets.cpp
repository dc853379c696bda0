/*
 * Draws the information window's controls and reports pointer moves: PictureBox stretches its one
 * image over its whole rectangle, PictureBox and LinkLabel emit mouseMoved on each pointer move,
 * and BevelPanel draws two nested one-pixel shade panels.
 */
#include "info/AboutWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace talvex {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Mouse tracking delivers move events with no button pressed, which mouseMoved relies on.
    setMouseTracking(true);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // Smooth transformation because the image is scaled to the control's size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved();
    QWidget::mouseMoveEvent(event);
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : ClickLabel(text, parent)
{
    setMouseTracking(true);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved();
    ClickLabel::mouseMoveEvent(event);
}

void BevelPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
}

} // namespace talvex
