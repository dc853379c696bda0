#pragma once

#include <QByteArray>
#include <QString>

namespace talvex {

// The process's current folder, against which relative search patterns resolve.
QByteArray currentFolder();

// Makes a folder the current one; on failure returns the system's reason.
bool setCurrentFolder(const QByteArray &folder, QString *reason);

} // namespace talvex
