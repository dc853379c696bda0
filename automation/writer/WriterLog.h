#pragma once

#include <QLoggingCategory>

namespace talvex::automation::writer {

// What the backend hands to the log: the office's own English detail, and
// office processes that would not end.
Q_DECLARE_LOGGING_CATEGORY(writerLog)

} // namespace talvex::automation::writer
