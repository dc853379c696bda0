// Properties of the helpers that turn names and paths into text-window lines.
//
// Input: up to 16 byte strings separated by NUL (a name on disk holds no
// NUL). Each is used as raw name or path bytes, decoded as UTF-8 text, and
// read as UTF-16 code units, so that lone surrogates, which no decoding
// yields, reach the text helpers too.

#include "FuzzCheck.h"

#include "listing/DroppedFiles.h"
#include "listing/FolderList.h"
#include "listing/FolderTree.h"
#include "listing/PickedFiles.h"
#include "platform/NameText.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace {

using talvex::fuzz::escaped;

constexpr size_t maxInputBytes = 4096;
constexpr int maxParts = 16;

// Exactly the code units at which the text window or a receiver of its text
// (the word processor, Qt's text documents) starts a new line.
bool breaksLine(char16_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfdd0 ||
           u == 0xfdd1;
}

bool holdsLineBreak(const QString &text)
{
    for (const QChar c : text) {
        if (breaksLine(c.unicode()))
            return true;
    }
    return false;
}

// The code points of strict UTF-8 (shortest forms only, no surrogates,
// nothing past U+10FFFF); nothing when the bytes are not that.
std::optional<std::vector<char32_t>> strictUtf8(const QByteArray &bytes)
{
    std::vector<char32_t> out;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = b[i];
        int length = 0;
        char32_t c = 0;
        char32_t lowest = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xc0 && lead < 0xe0) {
            length = 2;
            c = lead & 0x1f;
            lowest = 0x80;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            length = 3;
            c = lead & 0x0f;
            lowest = 0x800;
        } else if (lead >= 0xf0 && lead < 0xf8) {
            length = 4;
            c = lead & 0x07;
            lowest = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > n)
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            if ((b[i + k] & 0xc0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (b[i + k] & 0x3f);
        }
        if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return std::nullopt;
        out.push_back(c);
        i += length;
    }
    return out;
}

// Pairs of bytes as little-endian code units; an odd last byte alone.
QString codeUnits(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        text += QChar(char16_t(low | (high << 8)));
    }
    return text;
}

// What a picked path must show: the text after its last "/", every line-breaking code unit as "?".
QString pickedName(const QString &path)
{
    QString name;
    for (const QChar c : path) {
        if (c == QLatin1Char('/'))
            name.clear();
        else
            name += breaksLine(c.unicode()) ? QChar(u'?') : c;
    }
    return name;
}

void checkDisplayName(const QByteArray &raw)
{
    const QString shown = talvex::displayName(raw);
    const auto detail = [&] {
        return QByteArray("bytes \"" + escaped(raw) + "\" shown \"" + escaped(shown) + '"');
    };
    FUZZ_CHECK_DETAIL(!holdsLineBreak(shown), detail());
    // However broken its bytes, a name never shows as nothing.
    FUZZ_CHECK_DETAIL(shown.isEmpty() == raw.isEmpty(), detail());
    // An invalid sequence never turns into a separator that is not there.
    FUZZ_CHECK_DETAIL(raw.contains('/') || !shown.contains(QLatin1Char('/')), detail());
    // Decoded and cleaned in one pass as in two: decoding first, then "?".
    const QString decoded = talvex::decodedName(raw);
    const QString twoSteps = talvex::withoutControlCharacters(decoded);
    bool oneStepReplaced = false;
    FUZZ_CHECK_DETAIL(talvex::displayName(raw, &oneStepReplaced) == twoSteps && shown == twoSteps,
                      detail());
    FUZZ_CHECK_DETAIL(oneStepReplaced == (twoSteps != decoded), detail());
    // Told without decoding: whether the shown name is the bytes themselves.
    FUZZ_CHECK_DETAIL(talvex::shownAsStored(raw) == (talvex::nativeName(shown) == raw), detail());

    const auto codePoints = strictUtf8(raw);
    if (!codePoints)
        return;
    std::vector<char32_t> expected = *codePoints;
    bool replaced = false;
    for (char32_t &c : expected) {
        if (c < 0x10000 && breaksLine(char16_t(c))) {
            c = U'?';
            replaced = true;
        }
    }
    const QList<uint> got = shown.toUcs4();
    FUZZ_CHECK_DETAIL(std::equal(got.begin(), got.end(), expected.begin(), expected.end()),
                      detail());
    if (!replaced)
        FUZZ_CHECK_DETAIL(talvex::nativeName(shown) == raw, detail());
}

void checkText(const QString &text)
{
    const auto detail = [&] { return QByteArray("text \"" + escaped(text) + '"'); };

    const QString clean = talvex::withoutControlCharacters(text);
    FUZZ_CHECK_DETAIL(clean.size() == text.size(), detail());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t before = text[i].unicode();
        const char16_t after = clean[i].unicode();
        FUZZ_CHECK_DETAIL(after == (breaksLine(before) ? u'?' : before), detail());
    }

    const QString name = talvex::namePart(text);
    FUZZ_CHECK_DETAIL(!name.contains(QLatin1Char('/')), detail());
    FUZZ_CHECK_DETAIL(text.endsWith(name), detail());
    const qsizetype cut = text.size() - name.size();
    FUZZ_CHECK_DETAIL(
        cut == 0 ? !text.contains(QLatin1Char('/')) : text[cut - 1] == QLatin1Char('/'), detail());

    // Only a final "/" after a name goes; the root "/" and a "/" after another stay.
    const QString heading = talvex::treeHeadingPath(text);
    const bool dropsSlash = text.endsWith(QLatin1Char('/')) && text != QLatin1String("/") &&
                            !text.endsWith(QLatin1String("//"));
    FUZZ_CHECK_DETAIL(heading == (dropsSlash ? text.chopped(1) : text),
                      detail() + " heading \"" + escaped(heading) + '"');
}

void checkChildPath(const QByteArray &folder, const QByteArray &name)
{
    if (name.contains('/'))
        return; // not a name
    const QByteArray path = talvex::childPath(folder, name);
    const auto detail = [&] {
        return QByteArray("folder \"" + escaped(folder) + "\" name \"" + escaped(name) +
                          "\" path \"" + escaped(path) + '"');
    };
    FUZZ_CHECK_DETAIL(path.startsWith(folder) && path.endsWith(name), detail());
    if (folder.endsWith('/'))
        FUZZ_CHECK_DETAIL(path.size() == folder.size() + name.size(), detail());
    else
        FUZZ_CHECK_DETAIL(
            path.size() == folder.size() + 1 + name.size() && path[folder.size()] == '/', detail());
    // The name shown at the end of the path is the name shown alone.
    FUZZ_CHECK_DETAIL(talvex::displayName(path).endsWith(talvex::displayName(name)), detail());
}

void checkDroppedItem(const QByteArray &path)
{
    const QString asName = talvex::droppedItemLine(path, true);
    const QString asPath = talvex::droppedItemLine(path, false);
    const auto detail = [&] {
        return QByteArray("path \"" + escaped(path) + "\" as name \"" + escaped(asName) +
                          "\" as path \"" + escaped(asPath) + '"');
    };
    FUZZ_CHECK_DETAIL(!holdsLineBreak(asName) && !holdsLineBreak(asPath), detail());
    const qsizetype slash = path.lastIndexOf('/');
    FUZZ_CHECK_DETAIL(asName == talvex::displayName(path.mid(slash + 1)), detail());
    FUZZ_CHECK_DETAIL(asPath == talvex::displayName(path), detail());
    // The name line is the path line's end, after the folder's part.
    FUZZ_CHECK_DETAIL(asPath == talvex::displayName(path.left(slash + 1)) + asName, detail());
}

void checkPickedFiles(const QStringList &paths)
{
    const auto detail = [&] {
        QByteArray text = "paths";
        for (const QString &path : paths)
            text += " \"" + escaped(path) + '"';
        return text;
    };

    const QStringList perLine = talvex::pickedFileLines(paths, true);
    FUZZ_CHECK_DETAIL(perLine.size() == paths.size() + 1 && perLine[0].isEmpty(), detail());
    for (qsizetype i = 0; i < paths.size(); ++i)
        FUZZ_CHECK_DETAIL(perLine[i + 1] == pickedName(paths[i]),
                          detail() + " line \"" + escaped(perLine[i + 1]) + '"');

    const QStringList oneLine = talvex::pickedFileLines(paths, false);
    QString joined;
    for (const QString &path : paths)
        joined += pickedName(path) + QLatin1String(" ; ");
    FUZZ_CHECK_DETAIL(oneLine.size() == 2 && oneLine[0].isEmpty() && oneLine[1] == joined,
                      detail() + " line \"" + escaped(oneLine.value(1)) + '"');

    for (const QString &line : perLine + oneLine)
        FUZZ_CHECK_DETAIL(!holdsLineBreak(line) && !line.contains(QLatin1Char('/')), detail());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const talvex::fuzz::CurrentInput input(data, size);
    if (size > maxInputBytes)
        return -1; // not kept in the corpus
    const QByteArrayList parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    if (parts.size() > maxParts)
        return -1;

    QStringList texts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray &raw = parts[i];
        checkDisplayName(raw);
        checkDroppedItem(raw);
        checkChildPath(raw, parts[(i + 1) % parts.size()]);
        texts << QString::fromUtf8(raw) << codeUnits(raw);
    }
    for (const QString &text : texts)
        checkText(text);
    checkPickedFiles(texts);
    checkPickedFiles({});
    return 0;
}
