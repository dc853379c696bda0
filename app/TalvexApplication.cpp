#include "app/TalvexApplication.h"

#include "platform/widgets/FailureReport.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace talvex {

bool TalvexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure &failure) {
        reportFailure(failure.text());
    } catch (const std::exception &error) {
        reportFailure(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TalvexApplication::setUp()
{
    // Only the name: a display name would be appended to every dialog's title.
    setApplicationName(QStringLiteral("Talvex"));
    // Ties the windows to the installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral("org.talvex.Talvex"));
    installGermanToolkitTexts();
    // Fusion honours the control colours on every desktop theme.
    setStyle(QStringLiteral("Fusion"));
    // The window's captions were fitted to a narrow sans serif; fontconfig's
    // default stand-in is much wider and would cut them off.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

bool TalvexApplication::installGermanToolkitTexts()
{
    bool installed = true;
    // Qt's own texts, and the text window's (its context menu).
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qscintilla")}) {
        auto *translator = new QTranslator(this);
        if (translator->load(QLocale(QLocale::German), catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            installTranslator(translator))
            continue;
        delete translator;
        installed = false;
    }
    return installed;
}

} // namespace talvex
