#include "platform/NameText.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace talvex {

// The text window itself starts a new line only at a line feed or carriage
// return (fed every code point, it breaks at no other; tst_textwindow keeps
// that in view). Where the text goes on, lines break at more: the word
// processor and other clipboard receivers at the line and paragraph
// separators, Qt's text documents also at U+FDD0 and U+FDD1, which they keep
// as frame marks. A name stays one line in all of them.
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

} // namespace

qsizetype displayValidUtf8(QByteArrayView raw, char16_t *shown, bool *replaced)
{
    const auto *b = reinterpret_cast<const unsigned char *>(raw.data());
    const qsizetype n = raw.size();
    char16_t *out = shown;
    bool anyReplaced = false;
    const auto put = [&](char16_t unit) {
        const bool breaks = isControl(QChar(unit));
        anyReplaced |= breaks;
        *out++ = breaks ? u'?' : unit;
    };
    const auto continuation = [&](qsizetype i) { return i < n && (b[i] & 0xc0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            put(lead);
            ++i;
        } else if (lead >= 0xc2 && lead < 0xe0 && continuation(i + 1)) {
            put(char16_t((lead & 0x1f) << 6 | (b[i + 1] & 0x3f)));
            i += 2;
        } else if (lead >= 0xe0 && lead < 0xf0 && continuation(i + 1) && continuation(i + 2)) {
            const char16_t c =
                char16_t((lead & 0x0f) << 12 | (b[i + 1] & 0x3f) << 6 | (b[i + 2] & 0x3f));
            if (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))
                return -1;
            put(c);
            i += 3;
        } else if (lead >= 0xf0 && lead < 0xf5 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            const char32_t c = char32_t(lead & 0x07) << 18 | char32_t(b[i + 1] & 0x3f) << 12 |
                               char32_t(b[i + 2] & 0x3f) << 6 | char32_t(b[i + 3] & 0x3f);
            if (c < 0x10000 || c > 0x10ffff)
                return -1;
            *out++ = QChar::highSurrogate(c); // no line breaks outside the BMP
            *out++ = QChar::lowSurrogate(c);
            i += 4;
        } else {
            return -1;
        }
    }
    if (replaced)
        *replaced = anyReplaced;
    return out - shown;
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
