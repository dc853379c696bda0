#include "info/HelpLaunch.h"

#include "info/BuildSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace talvex {

namespace {
const QString kHelpPage = QStringLiteral("Talvex.html");
} // namespace

QString helpPagePath(const QString &programFile)
{
    const QString programFolder = programFile.left(programFile.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList candidates = {
        programFolder + kHelpPage,
        QDir::cleanPath(programFolder + QStringLiteral(TALVEX_DATA_FROM_PROGRAM) +
                        QLatin1Char('/') + kHelpPage),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void openHelpPage()
{
    const QString page = helpPagePath(QCoreApplication::applicationFilePath());
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace talvex
