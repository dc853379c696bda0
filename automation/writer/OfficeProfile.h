#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

namespace talvex::automation::writer {

// Records in the profile of a connected office that it has started as its
// present version. Until a profile holds that, LibreOffice runs its graphics
// self-test at every start, before it takes connections: seconds of work on
// its main thread. LibreOffice 7.4 records the version itself only when it
// shows a document window, which an office started headless, or whose
// document stays hidden, never does. A profile that holds the present version or a later
// one is left alone; a failure is logged and changes nothing else.
void recordOfficeVersion(const css::uno::Reference<css::uno::XComponentContext> &remote);

} // namespace talvex::automation::writer
