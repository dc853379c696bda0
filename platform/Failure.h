#pragma once

#include <QString>

#include <cstring>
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

// The system's own text for an errno, in the user's language where the
// system has one ("No space left on device", "Keine Berechtigung").
inline QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace talvex
