#pragma once

// Pictures of a real window, taken as another X client would take them.

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

inline int countPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// A mapped window is not yet painted: grabs it until at least one part in
// `share` of it shows the colour, or the deadline has passed.
inline QImage grabOncePainted(WId window, QRgb colour, int share, QDeadlineTimer deadline)
{
    QImage shot;
    do {
        QTest::qWait(100);
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    } while (!deadline.hasExpired() &&
             countPixels(shot, colour) < shot.width() * shot.height() / share);
    return shot;
}
