#include "listing/Catalogue.h"

#include "listing/CatalogueBuffer.h"
#include "listing/CatalogueTexts.h"

namespace talvex {

namespace {

// One row per file, by RFC 4180 but for the separator: ";" always. A
// spreadsheet set to German splits a file it opens by double click on ";",
// and LibreOffice Calc offers ";" among its separators by default, while a
// "," would split many a name; sizes and ISO dates hold neither. The byte
// order mark makes both read the file as UTF-8 instead of the locale's
// eight-bit code page.
class CsvCatalogue : public CatalogueWriter
{
public:
    CsvCatalogue(const CatalogueOptions &options, CatalogueOutput &out)
        : m_buffer(out), m_size(options.columns & ColumnSize), m_date(options.columns & ColumnDate),
          m_summary(options.summary)
    {
    }

    void begin(const CatalogueStart &) override
    {
        m_buffer.add("\xEF\xBB\xBFOrdner;Name");
        if (m_size)
            m_buffer.add(";Größe (Bytes)");
        if (m_date)
            m_buffer.add(";Geändert");
        m_buffer.add("\r\n");
    }

    void enterFolder(const CatalogueFolder &folder) override
    {
        m_folderField = field(relativeFolderText(folder.rawPath));
    }

    void file(const CatalogueFile &file) override
    {
        m_buffer.add(m_folderField);
        m_buffer.add(';');
        addField(file.name);
        if (m_size) {
            m_buffer.add(';');
            if (file.size >= 0)
                m_buffer.addNumber(file.size);
        }
        if (m_date) {
            m_buffer.add(';');
            if (file.modified.isValid())
                m_buffer.addDateTime(file.modified);
        }
        m_buffer.add("\r\n");
    }

    void leaveFolder(const CatalogueTotals &, const CatalogueTotals &) override {}

    void end(const CatalogueTotals &total, Stop stop) override
    {
        if (m_summary) {
            m_buffer.add("Summe;");
            addField(catalogueSummaryText(total));
            m_buffer.add("\r\n");
        }
        if (stop != Stop::None) {
            addField(catalogueStopText(stop));
            m_buffer.add("\r\n");
        }
        m_buffer.flush();
    }

private:
    static bool needsQuotes(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == ';' || u == ',' || u == '"' || u == '\r' || u == '\n')
                return true;
        }
        return false;
    }

    static QByteArray field(const QString &text)
    {
        if (!needsQuotes(text))
            return text.toUtf8();
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return '"' + quoted.toUtf8() + '"';
    }

    void addField(const QString &text)
    {
        if (needsQuotes(text))
            m_buffer.add(field(text));
        else
            m_buffer.addUtf8(text);
    }

    CatalogueBuffer m_buffer;
    const bool m_size;
    const bool m_date;
    const bool m_summary;
    QByteArray m_folderField;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeCsvCatalogue(const CatalogueOptions &options,
                                                  CatalogueOutput &out)
{
    return std::make_unique<CsvCatalogue>(options, out);
}

} // namespace talvex
