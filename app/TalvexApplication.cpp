#include "app/TalvexApplication.h"

#include "platform/Failure.h"
#include "platform/MessageDialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool TalvexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const talvex::Failure &failure) {
        reportFailure(failure.text());
    } catch (const std::exception &error) {
        reportFailure(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

QString TalvexApplication::failureReportText(const QString &errorText)
{
    if (!errorText.isEmpty() && errorText.back() > QLatin1Char('.'))
        return errorText + QLatin1Char('.');
    return errorText;
}

void TalvexApplication::reportFailure(const QString &errorText)
{
    talvex::messageDlg(failureReportText(errorText), talvex::DialogKind::Stop,
                       talvex::DialogButtons::Ok);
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
