// The folder search's name mask against a plain reference matcher.
//
// Input: the mask's bytes, a NUL, the name's bytes (no NUL: the whole input
// is the mask, the name is empty). Both are decoded as the folder read
// decodes names, invalid bytes included.

#include "FuzzCheck.h"

#include "platform/NameMask.h"
#include "platform/NameText.h"

#include <cstring>
#include <vector>

namespace {

using talvex::fuzz::escaped;

// The reference is a full table over mask and name; these bounds keep one
// input well under a millisecond.
constexpr size_t maxMaskBytes = 256;
constexpr size_t maxNameBytes = 1024;

using Text = std::vector<char32_t>;

// The code points of a text, a lone surrogate as itself. Qt's conversions
// to and from UCS-4 are left out, since they treat a leading U+FEFF as a
// byte order mark.
Text codePoints(const QString &text)
{
    Text out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            out.push_back(QChar::surrogateToUcs4(c, text[++i]));
        else
            out.push_back(c.unicode());
    }
    return out;
}

// Folds each character on its own, so the reference relies on nothing but
// Qt's folding of single characters.
Text folded(const QString &text)
{
    Text out;
    for (const char32_t c : codePoints(text)) {
        const QChar units[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        const QString one =
            QChar::requiresSurrogates(c) ? QString(units, 2) : QString(QChar(char16_t(c)));
        for (const char32_t f : codePoints(one.toCaseFolded()))
            out.push_back(f);
    }
    return out;
}

// matches[i][j]: mask from i on matches text from j on.
bool wildcardMatch(const Text &mask, const Text &text)
{
    const size_t m = mask.size();
    const size_t n = text.size();
    std::vector<std::vector<bool>> matches(m + 1, std::vector<bool>(n + 1, false));
    matches[m][n] = true;
    for (size_t i = m; i-- > 0;) {
        for (size_t j = n + 1; j-- > 0;) {
            if (mask[i] == U'*')
                matches[i][j] = matches[i + 1][j] || (j < n && matches[i][j + 1]);
            else
                matches[i][j] =
                    j < n && (mask[i] == U'?' || mask[i] == text[j]) && matches[i + 1][j + 1];
        }
    }
    return matches[0][0];
}

// A trailing ".*" may also match nothing at all, so "name.*" takes "name".
bool referenceMatches(const QString &mask, const QString &name)
{
    const Text m = folded(mask);
    const Text t = folded(name);
    if (wildcardMatch(m, t))
        return true;
    const bool dotStar = m.size() >= 2 && m[m.size() - 2] == U'.' && m.back() == U'*';
    return dotStar && wildcardMatch(Text(m.begin(), m.end() - 2), t);
}

QByteArray describe(const QString &mask, const QString &name, bool got)
{
    return "mask \"" + escaped(mask) + "\" name \"" + escaped(name) + "\": NameMask says " +
           (got ? "match" : "no match");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const talvex::fuzz::CurrentInput input(data, size);
    const auto *chars = reinterpret_cast<const char *>(data);
    const auto *nul = size ? static_cast<const char *>(std::memchr(chars, 0, size)) : nullptr;
    const size_t maskSize = nul ? size_t(nul - chars) : size;
    const size_t nameSize = nul ? size - maskSize - 1 : 0;
    if (maskSize > maxMaskBytes || nameSize > maxNameBytes)
        return -1; // not kept in the corpus
    const QString mask = talvex::decodedName(QByteArray(chars, qsizetype(maskSize)));
    const QString name =
        talvex::decodedName(QByteArray(nul ? nul + 1 : chars, qsizetype(nameSize)));

    const talvex::NameMask nameMask(mask);
    const bool got = nameMask.matches(name);
    FUZZ_CHECK_DETAIL(got == referenceMatches(mask, name), describe(mask, name, got));
    FUZZ_CHECK_DETAIL(!nameMask.matchesAll() || got, describe(mask, name, got));
    return 0;
}
