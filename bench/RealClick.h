#pragma once

// A left click at a point of the screen, sent through the X server ($DISPLAY)
// by a connection of its own, as a user's click comes. False without a
// connection. Apart from the program's code, which X's macros would clash with.
bool realClick(int x, int y);
