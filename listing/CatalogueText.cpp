/*
 * Writes the tree listing as plain text. A folder's heading is written only when its first listed
 * file arrives, so a folder with no listed files leaves no line. Names go either one per line or
 * together on one line that endFolderLine closes. That happens at the next enterFolder, at
 * leaveFolder or at end, whichever comes first. With namesAsBytes, the raw name bytes are written,
 * and NUL ends each line.
 */
#include "listing/Catalogue.h"

#include "listing/CatalogueBuffer.h"
#include "listing/CatalogueTexts.h"
#include "listing/FolderContents.h"
#include "listing/ListingTexts.h"

namespace talvex {

namespace {

// The tree listing's lines, byte for byte: a heading for each folder with a
// listed file, then its names, one a line or all in one line.
class TextCatalogue : public CatalogueWriter
{
public:
    TextCatalogue(const CatalogueOptions &options, CatalogueOutput &out)
        : m_buffer(out), m_label(options.label), m_perLine(options.perLine),
          m_bytes(options.namesAsBytes), m_summary(options.summary),
          m_lineEnd(options.namesAsBytes ? '\0' : '\n')
    {
    }

    void begin(const CatalogueStart &) override {}

    void enterFolder(const CatalogueFolder &folder) override
    {
        // The parent's one-line list is still open when a subfolder is entered, so it is ended
        // before the new path is taken.
        endFolderLine();
        m_path = folder.path;
        m_headed = false;
    }

    void file(const CatalogueFile &file) override
    {
        if (!m_headed) {
            m_headed = true;
            m_buffer.add(m_lineEnd);
            m_buffer.addUtf8(m_label);
            m_buffer.add(' ');
            m_buffer.addUtf8(m_path);
            m_buffer.add("  ##");
            m_buffer.add(m_lineEnd);
            if (!m_perLine) {
                m_buffer.addUtf8(contentsTextStart());
                m_lineOpen = true;
            }
        }
        // " , " comes before every name, the first one included, right after the contents start
        // text.
        if (!m_perLine)
            m_buffer.add(" , ");
        if (m_bytes)
            m_buffer.add(file.rawName);
        else
            m_buffer.addUtf8(file.name);
        if (m_perLine)
            m_buffer.add(m_lineEnd);
    }

    void leaveFolder(const CatalogueTotals &, const CatalogueTotals &) override { endFolderLine(); }

    void end(const CatalogueTotals &total, Stop stop) override
    {
        endFolderLine();
        if (m_summary) {
            m_buffer.add(m_lineEnd);
            m_buffer.addUtf8(catalogueSummaryText(total));
            m_buffer.add(m_lineEnd);
        }
        for (const QString &line : treeClosingLines(stop)) {
            m_buffer.addUtf8(line);
            m_buffer.add(m_lineEnd);
        }
        m_buffer.flush();
    }

private:
    void endFolderLine()
    {
        // m_lineOpen is only set in one-line mode, so in per-line mode this adds nothing.
        if (!m_lineOpen)
            return;
        m_lineOpen = false;
        m_buffer.add(m_lineEnd);
    }

    CatalogueBuffer m_buffer;
    const QString m_label;
    const bool m_perLine;
    const bool m_bytes;
    const bool m_summary;
    const char m_lineEnd;
    QString m_path;
    bool m_headed = false;
    bool m_lineOpen = false;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeTextCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out)
{
    return std::make_unique<TextCatalogue>(options, out);
}

} // namespace talvex
