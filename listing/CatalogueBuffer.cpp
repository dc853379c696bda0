/*
 * Collects a catalogue's bytes in a vector, starting at 16 KiB, and passes them to the output only
 * when a piece no longer fits, on flush, or when the buffer is destroyed. Bytes, UTF-8 text,
 * decimal numbers and ISO 8601 times with their UTC offset are written straight into the vector.
 * Every add first calls room, which falls back to makeRoom; that flushes what is held before
 * growing, so the output always receives the bytes in the order they were added. The file also
 * checks names for valid UTF-8 and gives "." as the start folder's relative text.
 */
#include "listing/CatalogueBuffer.h"

#include "platform/NameText.h"

#include <cstring>

namespace talvex {

namespace {

const size_t kBufferSize = 1 << 14;

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar
// (Howard Hinnant's civil_from_days).
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    // The count is shifted so that years start on 1 March, putting the leap day at a year's end;
    // an era is 400 years, or 146097 days. For example, days 0 gives era 4, dayOfEra 135080,
    // yearOfEra 369, dayOfYear 306, monthIndex 10, day 1, month 1 and year 1970.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

char *twoDigits(char *at, int value)
{
    *at++ = char('0' + value / 10);
    *at++ = char('0' + value % 10);
    return at;
}

} // namespace

CatalogueBuffer::CatalogueBuffer(CatalogueOutput &out) : m_out(out), m_buffer(kBufferSize) {}

void CatalogueBuffer::makeRoom(size_t needed)
{
    // Flushing before growing keeps the bytes in order. The vector grows only when a single piece
    // is larger than the whole buffer, and it never shrinks.
    flush();
    if (needed > m_buffer.size())
        m_buffer.resize(needed);
}

void CatalogueBuffer::add(QByteArrayView bytes)
{
    room(size_t(bytes.size()));
    std::memcpy(m_buffer.data() + m_used, bytes.data(), size_t(bytes.size()));
    m_used += size_t(bytes.size());
}

void CatalogueBuffer::addUtf8(QStringView text)
{
    // requiredSpace gives an upper bound on the UTF-8 bytes for this many UTF-16 units. m_used is
    // then set from the pointer the encoder actually reached.
    room(size_t(m_encoder.requiredSpace(text.size())));
    char *end = m_encoder.appendToBuffer(m_buffer.data() + m_used, text);
    m_used = size_t(end - m_buffer.data());
}

void CatalogueBuffer::addNumber(qint64 number)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    const bool negative = number < 0;
    // Subtracting in unsigned arithmetic gives the magnitude even for the smallest qint64, whose
    // negation does not fit in a qint64. The 24 characters hold its 19 digits plus the sign.
    quint64 rest = negative ? 0 - quint64(number) : quint64(number);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        *--at = '-';
    add(QByteArrayView(at, end - at));
}

// QDateTime::toString() looks the time zone up again for every call; the
// offset the time carries is all a line needs.
void CatalogueBuffer::addDateTime(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    const qint64 local = time.toSecsSinceEpoch() + offset;
    qint64 days = local / 86400;
    qint64 seconds = local % 86400;
    // C++ division truncates toward zero, so a time before 1970 gives a negative remainder, which
    // is moved into the day before. For example, local -1 gives days -1 and seconds 86399, that is
    // 23:59:59 on the previous day.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    qint64 year;
    int month, day;
    civilFromDays(days, year, month, day);
    // Only years that fit four digits are written by hand; any other year uses Qt's own ISO text.
    if (year < 0 || year > 9999) {
        addUtf8(time.toString(Qt::ISODate));
        return;
    }
    char text[32];
    char *at = twoDigits(twoDigits(text, int(year / 100)), int(year % 100));
    *at++ = '-';
    at = twoDigits(at, month);
    *at++ = '-';
    at = twoDigits(at, day);
    *at++ = 'T';
    at = twoDigits(at, int(seconds / 3600));
    *at++ = ':';
    at = twoDigits(at, int(seconds / 60 % 60));
    *at++ = ':';
    at = twoDigits(at, int(seconds % 60));
    // For example, an offset of 3600 seconds gives 60 minutes and is written "+01:00"; an offset
    // of zero is written "+00:00".
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    *at++ = offset < 0 ? '-' : '+';
    at = twoDigits(at, minutes / 60);
    *at++ = ':';
    at = twoDigits(at, minutes % 60);
    add(QByteArrayView(text, at - text));
}

void CatalogueBuffer::flush()
{
    // An empty buffer makes no call to the output.
    if (m_used == 0)
        return;
    m_out.write(QByteArrayView(m_buffer.data(), qsizetype(m_used)));
    m_used = 0;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int follow;
        unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte
        if (lead >= 0xc2 && lead <= 0xdf) {
            follow = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            follow = 2;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            follow = 3;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            return false;
        }
        // The lead byte and all its continuation bytes must fit before end. Only the first
        // continuation byte has the narrowed range; the rest need only the 10xxxxxx pattern. Lead
        // bytes 0x80–0xC1 and above 0xF4 have already been rejected.
        if (end - at <= follow || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i <= follow; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
        }
        at += follow + 1;
    }
    return true;
}

QString relativeFolderText(const QByteArray &rawPath)
{
    // An empty raw path is the start folder itself.
    return rawPath.isEmpty() ? QStringLiteral(".") : displayName(rawPath);
}

} // namespace talvex
