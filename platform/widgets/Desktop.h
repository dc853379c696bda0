#pragma once

#include <functional>

class QWidget;

namespace talvex {

// Blocks the user-interface thread: no events are handled meanwhile.
void pause(int milliseconds);
// Tests put a recorder in place of the real pause; an empty function restores it.
void setPauseForTesting(std::function<void(int)> pauseFunction);

// The desktop's default alert sound.
void alertSound();

// The platform's default screen cursor, whatever a command set before.
void setDefaultScreenCursor();

// Clips a widget to the rounded rectangle (0, 0)-(width, height) with a
// 20 x 20 corner ellipse; outside it nothing is drawn and no mouse input arrives.
void setRoundedOutline(QWidget *widget, int width, int height);

} // namespace talvex
