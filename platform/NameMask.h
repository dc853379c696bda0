#pragma once

#include <QList>
#include <QString>

namespace talvex {

// A name mask as the folder search matches it: "*" any run, "?" one
// character, letter case ignored, and a trailing ".*" also matches a name
// without a dot ("*.*" matches every name). Folded once, so each name costs
// one fold and one match.
class NameMask
{
public:
    explicit NameMask(const QString &mask);
    bool matchesAll() const { return m_matchesAll; }
    bool matches(const QString &name) const;

private:
    QList<uint> m_glob;
    QList<uint> m_withoutDotStar;
    bool m_hasDotStar = false;
    bool m_matchesAll = false;
};

} // namespace talvex
