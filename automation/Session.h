#pragma once

#include "automation/Automation.h"

#include <QStringList>

// The layer's public face. Its parts: SessionThread (the one thread of every
// backend object), SessionCall (the caller's wait and the bounds),
// SessionObject (the caller's side of an object), SessionHost (what backends
// are offered) and PluginLoader (the backend plugins).
namespace talvex::automation {

class Backend;

// Creates the application object for a program id, e.g. "word.application".
// Its members, and those of every object reached through it, run on the one
// session thread; the calling thread waits for each, still serving paint,
// timers and clipboard requests but no user input, and gets Error when the
// call fails or does not end in time; a call whose backend tells its progress
// (BackendHost::progressing) has that time from its last progress on. A creation that fails or runs
// out of time ends whatever its backend was still starting. Throws Error.
ObjectRef createObject(const QString &programId);

// Where the plugin of a program id is looked for, in this order: beside an
// installed program, then in the build tree. Empty for an unknown program id.
QStringList pluginSearchPaths(const QString &programId, const QString &programDir);

// Tests load the plugin of a program id from a file of their own; an empty
// path restores the search.
void setPluginFileForTesting(const QString &programId, const QString &file);

// Tests put a backend in place of the plugin for a program id; nullptr
// restores the plugin. The backend is not owned.
void setBackendForTesting(const QString &programId, Backend *backend);

// Shorter bounds for creation and for every other call, in milliseconds.
void setDeadlinesForTesting(int createMs, int callMs);

// Ends the session thread after every object has been released; run at
// process end. Applications still starting are ended first, without the
// session thread's help. Bounded: a session stuck in a call is left behind.
void shutdownSession();

} // namespace talvex::automation
