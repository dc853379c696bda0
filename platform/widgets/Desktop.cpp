/*
 * Desktop helpers for the user-interface thread: a blocking pause that tests can replace, the
 * alert sound, cursor reset and a rounded window mask.
 */
#include "platform/widgets/Desktop.h"

#include <QApplication>
#include <QPainterPath>
#include <QRegion>
#include <QThread>
#include <QWidget>

namespace talvex {

namespace {
std::function<void(int)> &pauseOverride()
{
    // Function-local static, so it is built on first use and a test can set it before anything
    // else runs.
    static std::function<void(int)> function;
    return function;
}
} // namespace

void pause(int milliseconds)
{
    if (pauseOverride())
        pauseOverride()(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void setPauseForTesting(std::function<void(int)> pauseFunction)
{
    pauseOverride() = std::move(pauseFunction);
}

void alertSound()
{
    QApplication::beep();
}

void setDefaultScreenCursor()
{
    // Override cursors stack; each restore pops one, so the loop empties the stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void setRoundedOutline(QWidget *widget, int width, int height)
{
    QPainterPath path;
    // Radii of 10 pixels give the 20 x 20 corner ellipse.
    path.addRoundedRect(0, 0, width, height, 10, 10);
    widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
    widget->update();
}

} // namespace talvex
