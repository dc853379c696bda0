/*
 * Matches file names against a wildcard mask with letter case ignored. The constructor case-folds
 * the mask into code points once; each name is then folded the same way and run through an
 * iterative backtracking matcher. A mask ending in ".*" also keeps a copy without that suffix,
 * which is tried when the whole mask fails.
 */
#include "platform/NameMask.h"

namespace talvex {

namespace {

// Iterative wildcard match: on a mismatch, let the last "*" take one more
// character. Linear in practice, no recursion on long names.
bool glob(const QList<uint> &mask, const QList<uint> &text)
{
    qsizetype m = 0, t = 0, starM = -1, starT = 0;
    while (t < text.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && mask[m] == text[t]))) {
            ++m;
            ++t;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starT = t;
        } else if (starM >= 0) {
            m = starM + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest; "ab*" matches "ab".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

NameMask::NameMask(const QString &mask)
{
    const QString folded = mask.toCaseFolded();
    m_matchesAll = folded == QLatin1String("*") || folded == QLatin1String("*.*");
    m_glob = folded.toUcs4();
    if (folded.endsWith(QLatin1String(".*"))) {
        // "readme.*" is also tried as "readme", so a file "README" matches.
        m_withoutDotStar = folded.chopped(2).toUcs4();
        m_hasDotStar = true;
    }
}

bool NameMask::matches(const QString &name) const
{
    if (m_matchesAll)
        return true;
    const QList<uint> text = name.toCaseFolded().toUcs4();
    return glob(m_glob, text) || (m_hasDotStar && glob(m_withoutDotStar, text));
}

} // namespace talvex
