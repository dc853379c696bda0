/*
 * Presses and releases the first pointer button at the given screen point through XTest, on a
 * display connection opened and closed for each click.
 */
#include "RealClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool realClick(int x, int y)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Screen -1 means the pointer's current screen; moving first makes the press land at x, y.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Waits until the server has handled the fake events before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
