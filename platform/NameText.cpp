#include "platform/NameText.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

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

QString displayName(const QByteArray &rawName)
{
    return withoutControlCharacters(decodedName(rawName));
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
