#pragma once

#include "listing/Catalogue.h"

#include <QStringEncoder>

#include <vector>

namespace talvex {

// What the formats' writers share: a buffer in front of the catalogue's
// output, so a file costs a few copies and no call of the output each, and
// the pieces every format writes the same way.
class CatalogueBuffer
{
public:
    explicit CatalogueBuffer(CatalogueOutput &out);
    ~CatalogueBuffer() { flush(); }
    CatalogueBuffer(const CatalogueBuffer &) = delete;
    CatalogueBuffer &operator=(const CatalogueBuffer &) = delete;

    void add(char c)
    {
        room(1);
        m_buffer[m_used++] = c;
    }
    void add(QByteArrayView bytes);
    void addUtf8(QStringView text);
    void addNumber(qint64 number);
    // "2026-12-16T10:38:39+01:00": the time as the clock showed it, with the offset to UTC.
    void addDateTime(const QDateTime &time);
    void flush();

private:
    void room(size_t needed)
    {
        if (m_used + needed > m_buffer.size())
            makeRoom(needed);
    }
    void makeRoom(size_t needed);

    CatalogueOutput &m_out;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// Whether `bytes` are valid UTF-8: no stray or missing continuation bytes,
// no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// A folder's path below the start as a CSV or JSON reader sees it: "." for the start itself.
QString relativeFolderText(const QByteArray &rawPath);

} // namespace talvex
