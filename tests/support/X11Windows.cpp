/*
 * Finds viewable windows with a given title on an X display through an Xlib connection of its own,
 * walking the window tree depth first from the root and comparing each window's title as a window
 * manager reads it. The connection is owned by a unique_ptr that closes it on every return. The
 * search runs with a silent error handler, so a window vanishing mid-walk counts as not found.
 * waitForWindowsTitled repeats the search until a match appears, the watched program stops running
 * or the timeout passes.
 */
#include "support/X11Windows.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayPtr openDisplay(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    // An empty name passes nullptr, which makes Xlib use the DISPLAY environment variable.
    return DisplayPtr(XOpenDisplay(display.isEmpty() ? nullptr : name.constData()), &XCloseDisplay);
}

// The title as a window manager reads it: _NET_WM_NAME in UTF-8, else WM_NAME.
QByteArray titleOf(Display *x, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QByteArray title;
    // Reads at most 1024 32-bit units of _NET_WM_NAME and accepts it only in 8-bit format; title
    // stays null otherwise, which selects the WM_NAME fallback below.
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(x, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8)
        title = QByteArray(reinterpret_cast<const char *>(data), qsizetype(items));
    if (data)
        XFree(data);
    if (!title.isNull())
        return title;
    char *name = nullptr;
    if (XFetchName(x, window, &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

void collectTitled(Display *x, Window from, const QByteArray &title, QList<WId> &found)
{
    XWindowAttributes attributes;
    // A matching viewable window is collected without searching its children; every other window,
    // including a matching one that is not viewable, is descended into.
    if (titleOf(x, from) == title && XGetWindowAttributes(x, from, &attributes) &&
        attributes.map_state == IsViewable) {
        found.append(WId(from));
        return;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, from, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            collectTitled(x, children[i], title, found);
        if (children)
            XFree(children);
    }
}

QList<WId> windowsTitled(Display *x, const QString &title)
{
    // Windows come and go while the tree is searched; a request about one
    // just gone fails and counts as not found, instead of ending the test
    // as Xlib's own handler would.
    const auto previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    QList<WId> found;
    collectTitled(x, DefaultRootWindow(x), title.toUtf8(), found);
    // Waits for every request to be answered, so errors about vanished windows arrive while the
    // silent handler is still installed, before the previous one is restored.
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
}

} // namespace

QList<WId> viewableWindowsTitled(const QString &title, const QString &display)
{
    const DisplayPtr x = openDisplay(display);
    return x ? windowsTitled(x.get(), title) : QList<WId>();
}

QList<WId> waitForWindowsTitled(const QString &title, const QProcess &program, int timeoutMs,
                                const QString &display)
{
    const DisplayPtr x = openDisplay(display);
    if (!x)
        return {};
    QList<WId> found;
    // The wait's own result is ignored; found holds the last search's windows, which is empty on a
    // timeout or when the program ended first without a match.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            found = windowsTitled(x.get(), title);
            return !found.isEmpty() || program.state() != QProcess::Running;
        },
        timeoutMs));
    return found;
}
