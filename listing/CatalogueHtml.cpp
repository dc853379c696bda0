/*
 * Writes the catalogue as one self-contained HTML page. The head carries the page's style and
 * script; a details element stands for each folder, nested as the walk enters and leaves it; a
 * table holds a folder's files; and a totals paragraph closes each folder. Each callback builds
 * its markup in m_chunk and writes it to the output at its end, so the output receives one write
 * per callback. Two pieces of state link the calls: how many details elements are open and whether
 * a table is open, and end closes whatever is still open.
 */
#include "listing/Catalogue.h"
#include "listing/CatalogueHtmlPage.h"

#include <QLocale>

#include <cstdio>
#include <cstring>

namespace talvex {

namespace {

const QLocale &german()
{
    // Built once, on first use; the German locale is used only for the start time in the header.
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Text and attribute values alike: every character markup could take for its own.
void appendEscaped(QByteArray &out, const QString &text)
{
    // Escaping works on the UTF-8 bytes. The five ASCII characters cannot occur inside a multibyte
    // sequence, because all of its bytes are 0x80 or above.
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

// The German locale's digits, grouped by "." in threes, written by hand: a
// file's row asks for three numbers and a date, and the locale's own
// formatting was a third of the whole catalogue's time (measured at 200 000
// files).
QString groupedDigits(qint64 value)
{
    const QByteArray digits = QByteArray::number(value < 0 ? -value : value);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dot goes before each digit that starts a group of three counted from the right. For
        // example, "1234567" gets dots before the digits at index 1 and 4, giving "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char('.');
        text += QLatin1Char(digits[i]);
    }
    return text;
}

QString bytesText(qint64 bytes)
{
    return groupedDigits(bytes) + (bytes == 1 ? QStringLiteral(" Byte") : QStringLiteral(" Bytes"));
}

// For people: under a kilobyte the bytes, above one decimal of the next unit up.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return bytesText(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // The limit 1023.95 moves a value that would be printed as "1024,0" up one unit, and the unit
    // stops at EB. For example, 1048575 bytes is 1023.999 KB, which becomes 0.99999 MB and is
    // written "1,0 MB".
    while (value >= 1023.95 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    // Rounded as the locale rounds: printf's exact decimal of the double.
    char fixed[32];
    std::snprintf(fixed, sizeof fixed, "%.1f", value);
    // The printf text is split at its point: the whole part is regrouped with dots and one decimal
    // digit follows a comma. For example, 1536 bytes gives "1.5" and then "1,5 KB".
    const char *point = std::strchr(fixed, '.');
    const qint64 whole =
        QByteArray(fixed, point ? point - fixed : qsizetype(std::strlen(fixed))).toLongLong();
    return groupedDigits(whole) + QLatin1Char(',') + QLatin1Char(point ? point[1] : '0') +
           QLatin1Char(' ') + QLatin1String(units[unit]);
}

// "dd.MM.yyyy HH:mm" without the locale's format parser.
QByteArray minuteText(const QDateTime &time)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // The date and clock are read from the QDateTime as it stands, without converting its time
    // zone. Day, month, hour and minute are zero-padded to two digits and the year to four.
    time.date().getDate(&year, &month, &day);
    const QTime clock = time.time();
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", day, month,
                                     year, clock.hour(), clock.minute());
    return QByteArray(text, length);
}

QString countText(qint64 count, const QString &one, const QString &many)
{
    return groupedDigits(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// A name the file system holds as bytes that are not UTF-8, with those bytes shown.
QString rawNameText(QByteArrayView raw)
{
    QString text;
    for (const char c : raw) {
        const auto byte = uchar(c);
        // Printable ASCII except the backslash is kept; every other byte becomes \xHH in capitals.
        // A backslash itself becomes "\x5C", so the text cannot be misread as an escape.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

class HtmlCatalogue : public CatalogueWriter
{
public:
    HtmlCatalogue(const CatalogueOptions &options, CatalogueOutput &out)
        : m_columns(options.columns), m_out(out)
    {
    }

    void begin(const CatalogueStart &start) override
    {
        QByteArray &h = m_chunk;
        // begin writes the whole page head and header, up to the opening main element. The start
        // path goes, escaped, into both the title and the heading.
        h = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"color-scheme\" content=\"light dark\">\n<title>Katalog: ";
        appendEscaped(h, start.path);
        h += "</title>\n<style>";
        h += htmlCatalogueStyle(m_columns);
        h += "</style>\n<script>";
        h += htmlCatalogueScript();
        h += "</script>\n</head>\n<body>\n<header>\n<h1>Katalog: <span class=\"start\">";
        appendEscaped(h, start.path);
        h += "</span></h1>\n<p class=\"meta\">Stand: ";
        appendEscaped(h, german().toString(start.made, QStringLiteral("dd.MM.yyyy, HH:mm:ss")));
        h += " Uhr</p>\n<p class=\"search\"><input type=\"search\" id=\"q\" placeholder=\"Suchen\" "
             "aria-label=\"Dateien und Ordner nach Namen suchen\" autocomplete=\"off\"> "
             "<output id=\"hits\" for=\"q\" aria-live=\"polite\"></output></p>\n</header>\n"
             "<main id=\"tree\">\n";
        flush();
    }

    void enterFolder(const CatalogueFolder &folder) override
    {
        // A folder's files come before its subfolders, so the parent's table has to end before the
        // nested details element starts.
        closeTable();
        QByteArray &h = m_chunk;
        // Only the first folder entered, the start folder, is marked root and shown open. The
        // summary shows the folder's name, and its full path goes into the hover title.
        h += m_openFolders == 0 ? "<details class=\"root\" open><summary><span class=\"n\" title=\""
                                : "<details><summary><span class=\"n\" title=\"";
        appendEscaped(h, folder.path);
        h += "\">";
        appendEscaped(h, folder.name);
        h += "</span></summary>\n";
        ++m_openFolders;
        flush();
    }

    void file(const CatalogueFile &file) override
    {
        QByteArray &h = m_chunk;
        if (!m_tableOpen) {
            h += "<table>\n";
            m_tableOpen = true;
        }
        if (file.nameIsUtf8) {
            h += "<tr><td>";
        } else {
            // A name whose bytes are not UTF-8 gets the class x, which the style shows in italics,
            // and its raw bytes are put in the hover title.
            h += "<tr><td class=\"x\" title=\"Name nicht in UTF-8: ";
            appendEscaped(h, rawNameText(file.rawName));
            h += "\">";
        }
        appendEscaped(h, file.name);
        h += "</td>";
        if (m_columns & ColumnSize) {
            // An unknown size, reported as -1, shows as "?". A known size shows the rounded unit,
            // with the exact byte count on hover.
            if (file.size < 0) {
                h += "<td title=\"Größe unbekannt\">?</td>";
            } else {
                h += "<td title=\"";
                appendEscaped(h, bytesText(file.size));
                h += "\">";
                appendEscaped(h, sizeText(file.size));
                h += "</td>";
            }
        }
        if (m_columns & ColumnDate) {
            h += "<td>";
            if (file.modified.isValid())
                h += minuteText(file.modified);
            h += "</td>";
        }
        // No line break between rows: one text node less a file for the browser to build.
        h += "</tr>";
        flush();
    }

    void leaveFolder(const CatalogueTotals &own, const CatalogueTotals &all) override
    {
        closeTable();
        QByteArray &h = m_chunk;
        h += "<p class=\"tot\">";
        // "leer" is written only when the folder has neither files of its own nor subfolders. The
        // folder's own part passes 0 folders, so it names only files and bytes; for example, "3
        // Dateien, … · mit Unterordnern: 2 Ordner, …".
        if (own.files == 0 && all.folders == 0)
            h += "leer";
        if (own.files > 0)
            appendTotals(h, {0, own.files, own.bytes});
        if (own.files > 0 && all.folders > 0)
            h += " · ";
        if (all.folders > 0) {
            h += "mit Unterordnern: ";
            appendTotals(h, all);
        }
        h += "</p>\n</details>\n";
        // The count is never taken below zero, even if more folders are left than were entered.
        if (m_openFolders > 0)
            --m_openFolders;
        flush();
    }

    void end(const CatalogueTotals &total, Stop stop) override
    {
        closeTable();
        QByteArray &h = m_chunk;
        // After a stop the walk does not leave the folders it was in.
        for (; m_openFolders > 0; --m_openFolders)
            h += "</details>\n";
        h += "</main>\n<footer>\n";
        if (stop != Stop::None) {
            h += "<p id=\"stopped\" class=\"stop\" role=\"alert\">Unvollständig: ";
            // Any stop other than one by the user is reported as stopped by program control.
            h += stop == Stop::ByUser ? "Benutzer" : "Programmkontrolle";
            h += " hat Vorgang abgebrochen.</p>\n";
        }
        // The page's script looks up the elements with ids total and stopped and moves them into
        // the header.
        h += "<p id=\"total\">Gesamt: ";
        appendTotals(h, total);
        h += "</p>\n</footer>\n</body>\n</html>\n";
        flush();
    }

private:
    void closeTable()
    {
        if (m_tableOpen)
            m_chunk += "</table>\n";
        m_tableOpen = false;
    }

    // Folders (when there are any), files, and the bytes with their exact count on hover.
    static void appendTotals(QByteArray &h, const CatalogueTotals &t)
    {
        // The folder count appears only when it is above zero.
        if (t.folders > 0) {
            appendEscaped(h,
                          countText(t.folders, QStringLiteral("Ordner"), QStringLiteral("Ordner")));
            h += ", ";
        }
        appendEscaped(h, countText(t.files, QStringLiteral("Datei"), QStringLiteral("Dateien")));
        h += ", <span title=\"";
        appendEscaped(h, bytesText(t.bytes));
        h += "\">";
        appendEscaped(h, sizeText(t.bytes));
        h += "</span>";
    }

    void flush()
    {
        // The output is written once per callback, even when a callback added nothing to the
        // chunk.
        m_out.write(m_chunk);
        m_chunk.clear();
    }

    quint32 m_columns;
    CatalogueOutput &m_out;
    QByteArray m_chunk;
    int m_openFolders = 0;
    bool m_tableOpen = false;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeHtmlCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out)
{
    return std::make_unique<HtmlCatalogue>(options, out);
}

} // namespace talvex
