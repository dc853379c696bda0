#include "app/TalvexApplication.h"

#include "platform/Failure.h"
#include "platform/MessageDialogs.h"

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
