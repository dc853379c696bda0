#pragma once

// What the program settles before it makes its application object: the
// command line, the platform it takes on a Wayland session, and whether a
// display is there at all. Nothing here needs a display.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace talvex {

struct StartChoice
{
    // False when the command line was answered on the terminal (help,
    // version, a mistake); the program then ends with exitCode.
    bool openWindow = true;
    int exitCode = 0;
    // The toolkit options the user gave, empty when not given.
    QString platform;
    QString display;
    // The folder the folder list opens, in the file system's bytes as given;
    // none: the folder the program was started in.
    std::optional<QByteArray> folder;
};

// Reads the arguments as the program got them, in the bytes of argv; prints
// help, version or a German error for the options it does not know.
StartChoice readCommandLine(const QList<QByteArray> &arguments);

// Makes the folder of the command line the current one, which the folder
// list opens at its start; a German line saying why not, empty when it is
// or when none was given.
QString enterStartFolder(const StartChoice &choice);

// The window needs X11's stay-on-top, window outline and self-placing, which
// a Wayland compositor does not grant a native client: unless the user chose a
// platform, a Wayland session is served through XWayland.
void takeX11OnWaylandSession(const StartChoice &choice);

// A German line saying why no platform the toolkit would try can show a
// window; empty when one can.
QString missingDisplay(const StartChoice &choice);

} // namespace talvex
