// A backend plugin for the loader's contract check. Built twice: for this
// build's contract, and for an older one.

#include "automation/Backend.h"

#include <QObject>

#include <cstdlib>

namespace {

#ifdef TALVEX_FAKE_PLUGIN_THIS_CONTRACT
#define TALVEX_FAKE_PLUGIN_IID TALVEX_BACKEND_PLUGIN_IID
#else
#define TALVEX_FAKE_PLUGIN_IID "org.talvex.automation.BackendPlugin/1"
#endif

class FakeBackend : public talvex::automation::Backend
{
public:
    talvex::automation::ObjectRef createApplication(const QString &,
                                                    talvex::automation::BackendHost &) override
    {
#ifdef TALVEX_FAKE_PLUGIN_THIS_CONTRACT
        throw talvex::automation::Error(QStringLiteral("Die Testerweiterung antwortet."));
#else
        // What a backend of another layout might do: anything at all.
        std::abort();
#endif
    }
};

class FakePlugin : public QObject, public talvex::automation::BackendPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TALVEX_FAKE_PLUGIN_IID)
    Q_INTERFACES(talvex::automation::BackendPlugin)

public:
    talvex::automation::Backend *backend() override
    {
        static FakeBackend backend;
        return &backend;
    }
};

} // namespace

#include "FakePlugin.moc"
