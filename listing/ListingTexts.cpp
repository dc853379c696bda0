// Every text the listings show in a dialog or put into the text window
// around their lines, in one place: they are the program's own words and
// change together.
#include "listing/ListingTexts.h"

namespace talvex {

namespace {

// Both limits are strict: 16000 window lines ask nothing, while 16001 lines ask the question.
const int kAskAboveLines = 16000;
// Likewise, 60000 names give no notice, while 60001 names give one.
const qint32 kNoticeAboveNames = 60000;

} // namespace

QString noFilterText()
{
    // Dialog texts break their lines with "\r\n".
    return QStringLiteral("ACHTUNG SIE HABEN KEIN\r\nFILTER EINGETRAGEN !");
}

QStringList contentsHeaderLines()
{
    // The caption comes first, then a dashed rule indented by 12 spaces, then an empty line before
    // the first folder.
    return {QStringLiteral("            Unter-Ordnernamen sind mit #  gekennzeichnet "),
            QString(12, QLatin1Char(' ')) + QString(64, QLatin1Char('-')), QString()};
}

QStringList contentsStopLines()
{
    // The empty first line sets the stop message apart from the last folder's separator.
    return {QString(), QStringLiteral("---  Benutzer/System hat Vorgang abgebrochen  ---")};
}

QString treeWarningText()
{
    return QStringLiteral(
        "Achtung !\r\n\r\nFalls Sie ein Hauptordner oder ein Laufwerk\r\nausgewählt haben, "
        "können leicht über \r\n40 000 Dateinamen eingelesen werden.\r\n\r\nDiese Funktion kann "
        "in wenigen Fällen\r\ndas Windowssystem lahmlegen.\r\n\r\nSpeichern Sie die  Daten  "
        "falls  Sie  gleichzeitig\r\nnoch andere Programmanwendungen benutzen.\r\n\r\n\r\n       "
        "KLICK   AUF   OK  FÜR WEITER ");
}

std::optional<QString> manyLinesQuestion(int windowLineCount)
{
    if (windowLineCount <= kAskAboveLines)
        return std::nullopt;
    // The line count appears in the question as a plain decimal number.
    return QStringLiteral("Achtung Sie haben noch\r\n") + QString::number(windowLineCount) +
           QStringLiteral("\r\nZeilen im Fenster. \r\n\r\nSoll ich den Fensterinhalt besser  "
                          "löschen.");
}

std::optional<QString> manyNamesNotice(qint32 nameCount)
{
    if (nameCount <= kNoticeAboveNames)
        return std::nullopt;
    return QStringLiteral("Achtung es wurden ") + QString::number(nameCount) +
           QStringLiteral(" Namen eingelesen\r\ndie Anzeige kann sich je nach "
                          "Rechnerleistung\r\nbis zu 1 Minute verzögern.\r\n\r\nKlicken Sie "
                          "auf          OK ");
}

QStringList treeWaitNotice()
{
    // Ten lines holding a single space each stand between the wait line and the stop hint.
    QStringList lines{QStringLiteral("     - LESE -     BITTE WARTEN ")};
    for (int i = 0; i < 10; ++i)
        lines.append(QStringLiteral(" "));
    lines.append(QStringLiteral("       KLICKEN SIE AUF DAS GRÜNE FELD "));
    lines.append(QStringLiteral(" FALLS SIE DEN VORGANG ABBRECHEN WOLLEN "));
    return lines;
}

QStringList treeClosingLines(Stop stopState)
{
    // The empty line always comes first. With Stop::None it is the only line, so nothing says who
    // stopped the run.
    QStringList lines{QString()};
    if (stopState == Stop::ByUser)
        lines.append(QStringLiteral("---  Benutzer hat Vorgang abgebrochen  ---"));
    else if (stopState == Stop::ByWatchdog)
        lines.append(QStringLiteral("---  Programmkontrolle hat Vorgang abgebrochen  ---"));
    return lines;
}

} // namespace talvex
