/*
 * Finds the help page, beside the program or in a data folder relative to it, and opens it in a
 * viewer, telling the user in a German dialog when no viewer shows it. openPage prefers xdg-open,
 * run as a QProcess owned by the application so that its exit code can be watched; without
 * xdg-open it falls back to QDesktopServices. The launcher deletes itself after it finishes or
 * fails to start, and it is killed when the application quits.
 */
#include "info/HelpLaunch.h"

#include "info/BuildSettings.h"
#include "platform/widgets/MessageDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace talvex {

namespace {

const QString kHelpPage = QStringLiteral("Talvex.html");

void tellNoViewer(const QString &page)
{
    messageDlg(QStringLiteral("Die Hilfeseite „%1“ kann nicht angezeigt werden: Es ist kein "
                              "Browser und kein anderes Programm zum Anzeigen von HTML-Seiten "
                              "eingerichtet.")
                   .arg(QDir::toNativeSeparators(page)),
               DialogKind::Error, DialogButtons::Ok);
}

} // namespace

QString helpPagePath(const QString &programFile)
{
    // Without a slash lastIndexOf gives -1 and the folder is empty, so the page is looked for
    // relative to the current folder; for "/usr/bin/talvex" the folder is "/usr/bin/".
    const QString programFolder = programFile.left(programFile.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList candidates = {
        programFolder + kHelpPage,
        QDir::cleanPath(programFolder + QStringLiteral(TALVEX_DATA_FROM_PROGRAM) +
                        QLatin1Char('/') + kHelpPage),
    };
    for (const QString &candidate : candidates) {
        // The first existing file wins, so a page beside the program comes before the data
        // folder's.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QProcess *openPage(const QString &page)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
            tellNoViewer(page);
        return nullptr;
    }
    // Qt starts xdg-open detached and so never learns that it found nothing
    // to show the page with: only its exit code says so. It runs as long as a
    // viewer it started itself.
    auto *process = new QProcess(QCoreApplication::instance());
    // The launcher's output shares the program's own streams, and its input is the null device so
    // it cannot read from the program's terminal.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, page](int exitCode, QProcess::ExitStatus status) {
                         // A crash or a nonzero exit code is taken to mean that no viewer could
                         // show the page.
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tellNoViewer(page);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, page](QProcess::ProcessError error) {
                         // Other errors also end in finished, which handles them; a failed start
                         // never emits finished, so only here is the process deleted for it.
                         if (error != QProcess::FailedToStart)
                             return;
                         tellNoViewer(page);
                         process->deleteLater();
                     });
    // A viewer still open when the program ends stays open; only the launcher,
    // which waits for it, goes.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                     [process] {
                         // Disconnecting first keeps the kill's finished signal from opening a
                         // dialog while the program quits.
                         process->disconnect();
                         process->kill();
                         // Waits at most one second for the launcher to end.
                         process->waitForFinished(1000);
                     });
    process->start(launcher, {page});
    return process;
}

void openHelpPage()
{
    const QString page = helpPagePath(QCoreApplication::applicationFilePath());
    if (!page.isEmpty())
        openPage(page);
}

} // namespace talvex
