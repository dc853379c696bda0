#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <utility>

namespace talvex {

// The lines of one tree run, in order. Held in small blocks rather than one
// array: an array of a million lines is copied whenever it grows, 31-67 ms in
// one step at 350 000 and 700 000 lines (measured), and a click on the stop
// label waits that long for its turn.
class TreeLineList
{
public:
    void append(QString line) { m_lines.push_back(std::move(line)); }
    qsizetype size() const { return qsizetype(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    void clear() { m_lines.clear(); }
    auto begin() const { return m_lines.cbegin(); }
    auto end() const { return m_lines.cend(); }
    QStringList toList() const { return QStringList(begin(), end()); }

private:
    std::deque<QString> m_lines;
};

} // namespace talvex
