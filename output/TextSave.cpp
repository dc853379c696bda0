/*
 * Saves the text window's selection, or its whole text, as a file. askSaveFile gets the name and
 * the line-end style, textFileBytes encodes the text, and writeWholeFile hands the bytes to
 * replaceFile and turns a failure into a German message. saveTextWindow runs these steps in that
 * order. Only after a successful write does it remember the file's folder in lastSaveFolder, which
 * the next askSaveFile opens.
 */
#include "output/TextSave.h"

#include "platform/FileReplace.h"
#include "platform/NameText.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace talvex {

namespace {

const QString kLinuxFilter = QStringLiteral("Textdatei (*.txt)");
const QString kWindowsFilter = QStringLiteral("Textdatei für Windows (*.txt)");
const QString kAllFilter = QStringLiteral("Alle Dateien (*)");

// Kept for this run only, as nothing else of the program is kept.
QString lastSaveFolder;

} // namespace

// oldFileKept chooses the last paragraph: either the existing file is unchanged, or it could not
// be restored and is damaged.
QString saveFailureText(const QString &fileName, const QString &reason, bool oldFileKept)
{
    return QStringLiteral("Die Datei\r\n%1\r\nkonnte nicht gespeichert werden.\r\n\r\n%2\r\n\r\n%3")
        .arg(QDir::toNativeSeparators(fileName), reason,
             oldFileKept ? QStringLiteral("Eine vorhandene Datei dieses Namens ist unverändert.")
                         : QStringLiteral("Die vorhandene Datei dieses Namens konnte nicht "
                                          "wiederhergestellt werden; ihr Inhalt ist beschädigt."));
}

QString textToHandOn(const TextWindow *memo)
{
    return memo->hasSelectedText() ? memo->selectedText() : memo->text();
}

QByteArray textFileBytes(const QString &text, LineEnds ends)
{
    const QByteArray utf8 = text.toUtf8();
    if (ends == LineEnds::Linux)
        return utf8;
    QByteArray bytes;
    // One extra byte per line feed is the most the loop below can add.
    bytes.reserve(utf8.size() + utf8.count('\n'));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // A CR goes before each LF that is not itself followed by a CR. So "a\nb\n" becomes
        // "a\r\nb\r\n", while the LF CR in "a\n\rb" is left exactly as it is.
        if (c == '\n' && (i + 1 >= utf8.size() || utf8[i + 1] != '\r'))
            bytes.append('\r');
        bytes.append(c);
    }
    return bytes;
}

std::optional<QString> writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    if (const auto failure = replaceFile(nativeName(fileName), bytes))
        return saveFailureText(fileName, failure->reason, failure->oldFileKept);
    return std::nullopt;
}

std::optional<SaveChoice> askSaveFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Als Textdatei speichern"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kLinuxFilter, kWindowsFilter, kAllFilter});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Opens in the home folder until a save in this run has succeeded.
    dialog.setDirectory(lastSaveFolder.isEmpty() ? QDir::homePath() : lastSaveFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveChoice choice;
    choice.fileName = dialog.selectedFiles().constFirst();
    // Decided by the filter's text: the plain text filter and the all-files filter both give LF
    // line ends.
    choice.ends =
        dialog.selectedNameFilter() == kWindowsFilter ? LineEnds::Windows : LineEnds::Linux;
    return choice;
}

void saveTextWindow(TextWindow *memo,
                    const std::function<std::optional<SaveChoice>(QWidget *)> &ask)
{
    const std::optional<SaveChoice> choice = ask(memo->window());
    if (!choice)
        return;
    const QString text = textToHandOn(memo);
    if (const auto failure = writeWholeFile(choice->fileName, textFileBytes(text, choice->ends))) {
        messageDlg(*failure, DialogKind::Error, DialogButtons::Ok);
        return;
    }
    // A failed write returns above, so the next dialog does not move to a folder where nothing was
    // saved.
    lastSaveFolder = QFileInfo(choice->fileName).absolutePath();
}

} // namespace talvex
