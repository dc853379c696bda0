#pragma once

namespace talvex {

// Run by the close sequence while the program has a word-processor session of
// its own: brings a hidden document window back for the user.
void closeTimeWordStep();

} // namespace talvex
