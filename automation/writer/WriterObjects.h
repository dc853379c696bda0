#pragma once

#include "automation/Automation.h"
#include "automation/Backend.h"

#include <memory>

namespace talvex::automation::writer {

class OfficeConnection;

// The application object for "word.application" on a Writer of the office
// behind the connection. Every object reached from it works on the document
// added last.
ObjectRef createWriterApplication(std::shared_ptr<OfficeConnection> office, BackendHost &host);

} // namespace talvex::automation::writer
