#pragma once

class QPlainTextEdit;

namespace talvex {

// Puts the text window's selection on the clipboard as plain text, line
// breaks as "\n". Without a selection the clipboard keeps what it holds.
void copySelection(const QPlainTextEdit *memo);

} // namespace talvex
