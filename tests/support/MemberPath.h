#pragma once

#include <QStringList>

#include <utility>

namespace talvex {

// The members of a path in the word-processor stand-in's journal:
// "ActiveWindow.Panes(2).Close()" as "ActiveWindow", "Panes(2)", "Close()".
// A dot in an argument or a quoted text does not part members.
inline QStringList memberPathParts(const QString &path)
{
    QStringList parts;
    QString part;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : path) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char('.')) {
            parts << std::exchange(part, QString());
            continue;
        }
        part += c;
    }
    return parts << part;
}

} // namespace talvex
