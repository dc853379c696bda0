/*
 * Finds, loads and caches one backend plugin per program id. pluginBackend returns a cached
 * backend first; otherwise it tries either a file set by setPluginFileForTesting or the install
 * and build paths from pluginSearchPaths, skipping files that do not exist, and caches the first
 * one that loads for the rest of the process. loadBackendPlugin compares the contract id in the
 * file's metadata before any plugin code is instantiated. When no candidate loads, the English
 * reasons go to the log and a German Error is thrown.
 */
#include "automation/PluginLoader.h"

#include "automation/Backend.h"
#include "automation/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

namespace talvex::automation {

namespace {

// What the layer tells whoever looks into a fault; QT_LOGGING_RULES switches it.
Q_LOGGING_CATEGORY(automationLog, "talvex.automation")

// The backend of each program id is a plugin of its own.
struct Plugin
{
    const char *programId;
    const char *fileName;
};
constexpr Plugin kPlugins[] = {
    {"word.application", "talvex-writer.so"},
};

const Plugin *pluginFor(const QString &programId)
{
    for (const Plugin &plugin : kPlugins) {
        // An exact, case-sensitive comparison against the lower-case ids of the table, so callers
        // must pass the id already in lower case; pluginSearchPaths lowers it itself.
        if (programId == QLatin1String(plugin.programId))
            return &plugin;
    }
    return nullptr;
}

QHash<QString, QString> &testPluginFiles()
{
    // Keyed by the lower-cased program id, as setPluginFileForTesting stores it.
    static QHash<QString, QString> files;
    return files;
}

// Loaded once each, when first needed; they live until the process ends.
QHash<QString, Backend *> &loadedBackends()
{
    // Entries are only ever added; nothing is removed or released here.
    static QHash<QString, Backend *> backends;
    return backends;
}

} // namespace

Backend *loadBackendPlugin(const QString &file, QString *reason)
{
    // The loader is local, but a QPluginLoader going out of scope does not unload its plugin, so
    // the returned backend stays usable.
    QPluginLoader loader(file);
    // Read from the file without loading it: a plugin of another contract
    // runs no code of its own here.
    const QString iid = loader.metaData().value(QLatin1String("IID")).toString();
    // An empty id means the metadata could not be read at all, and the reason then carries the
    // loader's own error text instead of the mismatch message.
    if (iid != QLatin1String(TALVEX_BACKEND_PLUGIN_IID)) {
        *reason = iid.isEmpty() ? file + QStringLiteral(": ") + loader.errorString()
                                : QStringLiteral("%1: built for %2, not %3")
                                      .arg(file, iid, QLatin1String(TALVEX_BACKEND_PLUGIN_IID));
        return nullptr;
    }
    // instance() loads the library and creates its root object; the cast fails when that root does
    // not implement BackendPlugin.
    auto *plugin = qobject_cast<BackendPlugin *>(loader.instance());
    if (!plugin) {
        *reason = file + QStringLiteral(": ") + loader.errorString();
        return nullptr;
    }
    return plugin->backend();
}

bool hasPlugin(const QString &programId)
{
    return pluginFor(programId) != nullptr;
}

Backend *pluginBackend(const QString &programId)
{
    if (Backend *backend = loadedBackends().value(programId))
        return backend;
    // A test file replaces the search paths entirely; it is the only candidate tried.
    const QString testFile = testPluginFiles().value(programId);
    const QStringList candidates =
        testFile.isEmpty() ? pluginSearchPaths(programId, QCoreApplication::applicationDirPath())
                           : QStringList{testFile};
    QStringList failures;
    for (const QString &candidate : candidates) {
        // A missing file adds no reason, so when no candidate exists nothing is logged but the
        // Error below is still thrown.
        if (!QFile::exists(candidate))
            continue;
        QString reason;
        if (Backend *backend = loadBackendPlugin(candidate, &reason)) {
            loadedBackends().insert(programId, backend);
            return backend;
        }
        failures.append(reason);
    }
    // The loader's reasons are English; they go to the log.
    if (!failures.isEmpty())
        qCWarning(automationLog, "%s", qPrintable(failures.join(QLatin1Char('\n'))));
    // Also thrown for an id with no plugin, since its candidate list is empty.
    throw Error(QStringLiteral("Die Textverarbeitung kann nicht geladen werden."));
}

QList<Backend *> loadedPluginBackends()
{
    // Taken from a hash, so the order of the backends is unspecified.
    return loadedBackends().values();
}

QStringList pluginSearchPaths(const QString &programId, const QString &programDir)
{
    const Plugin *plugin = pluginFor(programId.toLower());
    if (!plugin)
        return {};
    const QString file = QLatin1String(plugin->fileName);
    // The install location relative to the program's folder comes first, then the build folder;
    // both folder names come from build-time macros.
    return {QDir::cleanPath(programDir + QStringLiteral("/" TALVEX_PLUGIN_INSTALL_DIR "/") + file),
            QStringLiteral(TALVEX_PLUGIN_BUILD_DIR "/") + file};
}

void setPluginFileForTesting(const QString &programId, const QString &file)
{
    // An empty file name removes the override, so the normal search paths apply again.
    if (file.isEmpty())
        testPluginFiles().remove(programId.toLower());
    else
        testPluginFiles().insert(programId.toLower(), file);
}

} // namespace talvex::automation
