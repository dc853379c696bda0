#pragma once

#include "automation/writer/MemberAccess.h"
#include "automation/writer/WriterState.h"

namespace talvex::automation::writer {

// Does what the member does in Writer, for an object of the application
// behind the state; the document is the one the object works on (none for
// the application and its documents). The object a member leads to is
// not made here.
Value performAction(const MemberAccess &access, ApplicationState &state,
                    const DocumentRef &document);

} // namespace talvex::automation::writer
