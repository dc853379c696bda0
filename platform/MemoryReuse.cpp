#include "platform/MemoryReuse.h"

#include <malloc.h>

namespace talvex {

void keepFreedMemoryForReuse()
{
    // The text window's buffers grow by a sixth at a time, each growth a new
    // block that glibc maps fresh and unmaps on free, so every page of a big
    // text was faulted in again and again; in this machine's VM a fault is
    // dear. Blocks up to 32 MiB from the heap, whose freed top is kept up to
    // 128 MiB: adding a million lines took 0.44-0.60 s instead of 0.73-0.99 s.
    // Blocks above 32 MiB stay mapped, so a folder's names still grow by
    // remapping, and a window emptied gives most of its text back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

} // namespace talvex
