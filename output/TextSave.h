#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace talvex {

class TextWindow;

// The text that a save or a print takes: the selection when there is one,
// else the whole text.
QString textToHandOn(const TextWindow *memo);

enum class LineEnds { Linux, Windows };

// The text in UTF-8 as it goes into the file. With Windows line ends every
// line feed becomes CR LF, except the line feed of a one-line contents line's
// LF CR, which is part of the text and stays as it stands.
QByteArray textFileBytes(const QString &text, LineEnds ends);

// The German message for a file that was not written, naming it and the reason.
QString saveFailureText(const QString &fileName, const QString &reason, bool oldFileKept = true);

// Writes the whole file or nothing, keeping what the file is (its links,
// owner, group and mode); see replaceFile. On failure the German message
// that names the file and the reason; the old file is left as it was.
std::optional<QString> writeWholeFile(const QString &fileName, const QByteArray &bytes);

struct SaveChoice
{
    QString fileName;
    LineEnds ends = LineEnds::Linux;
};

// The save dialog, in the folder last saved to in this run; nothing when cancelled.
std::optional<SaveChoice> askSaveFile(QWidget *parent);

// "Als Textdatei speichern …": asks where, writes, and tells of a failure.
// `ask` stands in for the dialog in tests.
void saveTextWindow(TextWindow *memo,
                    const std::function<std::optional<SaveChoice>(QWidget *)> &ask = askSaveFile);

} // namespace talvex
