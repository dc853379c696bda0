#pragma once

#include <QString>

#include <stdexcept>

namespace talvex {

// An error whose text is meant for the user. Thrown out of a handler, it ends
// that handler and is shown by the application's error report.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace talvex
