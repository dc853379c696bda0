#pragma once

namespace talvex {

// Lets the C library keep big freed blocks for the next ones instead of
// giving them back to the kernel at once. Call before anything is allocated
// in earnest.
void keepFreedMemoryForReuse();

// Where the kernel gives huge pages only to memory that asks for them, runs
// the program again at once (same process, same arguments) with the C
// library's allocator asking for them; the programs it starts later see the
// environment as it was. Call first thing, before the program has changed
// anything of its own: on return the program simply goes on, whether the
// new start happened or not.
void startAgainWithHugePages(char **argv);

} // namespace talvex
