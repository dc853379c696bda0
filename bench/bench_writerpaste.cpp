// Time for pasting listings of growing length into a real Writer document,
// through the backend plugin on an office started here with a private profile.
#include "automation/Backend.h"
#include "support/OfficeDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

using namespace talvex::automation;

namespace {

class FixedClipboard : public BackendHost
{
public:
    QString clipboardText() override { return text; }
    QString text;
};

QString listing(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("/home/benutzer/Dokumente/Ordner %1/Datei-%1.txt").arg(i);
    return text.join(QStringLiteral("\r\n"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

    QLibrary plugin(QStringLiteral(TALVEX_WRITER_PLUGIN));
    using Entry = Backend *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin.resolve("talvex_automation_backend"));
    if (!entry) {
        std::printf("writer paste: plugin not loaded: %s\n", qPrintable(plugin.errorString()));
        return 1;
    }
    Backend *backend = entry();
    FixedClipboard clipboard;
    int result = 0;
    try {
        Value word = backend->createApplication(QStringLiteral("word.application"), clipboard);
        word.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
        // Each listing goes into a new document, so the lengths do not add up.
        for (int lines : {1000, 5000, 20000}) {
            word.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
            clipboard.text = listing(lines);
            QElapsedTimer timer;
            timer.start();
            word.get(QStringLiteral("Selection")).call(QStringLiteral("paste"));
            std::printf("writer paste: %6d lines %8lld ms\n", lines, timer.elapsed());
        }
    } catch (const Error &error) {
        std::printf("writer paste: %s\n", qPrintable(error.text()));
        result = 1;
    }
    backend->shutdown();
    killOffices(home.path());
    return result;
}
