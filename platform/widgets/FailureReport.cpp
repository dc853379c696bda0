/*
 * Turns an error text into a stop box, adding a final full stop where needed.
 */
#include "platform/widgets/FailureReport.h"

#include "platform/widgets/MessageDialogs.h"

namespace talvex {

QString failureReportText(const QString &errorText)
{
    // For example "Disk full" gains a full stop, while text ending in "." or "!" stays as it is.
    if (!errorText.isEmpty() && errorText.back() > QLatin1Char('.'))
        return errorText + QLatin1Char('.');
    return errorText;
}

void reportFailure(const QString &errorText)
{
    messageDlg(failureReportText(errorText), DialogKind::Stop, DialogButtons::Ok);
}

} // namespace talvex
