#pragma once

// Looks at an X server's windows from outside, as another X client would.
// Xlib stays inside X11Windows.cpp: its macros (None, Bool, Status, ...)
// would clash with the Qt headers of the tests.

#include <QList>
#include <QProcess>
#include <QString>
#include <qwindowdefs.h>

// Every window on the display with exactly this title that is viewable, at
// any depth (a window manager puts its frame between the root and the
// window). The process's own DISPLAY when `display` is empty; none when the
// display cannot be reached.
QList<WId> viewableWindowsTitled(const QString &title, const QString &display = {});

// Waits until a viewable window with this title is there, the program has
// ended or `timeoutMs` has passed; the windows found at that point.
QList<WId> waitForWindowsTitled(const QString &title, const QProcess &program, int timeoutMs,
                                const QString &display = {});
