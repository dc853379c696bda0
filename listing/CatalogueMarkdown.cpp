/*
 * Writes the catalogue as Markdown. begin puts a title with the start path and the time it was
 * made, and each enterFolder adds a heading. file then adds a list item, or a table row when size
 * or date columns are on. m_files and m_filesOpen are shared by enterFolder, file and endFiles:
 * they close a folder's block of files and add a placeholder when it listed none. end adds the
 * optional summary and stop line, then flushes the buffer.
 */
#include "listing/Catalogue.h"

#include "listing/CatalogueBuffer.h"
#include "listing/CatalogueTexts.h"

namespace talvex {

namespace {

// A heading for each folder, its path in full so that a folder deep down
// needs no seventh heading level; below it the files as a list, or, with
// columns, as a table whose size column is right-aligned.
class MarkdownCatalogue : public CatalogueWriter
{
public:
    MarkdownCatalogue(const CatalogueOptions &options, CatalogueOutput &out)
        : m_buffer(out), m_size(options.columns & ColumnSize), m_date(options.columns & ColumnDate),
          m_summary(options.summary)
    {
    }

    void begin(const CatalogueStart &start) override
    {
        m_buffer.add("# Katalog ");
        addText(start.path);
        m_buffer.add("\n\nErstellt ");
        m_buffer.addDateTime(start.made);
        m_buffer.add('\n');
    }

    void enterFolder(const CatalogueFolder &folder) override
    {
        // A subfolder is entered before its parent is left, so the parent's block of files ends
        // here. m_filesOpen then keeps leaveFolder from adding a second placeholder.
        endFiles();
        m_buffer.add("\n## ");
        addText(folder.path);
        m_buffer.add("\n\n");
        m_files = 0;
        m_filesOpen = true;
    }

    void file(const CatalogueFile &file) override
    {
        // Without columns, each file is a plain list item. m_files still counts it, so endFiles
        // can tell the folder was not empty.
        if (!m_size && !m_date) {
            m_buffer.add("- ");
            addText(file.name);
            m_buffer.add('\n');
            ++m_files;
            return;
        }
        // The post-increment puts the table head only above a folder's first row. It runs again
        // after each enterFolder resets m_files.
        if (m_files++ == 0) {
            m_buffer.add("| Name |");
            if (m_size)
                m_buffer.add(" Größe (Bytes) |");
            if (m_date)
                m_buffer.add(" Geändert |");
            m_buffer.add("\n| --- |");
            if (m_size)
                m_buffer.add(" ---: |");
            if (m_date)
                m_buffer.add(" --- |");
            m_buffer.add('\n');
        }
        m_buffer.add("| ");
        addText(file.name);
        if (m_size) {
            m_buffer.add(" | ");
            // A negative size or an invalid time leaves its cell empty, but the separator is still
            // written so every row keeps the head's number of cells.
            if (file.size >= 0)
                m_buffer.addNumber(file.size);
        }
        if (m_date) {
            m_buffer.add(" | ");
            if (file.modified.isValid())
                m_buffer.addDateTime(file.modified);
        }
        m_buffer.add(" |\n");
    }

    void leaveFolder(const CatalogueTotals &, const CatalogueTotals &) override { endFiles(); }

    void end(const CatalogueTotals &total, Stop stop) override
    {
        endFiles();
        if (m_summary) {
            m_buffer.add("\n**Summe:** ");
            // The summary is added as it stands: unlike names, its digits and commas need no
            // escaping.
            m_buffer.addUtf8(catalogueSummaryText(total));
            m_buffer.add('\n');
        }
        if (stop != Stop::None) {
            m_buffer.add("\n**");
            // The stop text goes through addText so it cannot turn into markup inside the bold
            // markers.
            addText(catalogueStopText(stop));
            m_buffer.add("**\n");
        }
        m_buffer.flush();
    }

private:
    // Runs at most once per folder block: enterFolder, leaveFolder and end all call it, and the
    // flag makes later calls do nothing.
    void endFiles()
    {
        if (!m_filesOpen)
            return;
        m_filesOpen = false;
        if (m_files == 0)
            m_buffer.add("*keine Dateien*\n");
    }

    // Names are text, never markup: the characters Markdown gives a meaning
    // anywhere in a line are escaped, and those that begin a list, a
    // heading or a quote only at the start.
    void addText(const QString &text)
    {
        QString escaped;
        escaped.reserve(text.size() + 8);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            switch (c.unicode()) {
            case '\\':
            case '`':
            case '*':
            case '_':
            case '[':
            case ']':
            case '<':
            case '>':
            case '|':
            case '~':
            case '&':
                escaped += QLatin1Char('\\');
                break;
            case '#':
            case '+':
            case '-':
            case '=':
                if (i == 0)
                    escaped += QLatin1Char('\\');
                break;
            case '.':
            case ')':
                // A list number is only markup when digits lead up to the mark. For example, "12)
                // x" has all digits before index 2, so it becomes "12\) x", while "a1.txt" stays
                // as it is.
                if (i > 0 && onlyDigitsBefore(text, i))
                    escaped += QLatin1Char('\\');
                break;
            default:
                break;
            }
            escaped += c;
        }
        m_buffer.addUtf8(escaped);
    }

    // An empty prefix (end 0) would give true, which is why the caller also requires i > 0.
    static bool onlyDigitsBefore(const QString &text, qsizetype end)
    {
        for (qsizetype i = 0; i < end; ++i) {
            if (!text.at(i).isDigit())
                return false;
        }
        return true;
    }

    CatalogueBuffer m_buffer;
    const bool m_size;
    const bool m_date;
    const bool m_summary;
    qint64 m_files = 0;
    bool m_filesOpen = false;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeMarkdownCatalogue(const CatalogueOptions &options,
                                                       CatalogueOutput &out)
{
    return std::make_unique<MarkdownCatalogue>(options, out);
}

} // namespace talvex
