#pragma once

class QPlainTextEdit;

namespace talvex {

// The selection's length in characters, each line break counted as two
// (carriage return and line feed).
int selectionLength(const QPlainTextEdit *memo);

// At least two selected characters pass. Otherwise the user is told that
// nothing is selected: OK (button, Enter, Escape) ends the command, closing the
// notice by its close box lets it go on with what is selected.
bool selectionCheckPasses(const QPlainTextEdit *memo);

} // namespace talvex
