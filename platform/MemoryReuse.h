#pragma once

namespace talvex {

// Lets the C library keep big freed blocks for the next ones instead of
// giving them back to the kernel at once. Call before anything is allocated
// in earnest.
void keepFreedMemoryForReuse();

} // namespace talvex
