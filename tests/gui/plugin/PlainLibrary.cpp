// A backend as a plain library with a C entry, as backends were before they
// were Qt plugins: the loader must refuse it without running any of it.

#include "automation/Backend.h"

#include <cstdlib>

namespace {

class PlainBackend : public talvex::automation::Backend
{
public:
    talvex::automation::ObjectRef createApplication(const QString &,
                                                    talvex::automation::BackendHost &) override
    {
        std::abort();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT talvex::automation::Backend *talvex_automation_backend();
extern "C" Q_DECL_EXPORT talvex::automation::Backend *talvex_automation_backend()
{
    static PlainBackend backend;
    return &backend;
}
