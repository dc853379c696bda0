#pragma once

#include <QDate>
#include <QString>

namespace talvex {

// The page header the word-processor document and the printed pages share:
// " Systemdatum = <short date>   Talvex ". The document types it in these
// two parts, so both are given as well as the whole.
QString pageHeaderDateText(const QDate &date);
QString pageHeaderProgramText();
QString pageHeaderText(const QDate &date);

} // namespace talvex
