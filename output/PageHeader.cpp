/*
 * Builds the header from a short date in the system locale plus the program name, and also gives
 * each half on its own.
 */
#include "output/PageHeader.h"

#include <QLocale>

namespace talvex {

QString pageHeaderDateText(const QDate &date)
{
    return QStringLiteral(" Systemdatum = ") +
           QLocale::system().toString(date, QLocale::ShortFormat);
}

QString pageHeaderProgramText()
{
    return QStringLiteral("   Talvex ");
}

QString pageHeaderText(const QDate &date)
{
    return pageHeaderDateText(date) + pageHeaderProgramText();
}

} // namespace talvex
