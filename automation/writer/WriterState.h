#pragma once

#include "automation/Backend.h"

#include <memory>

namespace talvex::automation::writer {

class OfficeConnection;
class WriterDocument;

using DocumentRef = std::shared_ptr<WriterDocument>;

// What every object reached from one application object shares: its office,
// the session's host and the document added last.
struct ApplicationState
{
    std::shared_ptr<OfficeConnection> office;
    BackendHost &host;
    DocumentRef active;
};

} // namespace talvex::automation::writer
