#include "platform/NameText.h"

#include <QFile>
#include <QStringDecoder>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace talvex {

// The text window itself starts a new line only at a line feed or carriage
// return (fed every code point, it breaks at no other; tst_textwindow keeps
// that in view). Where the text goes on, lines break at more: the word
// processor and other clipboard receivers at the line and paragraph
// separators, Qt's text documents also at U+FDD0 and U+FDD1, which they keep
// as frame marks. A name stays one line in all of them. displayValidUtf8()
// tells the same characters apart by the range each UTF-8 sequence length
// holds: a character added here goes there too.
static bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfdd0 ||
           u == 0xfdd1;
}

QString withoutControlCharacters(QString text)
{
    // Scan first: almost no name holds one, and writing would copy the text.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char('?');
    }
    return text;
}

namespace {

// Valid UTF-8 decoded and shown in one pass, as the folder reading needs it
// for every entry; nothing when a sequence is not valid (overlong, a
// surrogate, past U+10FFFF, cut off), which the decoder then handles.
std::optional<QString> shownValidUtf8(QByteArrayView raw, bool *replaced)
{
    QString text(raw.size(), Qt::Uninitialized); // never more code units than bytes
    const qsizetype units =
        displayValidUtf8(raw, reinterpret_cast<char16_t *>(text.data()), replaced);
    if (units < 0)
        return std::nullopt;
    text.truncate(units);
    return text;
}

// How many plain printable ASCII bytes eight bytes begin with, read as a
// little-endian word: the first byte at 0x80 or above, below 0x20 or DEL
// sets the high bit of its own byte, and a borrow only ever marks bytes
// after it.
int plainBytesOfEight(const unsigned char *b)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const quint64 w = qFromLittleEndian<quint64>(b);
    const quint64 below20 = (w - 0x20 * ones) & ~w & highs;
    const quint64 del = w ^ (0x7f * ones);
    const quint64 isDel = (del - ones) & ~del & highs;
    const quint64 notPlain = (w & highs) | below20 | isDel;
    return notPlain == 0 ? 8 : int(qCountTrailingZeroBits(notPlain) / 8);
}

// The one walk over a name's UTF-8 for both of its uses: decoding it for
// display, and only telling whether its bytes are shown as they are (kCheck:
// nothing written, -1 when a character is not).
template <bool kCheck> qsizetype walkValidUtf8(QByteArrayView raw, char16_t *shown, bool *replaced)
{
    const auto *b = reinterpret_cast<const unsigned char *>(raw.data());
    const qsizetype n = raw.size();
    char16_t *out = shown;
    bool anyReplaced = false;
    // isControl() told apart by the range each length of sequence can hold.
    const auto put = [&](char16_t unit, bool breaks) {
        anyReplaced |= breaks;
        if constexpr (!kCheck)
            *out++ = breaks ? u'?' : unit;
    };
    const auto continuation = [&](qsizetype i) { return i < n && (b[i] & 0xc0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        if constexpr (kCheck) {
            if (anyReplaced)
                return -1;
        }
        // Most of a name is plain ASCII even where it holds umlauts: widened
        // eight bytes at a time (byte by byte, the decoding was a fifth of a
        // warm walk). Never more units than bytes, so all eight units fit
        // even where fewer count.
        if (n - i >= 8) {
            const int plain = plainBytesOfEight(b + i);
            if constexpr (!kCheck) {
                for (int k = 0; k < 8; ++k)
                    out[k] = b[i + k];
                out += plain;
            }
            i += plain;
            if (plain == 8)
                continue;
        }
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            put(lead, lead < 0x20 || lead == 0x7f);
            ++i;
        } else if (lead >= 0xc2 && lead < 0xe0 && continuation(i + 1)) {
            const char16_t c = char16_t((lead & 0x1f) << 6 | (b[i + 1] & 0x3f));
            put(c, c <= 0x9f);
            i += 2;
        } else if (lead >= 0xe0 && lead < 0xf0 && continuation(i + 1) && continuation(i + 2)) {
            const char16_t c =
                char16_t((lead & 0x0f) << 12 | (b[i + 1] & 0x3f) << 6 | (b[i + 2] & 0x3f));
            if (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))
                return -1;
            put(c, (c & 0xfffe) == 0x2028 || (c & 0xfffe) == 0xfdd0);
            i += 3;
        } else if (lead >= 0xf0 && lead < 0xf5 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            const char32_t c = char32_t(lead & 0x07) << 18 | char32_t(b[i + 1] & 0x3f) << 12 |
                               char32_t(b[i + 2] & 0x3f) << 6 | char32_t(b[i + 3] & 0x3f);
            if (c < 0x10000 || c > 0x10ffff)
                return -1;
            if constexpr (!kCheck) {
                *out++ = QChar::highSurrogate(c); // no line breaks outside the BMP
                *out++ = QChar::lowSurrogate(c);
            }
            i += 4;
        } else {
            return -1;
        }
    }
    if (replaced)
        *replaced = anyReplaced;
    if constexpr (kCheck)
        return anyReplaced ? -1 : 0;
    return out - shown;
}

#ifdef __SSE2__
// Sixteen bytes at a time for names of plain ASCII and two-byte characters,
// which is nearly every name in a Latin script: the walk a byte at a time
// was a quarter of a warm tree walk's instructions (measured). Nothing when
// the name is shorter than a block or holds anything else; the walk then decides.
std::optional<bool> shownAsStoredByBlocks(QByteArrayView raw)
{
    const qsizetype n = raw.size();
    if (n < 16)
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(raw.data());
    const auto bytesBelow = [](__m128i v, char limit) {
        return unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(limit))));
    };
    unsigned lead = 0;
    for (qsizetype i = 0; i < n; i += 16) {
        // The last block ends with the name, over bytes already judged: read
        // straight from the name, never past it (a copy into a padded block
        // stalled every load on the copy's stores, measured).
        const qsizetype at = std::min(i, n - 16);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
        // Compared as signed bytes: 0x80-0xff are below every ASCII byte.
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        const unsigned control =
            (bytesBelow(v, 0x20) & ~high) |
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f))));
        if (control)
            return false;
        const unsigned continuation = bytesBelow(v, char(0xc0)) & high;
        lead = high & ~continuation;
        // C0 and C1 (never UTF-8) and the leads of longer sequences.
        if ((bytesBelow(v, char(0xc2)) | ~bytesBelow(v, char(0xe0))) & lead)
            return std::nullopt;
        // Only leads of two-byte sequences are left: the byte before the
        // block tells whether its first byte must continue one.
        const unsigned leadBefore = at > 0 && b[at - 1] >= 0xc0 ? 1u : 0u;
        const unsigned wanted = ((lead << 1) | leadBefore) & 0xffffu;
        if (wanted != continuation)
            return std::nullopt; // a sequence cut off or a stray continuation byte
        // C2 80 to C2 9F: the C1 controls, shown as "?".
        const unsigned c2Before = at > 0 && b[at - 1] == 0xc2 ? 1u : 0u;
        const unsigned c2 =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(0xc2)))));
        if ((((c2 << 1) | c2Before) & 0xffffu) & bytesBelow(v, char(0xa0)) & continuation)
            return false;
    }
    if (lead & 0x8000u)
        return std::nullopt; // the name ends in a lead byte
    return true;
}
#endif

} // namespace

qsizetype displayValidUtf8(QByteArrayView raw, char16_t *shown, bool *replaced)
{
    return walkValidUtf8<false>(raw, shown, replaced);
}

bool shownAsStored(QByteArrayView raw)
{
#ifdef __SSE2__
    if (const std::optional<bool> shown = shownAsStoredByBlocks(raw))
        return *shown;
#endif
    return walkValidUtf8<true>(raw, nullptr, nullptr) >= 0;
}

qsizetype plainPrefixLength(QByteArrayView raw)
{
    const auto *b = reinterpret_cast<const unsigned char *>(raw.data());
    const qsizetype n = raw.size();
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        const int plain = plainBytesOfEight(b + i);
        if (plain < 8)
            return i + plain;
    }
    while (i < n && b[i] >= 0x20 && b[i] < 0x7f)
        ++i;
    return i;
}

QString displayName(const QByteArray &rawName)
{
    return displayName(rawName, nullptr);
}

QString displayName(QByteArrayView rawName, bool *replaced)
{
    if (std::optional<QString> shown = shownValidUtf8(rawName, replaced))
        return *std::move(shown);
    const QString decoded = decodedName(rawName);
    QString shown = withoutControlCharacters(decoded);
    if (replaced)
        *replaced = shown.constData() != decoded.constData();
    return shown;
}

QString decodedName(QByteArrayView rawName)
{
    // Qt's plain UTF-8 decoding drops leading bytes EF BB BF as a byte order
    // mark. In a name they are the character U+FEFF: without it a file
    // "\uFEFFa" would show as "a" and match the mask "a", and a file of
    // only that character would show as an empty line.
    if (!rawName.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(rawName);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(rawName);
}

QByteArray nativeName(const QString &text)
{
    return QFile::encodeName(text);
}

QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace talvex
