#include "listing/Catalogue.h"

#include "listing/CatalogueBuffer.h"
#include "listing/CatalogueTexts.h"

#include "platform/NameText.h"

#include <vector>

namespace talvex {

namespace {

// One document, the folders nested as the walk enters them; each file and
// folder starts a line of its own, so the document can be read by eye and
// searched line by line as well. A name that is not valid UTF-8 carries its
// bytes in "name_bytes" (base64) beside the decoded "name", so no name is lost.
class JsonCatalogue : public CatalogueWriter
{
public:
    JsonCatalogue(const CatalogueOptions &options, CatalogueOutput &out)
        : m_buffer(out), m_size(options.columns & ColumnSize), m_date(options.columns & ColumnDate),
          m_summary(options.summary)
    {
    }

    void begin(const CatalogueStart &start) override
    {
        m_buffer.add("{\"talvex_catalogue\":1,\"start\":");
        addName(start.rawPath, isValidUtf8(start.rawPath));
        m_buffer.add(",\"made\":\"");
        m_buffer.addDateTime(start.made);
        m_buffer.add("\",\"root\":");
    }

    void enterFolder(const CatalogueFolder &folder) override
    {
        if (!m_open.empty()) {
            if (m_open.back())
                m_buffer.add(",\n");
            else
                m_buffer.add("],\"folders\":[\n");
            m_open.back() = true;
        } else {
            m_buffer.add('\n');
        }
        m_open.push_back(false);
        m_buffer.add("{\"name\":");
        addName(folder.rawName, isValidUtf8(folder.rawName));
        m_buffer.add(",\"path\":");
        addString(folder.path);
        m_buffer.add(",\"files\":[");
        m_firstFile = true;
        m_rootWritten = true;
    }

    void file(const CatalogueFile &file) override
    {
        m_buffer.add(m_firstFile ? "\n{\"name\":" : ",\n{\"name\":");
        m_firstFile = false;
        addName(file.rawName, file.nameIsUtf8);
        if (m_size) {
            m_buffer.add(",\"size\":");
            if (file.size >= 0)
                m_buffer.addNumber(file.size);
            else
                m_buffer.add("null");
        }
        if (m_date) {
            m_buffer.add(",\"modified\":");
            if (file.modified.isValid()) {
                m_buffer.add('"');
                m_buffer.addDateTime(file.modified);
                m_buffer.add('"');
            } else {
                m_buffer.add("null");
            }
        }
        m_buffer.add('}');
    }

    void leaveFolder(const CatalogueTotals &, const CatalogueTotals &) override
    {
        m_buffer.add(m_open.back() ? "]}" : "],\"folders\":[]}");
        m_open.pop_back();
    }

    void end(const CatalogueTotals &total, Stop stop) override
    {
        while (!m_open.empty()) // a writer left without its folders' ends
            leaveFolder({}, {});
        if (!m_rootWritten)
            m_buffer.add("null");
        m_buffer.add(stop != Stop::None ? ",\n\"stopped\":true" : ",\n\"stopped\":false");
        if (m_summary) {
            m_buffer.add(",\"summary\":{\"folders\":");
            m_buffer.addNumber(total.folders);
            m_buffer.add(",\"files\":");
            m_buffer.addNumber(total.files);
            m_buffer.add(",\"bytes\":");
            m_buffer.addNumber(total.bytes);
            m_buffer.add('}');
        }
        m_buffer.add("}\n");
        m_buffer.flush();
    }

private:
    // A name's bytes straight into the string when they are UTF-8: JSON
    // needs only the quote, the backslash and the control characters escaped.
    void addName(QByteArrayView raw, bool utf8)
    {
        if (!utf8) {
            addString(decodedName(raw));
            m_buffer.add(",\"name_bytes\":\"");
            m_buffer.add(QByteArray(raw.data(), raw.size()).toBase64());
            m_buffer.add('"');
            return;
        }
        m_buffer.add('"');
        qsizetype plain = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_buffer.add(raw.sliced(plain, i - plain));
            addEscaped(c);
            plain = i + 1;
        }
        m_buffer.add(raw.sliced(plain));
        m_buffer.add('"');
    }

    void addString(const QString &text) { addName(text.toUtf8(), true); }

    void addEscaped(unsigned char c)
    {
        static const char hex[] = "0123456789abcdef";
        switch (c) {
        case '"':
            m_buffer.add("\\\"");
            return;
        case '\\':
            m_buffer.add("\\\\");
            return;
        case '\n':
            m_buffer.add("\\n");
            return;
        case '\t':
            m_buffer.add("\\t");
            return;
        case '\r':
            m_buffer.add("\\r");
            return;
        default:
            m_buffer.add("\\u00");
            m_buffer.add(hex[c >> 4]);
            m_buffer.add(hex[c & 15]);
        }
    }

    CatalogueBuffer m_buffer;
    const bool m_size;
    const bool m_date;
    const bool m_summary;
    std::vector<bool> m_open; // for each folder open: whether a subfolder of it was written
    bool m_firstFile = true;
    bool m_rootWritten = false;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeJsonCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out)
{
    return std::make_unique<JsonCatalogue>(options, out);
}

} // namespace talvex
