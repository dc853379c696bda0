// The program's first window under a real window manager: the manager frames
// the window only after it is shown and tells the frame's extents when it
// likes, yet the window's outer size (frame and title bar included) must be
// the one the size rule gives, centred on the screen. The program, its own
// Xvfb and an Openbox started by the test; the geometry is read by the test as
// another X client.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "support/EndProcess.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/prctl.h>

namespace {

bool hasProperty(Display *x, Window window, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 16, False,
                                          AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// The window's ancestor just below the root: the manager's frame around it,
// or the window itself when nothing framed it.
Window outermost(Display *x, Window window)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

QRect outerGeometry(Display *x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, outermost(x, window), &attributes))
        return {};
    const int border = attributes.border_width;
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                 attributes.height + 2 * border);
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

class FramedWindowTest : public QObject
{
    Q_OBJECT

public:
    explicit FramedWindowTest(std::string display) : m_display(std::move(display)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstWindowHasTheRuledOuterSizeCentred();

private:
    QProcessEnvironment environment() const;

    std::string m_display;
    Display *m_x = nullptr;
    QTemporaryDir m_home;
    QProcess m_manager;
    QProcess m_program;
};

QProcessEnvironment FramedWindowTest::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(m_display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Neither the manager nor the program may pick up the settings of the
    // user running the tests.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_home.filePath(QStringLiteral(".config")));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

void FramedWindowTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_x = XOpenDisplay(m_display.c_str());
    QVERIFY2(m_x, "cannot open the test's own X display");
    // Windows come and go while the tree is searched; a request about one
    // just gone fails, and is then taken as not found rather than ending
    // the test as Xlib's own handler would.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });

    m_manager.setProcessEnvironment(environment());
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_manager.waitForStarted(10000))
        QSKIP(qPrintable(QStringLiteral("openbox cannot start: ") + m_manager.errorString()));
    // Ready once it has announced itself on the root window.
    const Window root = DefaultRootWindow(m_x);
    const bool ready = QTest::qWaitFor(
        [&] {
            return m_manager.state() != QProcess::Running ||
                   hasProperty(m_x, root, "_NET_SUPPORTING_WM_CHECK");
        },
        20000);
    if (!ready || m_manager.state() != QProcess::Running)
        QSKIP(qPrintable(QStringLiteral("openbox did not come up: ") + m_manager.readAll()));
}

void FramedWindowTest::cleanupTestCase()
{
    endProcess(m_program);
    endProcess(m_manager);
    if (m_x)
        XCloseDisplay(m_x);
}

void FramedWindowTest::firstWindowHasTheRuledOuterSizeCentred()
{
    QString binary = qEnvironmentVariable("TALVEX_BINARY_OVERRIDE");
    if (binary.isEmpty())
        binary = QStringLiteral(TALVEX_BINARY);
    m_program.setProgram(binary);
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessEnvironment(environment());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_program.start();
    QVERIFY2(m_program.waitForStarted(10000), qPrintable(binary + ": " + m_program.errorString()));

    const Window window = waitForWindowsTitled(QStringLiteral("Talvex"), m_program, 20000,
                                               QString::fromStdString(m_display))
                              .value(0);
    QVERIFY2(window, qPrintable(QStringLiteral("no window titled \"Talvex\" came up:\n") +
                                m_program.readAll()));

    // The frame comes when the manager likes, and the window may be sized
    // and placed again after it: waited for until it is where it belongs.
    const int screenWidth = DisplayWidth(m_x, DefaultScreen(m_x));
    const int screenHeight = DisplayHeight(m_x, DefaultScreen(m_x));
    const auto inPlace = [&](const QRect &outer) {
        return outer.size() == QSize(543, 420) &&
               qAbs(outer.x() - (screenWidth - outer.width()) / 2.0) <= 1 &&
               qAbs(outer.y() - (screenHeight - outer.height()) / 2.0) <= 1;
    };
    QRect outer;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            outer = outerGeometry(m_x, window);
            return outermost(m_x, window) != window && inPlace(outer);
        },
        20000));

    QVERIFY2(outermost(m_x, window) != window, "the window manager gave the window no frame");
    QVERIFY(hasProperty(m_x, window, "_NET_FRAME_EXTENTS"));
    XWindowAttributes client;
    QVERIFY(XGetWindowAttributes(m_x, window, &client));
    QVERIFY2(inPlace(outer),
             qPrintable(QStringLiteral("outer geometry %1 (window %2x%3) on a %4x%5 screen; "
                                       "expected 543x420, centred within 1 px\n")
                            .arg(describe(outer))
                            .arg(client.width)
                            .arg(client.height)
                            .arg(screenWidth)
                            .arg(screenHeight) +
                        m_program.readAll()));
    QVERIFY2(client.height < 420, "the frame's title bar should take part of the 420 px");
    QVERIFY2(m_program.state() == QProcess::Running,
             "the program ended while its window was shown");
}

int main(int argc, char **argv)
{
    // Declared first so it is torn down last, after every X client here has disconnected.
    XvfbServer xvfb;
    std::string display, error;
    if (!xvfb.start(std::string(TALVEX_LOG_DIR) + "/framedwindow-xvfb.log", &display, &error)) {
        std::fprintf(stderr, "FAIL!  : cannot start Xvfb: %s\n", error.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    FramedWindowTest test(display);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_framedwindow.moc"
