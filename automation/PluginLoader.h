#pragma once

#include <QString>

namespace talvex::automation {

class Backend;

// True when a plugin provides the backend of the program id (lower case).
bool hasPlugin(const QString &programId);

// The backend of the plugin for the program id (lower case), loaded once when
// first needed; it lives until the process ends. Throws Error when no plugin
// file of this contract can be loaded.
Backend *pluginBackend(const QString &programId);

// The backends loaded so far.
QList<Backend *> loadedPluginBackends();

// The backend of a plugin file, or nullptr with the reason (English, for the
// log). A plugin built for another version of the backend contract is not
// used at all: its objects would not fit what the session expects of them.
Backend *loadBackendPlugin(const QString &file, QString *reason);

} // namespace talvex::automation
