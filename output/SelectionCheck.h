#pragma once

namespace talvex {

class TextWindow;

// At least two selected characters pass. Otherwise the user is told that
// nothing is selected: OK (button, Enter, Escape) ends the command, closing the
// notice by its close box lets it go on with what is selected.
bool selectionCheckPasses(const TextWindow *memo);

} // namespace talvex
