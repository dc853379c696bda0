#include "output/WordExport.h"

namespace talvex {

void closeTimeWordStep()
{
    // No session can be opened yet, so there is nothing to bring back.
}

} // namespace talvex
