/*
 * Turns the program's argv bytes into a StartChoice and checks, before any application object
 * exists, whether a window can be shown at all. readCommandLine decodes each argument in the local
 * 8-bit encoding and parses it with QCommandLineParser, which also accepts the toolkit's own
 * options without showing them in the help. Help, version and mistakes are answered on the
 * terminal with an exit code, and the positional folder is kept as the bytes the user typed.
 * enterStartFolder, takeX11OnWaylandSession and missingDisplay then act on that choice: they
 * change into the folder, set QT_QPA_PLATFORM to xcb on a Wayland session, and probe X11 or the
 * Wayland socket directly.
 */
#include "app/CommandLine.h"

#include "info/BuildSettings.h"
#include "platform/CurrentFolder.h"
#include "platform/NameText.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace talvex {

namespace {

// Printed to stdout for --help, and to stderr below the message after every command-line mistake.
const char *const usage = "Aufruf: talvex [Optionen] [ORDNER]\n"
                          "\n"
                          "Talvex listet Ordner- und Dateinamen als Text auf,\n"
                          "für die Zwischenablage oder ein Textdokument.\n"
                          "Ohne Optionen öffnet es sein Fenster, in der Ordnerliste\n"
                          "den ORDNER oder, ohne ihn, den aktuellen Ordner.\n"
                          "\n"
                          "Optionen:\n"
                          "  -h, --help     diese Hilfe zeigen und beenden\n"
                          "  -v, --version  die Version zeigen und beenden\n";

// The text is converted to the terminal's local 8-bit encoding, then flushed, so it is out before
// the caller ends the program with the choice's exit code.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// openWindow false tells the caller to end at once with exitCode instead of making a window.
StartChoice finished(int exitCode)
{
    StartChoice choice;
    choice.openWindow = false;
    choice.exitCode = exitCode;
    return choice;
}

// Writes the program name, the message, a blank line and then the whole usage text to stderr, and
// ends with exit code 2. For example, an unknown --foo prints "talvex: unbekannte Option „--foo“"
// followed by the usage.
StartChoice mistake(const QString &line)
{
    print(stderr, QStringLiteral("talvex: ") + line + QLatin1Char('\n') + QLatin1Char('\n') +
                      QString::fromUtf8(usage));
    return finished(2);
}

// The toolkit's own options stay valid (a session manager restarts the program
// with -session), but are not offered in the help.
void addToolkitOptions(QCommandLineParser &parser)
{
    // The first list takes a value (the value name only matters in the hidden help); the second
    // list holds plain flags. Without these entries, parse would reject such an option as unknown.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                             "session", "style", "stylesheet", "geometry", "qwindowgeometry",
                             "title", "qwindowtitle", "icon", "qwindowicon", "name"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("wert"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// An empty name passes nullptr, so Xlib falls back to the DISPLAY variable. The connection is
// closed at once: only whether it opens matters.
bool reachesX11(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    Display *connection = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
}

// WAYLAND_DISPLAY defaults to wayland-0. An absolute value is used as it is; otherwise it lies
// under XDG_RUNTIME_DIR. For example, wayland-1 with XDG_RUNTIME_DIR=/run/user/1000 gives
// /run/user/1000/wayland-1.
QString waylandSocketPath()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (QDir::isAbsolutePath(name))
        return name;
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
}

bool reachesWayland()
{
    // WAYLAND_SOCKET means the client was handed an already open connection, so there is no path
    // to probe.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    const QByteArray path = QFile::encodeName(waylandSocketPath());
    sockaddr_un address{};
    // The path and its terminating zero must fit in sun_path. Because the address was
    // zero-initialised, the byte after the copied path is that terminator. A path that is too long
    // counts as unreachable.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // SOCK_CLOEXEC keeps the probe's descriptor out of child processes. The socket is closed after
    // one connect attempt, whether or not it succeeded.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return false;
    const bool reached =
        ::connect(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socketFd);
    return reached;
}

// The parser names an unknown option without its dashes and value; the user
// should see it as typed.
QString asTyped(const QStringList &arguments, const QString &name)
{
    // The loop starts at 1 to skip the program name and stops at "--", since everything after it
    // is positional. The part before '=' drops a value, and stripping every leading dash matches
    // the parser's dashless name. For example, "--colour=rot" with the unknown name "colour" gives
    // "--colour". When no match is found, the bare name is returned.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const QString typed = argument.section(QLatin1Char('='), 0, 0);
        QString bare = typed;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare == name)
            return typed;
    }
    return name;
}

// The bytes of the argument the parser took as `text`: a name that is not
// valid UTF-8 must reach the file system as given. The last argument of that
// text is the positional one, as options come first or bring their own value.
QByteArray rawArgument(const QList<QByteArray> &rawArguments, const QStringList &arguments,
                       const QString &text)
{
    // The search runs backwards and never reaches index 0, the program name. If no argument
    // matches, the text is encoded back with the file system's encoding.
    for (qsizetype i = arguments.size() - 1; i > 0; --i) {
        if (arguments.at(i) == text)
            return rawArguments.at(i);
    }
    return QFile::encodeName(text);
}

} // namespace

// The bytes are decoded only for the parser; rawArguments stays at hand so the folder can keep its
// exact bytes.
StartChoice readCommandLine(const QList<QByteArray> &rawArguments)
{
    QStringList arguments;
    for (const QByteArray &argument : rawArguments)
        arguments << QString::fromLocal8Bit(argument);

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform), not bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Neither help nor version takes a value.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    addToolkitOptions(parser);

    // Parsing fails for an unknown option or for an option that lacks its value. Only the first
    // unknown option is reported.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return mistake(
                QStringLiteral("unbekannte Option „%1“").arg(asTyped(arguments, unknown.first())));
        return mistake(QStringLiteral("einer Option fehlt ihr Wert"));
    }
    // Help is checked before version, and both before the positional count. So "-h -v a b" prints
    // only the help and ends with 0.
    if (parser.isSet(help)) {
        print(stdout, QString::fromUtf8(usage));
        return finished(0);
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("Talvex " TALVEX_VERSION " %1\n")
                          .arg(QString::fromUtf8(TALVEX_BUILD_TAG)));
        return finished(0);
    }
    const QStringList positional = parser.positionalArguments();
    // At most one folder is accepted; the first surplus argument is the one named.
    if (positional.size() > 1)
        return mistake(QStringLiteral("unerwartetes Argument „%1“").arg(positional.at(1)));

    StartChoice choice;
    // value() gives an empty string for an option that was not given; takeX11OnWaylandSession and
    // missingDisplay rely on that emptiness.
    choice.platform = parser.value(QStringLiteral("platform"));
    choice.display = parser.value(QStringLiteral("display"));
    if (!positional.isEmpty())
        choice.folder = rawArgument(rawArguments, arguments, positional.first());
    return choice;
}

QString enterStartFolder(const StartChoice &choice)
{
    // Without a folder argument the process stays in the folder it was started in, and there is
    // nothing to report.
    if (!choice.folder)
        return {};
    QString reason;
    if (setCurrentFolder(*choice.folder, &reason))
        return {};
    return QStringLiteral("talvex: Der Ordner „%1“ lässt sich nicht öffnen: %2")
        .arg(displayName(*choice.folder), reason);
}

void takeX11OnWaylandSession(const StartChoice &choice)
{
    // A platform chosen with -platform or a non-empty QT_QPA_PLATFORM is left untouched.
    if (!choice.platform.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // A session counts as Wayland when WAYLAND_DISPLAY is non-empty or XDG_SESSION_TYPE is exactly
    // "wayland". The variable must be set before the application object is made, since the toolkit
    // reads it then.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland"))
        return;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

QString missingDisplay(const StartChoice &choice)
{
    // The order of precedence is the -platform option, then QT_QPA_PLATFORM, then xcb as the
    // default.
    QString platforms = choice.platform;
    if (platforms.isEmpty())
        platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.trimmed().isEmpty())
        platforms = QStringLiteral("xcb");
    QString reason;
    // The toolkit tries the platforms of a list in turn; one that works is enough.
    for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Anything after ':' holds arguments for the platform plugin and is dropped. For example,
        // with "wayland;xcb" an unreachable Wayland socket leaves a reason, but a reachable X11
        // display still returns empty.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            const QString display =
                choice.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : choice.display;
            if (display.isEmpty())
                reason = QStringLiteral("Keine grafische Anzeige: DISPLAY ist nicht gesetzt.");
            else if (!reachesX11(display))
                reason = QStringLiteral("Die X11-Anzeige „%1“ ist nicht erreichbar.").arg(display);
            else
                return {};
        } else if (name.startsWith(QLatin1String("wayland"))) {
            // The prefix test also covers names such as wayland-egl.
            if (reachesWayland())
                return {};
            reason = QStringLiteral("Die Wayland-Anzeige „%1“ ist nicht erreichbar.")
                         .arg(waylandSocketPath());
        } else {
            // A platform that is not probed here (anything but xcb or wayland) counts as able to
            // show a window.
            return {};
        }
    }
    // reason holds the line of the last platform that failed. It stays empty if the list had no
    // entries at all, as with ";".
    return reason.isEmpty() ? reason : QStringLiteral("talvex: ") + reason;
}

} // namespace talvex
