#include "platform/NameText.h"

#include <QFile>

#include <algorithm>

namespace talvex {

// Besides the control characters, the text window starts a new line at the
// line and paragraph separators and at U+FDD0 and U+FDD1, which its document
// keeps as frame marks. Found by feeding every code point to the text window:
// no other one breaks a line there.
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
    return withoutControlCharacters(QFile::decodeName(rawName));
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
