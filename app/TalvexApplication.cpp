#include "app/TalvexApplication.h"

#include "platform/FailureReport.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool TalvexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const talvex::Failure &failure) {
        talvex::reportFailure(failure.text());
    } catch (const std::exception &error) {
        talvex::reportFailure(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

bool TalvexApplication::installGermanToolkitTexts()
{
    auto *translator = new QTranslator(this);
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return installTranslator(translator);
}
