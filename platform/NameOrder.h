#pragma once

#include "platform/FolderRead.h"

namespace talvex {

// Puts a folder's entries in the folder search's order: each shown name
// upper-cased one UTF-16 unit at a time and compared by units (a shorter name
// first when it is the other's beginning), names that are then equal by their
// bytes. `raw` and `shown` are the read's blocks the items point into; a name
// not decoded yet is decoded into `shown` when its order needs more than its
// plain beginning.
void sortByShownName(FolderItem *begin, FolderItem *end, const char *raw,
                     GrowingBlock<char16_t> &shown);

} // namespace talvex
