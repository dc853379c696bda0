// A backend plugin for the loader's version check. Built three times: for
// this build's contract, for an older one, and from before plugins said
// which contract they were built for.

#include "automation/Backend.h"

#include <cstdlib>

namespace {

class FakeBackend : public talvex::automation::Backend
{
public:
    talvex::automation::ObjectRef createApplication(const QString &,
                                                    talvex::automation::BackendHost &) override
    {
#ifdef TALVEX_FAKE_PLUGIN_VERSION
        if (TALVEX_FAKE_PLUGIN_VERSION == talvex::automation::BackendInterfaceVersion)
            throw talvex::automation::Error(QStringLiteral("Die Testerweiterung antwortet."));
#endif
        // What a backend of another layout might do: anything at all.
        std::abort();
    }
};

} // namespace

#ifdef TALVEX_FAKE_PLUGIN_VERSION
extern "C" Q_DECL_EXPORT int talvex_automation_interface_version()
{
    return TALVEX_FAKE_PLUGIN_VERSION;
}
#endif

extern "C" Q_DECL_EXPORT talvex::automation::Backend *talvex_automation_backend()
{
    static FakeBackend backend;
    return &backend;
}
