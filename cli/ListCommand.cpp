#include "cli/ListCommand.h"

#include "cli/LineWriter.h"
#include "cli/ListHost.h"
#include "listing/FolderContents.h"
#include "listing/FolderList.h"
#include "listing/FolderNames.h"
#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "listing/NameBytes.h"
#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "platform/NameText.h"
#include "platform/Volumes.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace talvex {

namespace {

void printError(const QString &message)
{
    std::fputs(("talvex-list: " + message + "\n").toUtf8().constData(), stderr);
}

// The fixed folder list of one run: nothing rebuilds it while the run is under way.
class ContentsToOutput : public ContentsWindow
{
public:
    ContentsToOutput(const std::vector<FolderListEntry> &entries, const ListOptions &options,
                     LineWriter &out)
        : m_entries(entries), m_options(options), m_out(out)
    {
    }
    int entryCount() const override { return int(m_entries.size()); }
    QString entryText(int index) const override { return m_entries[size_t(index)].text; }
    QByteArray entryRawName(int index) const override
    {
        return namePart(m_entries[size_t(index)].path);
    }
    QString filter() const override { return m_options.filter; }
    QString folderLabel() const override { return m_options.label; }
    bool perLine() const override { return m_options.perLine; }
    bool namesAsBytes() const override { return m_options.nulEnds; }
    void addLines(const QStringList &lines) override { m_out.lines(lines); }

private:
    const std::vector<FolderListEntry> &m_entries;
    const ListOptions &m_options;
    LineWriter &m_out;
};

class TreeFormFromOptions : public TreeLineForm
{
public:
    explicit TreeFormFromOptions(const ListOptions &options) : m_options(options) {}
    bool perLine() const override { return m_options.perLine; }
    QString headingLabel() const override { return m_options.label; }
    bool namesAsBytes() const override { return m_options.nulEnds; }

private:
    const ListOptions &m_options;
};

// The folder is made current, as opening it in the folder list does: the
// contents listing's patterns are relative to it. Its path is then the
// system's own, as the window shows it.
bool openFolder(const ListOptions &options, QByteArray &opened)
{
    QString reason;
    if (!options.folder.isEmpty() && !setCurrentFolder(options.folder, &reason)) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden: %2")
                       .arg(displayName(options.folder), reason));
        return false;
    }
    opened = currentFolder();
    const QString shown = options.folder.isEmpty() ? QStringLiteral("(aktueller Ordner)")
                                                   : displayName(options.folder);
    if (opened.isEmpty()) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht gelesen werden: %2")
                       .arg(shown, systemReason(errno)));
        return false;
    }
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht gelesen werden: %2")
                       .arg(displayName(opened), systemReason(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

bool listContents(const ListOptions &options, const std::vector<FolderListEntry> &entries,
                  LineWriter &out, ListHost &host)
{
    out.lines(contentsHeaderLines());
    ContentsToOutput window(entries, options, out);
    return runFolderContents(host, window);
}

bool listTree(const ListOptions &options, const QByteArray &folder, LineWriter &out, ListHost &host)
{
    TreeLineList treeLines;
    host.drainAtYields(&treeLines);
    listFolderTree(host, TreeFormFromOptions(options), treeLines, folder, options.filter, true);
    host.drainAtYields(nullptr);
    out.lines(treeLines);
    host.endProgress();
    const Stop stop = host.stopState();
    out.lines(treeClosingLines(stop));
    return stop != Stop::None;
}

// An option that takes a value: "--name VALUE" or "--name=VALUE".
bool takeValue(const QList<QByteArray> &arguments, qsizetype &i, const QByteArray &name,
               QString &value, QString &error)
{
    const QByteArray &argument = arguments[i];
    if (argument.startsWith(name + '=')) {
        value = QString::fromLocal8Bit(argument.mid(name.size() + 1));
        return true;
    }
    if (i + 1 >= arguments.size()) {
        error =
            QStringLiteral("Die Option „%1“ braucht einen Wert.").arg(QString::fromLatin1(name));
        return false;
    }
    value = QString::fromLocal8Bit(arguments[++i]);
    return true;
}

} // namespace

ParsedArguments parseListArguments(const QList<QByteArray> &arguments)
{
    ParsedArguments parsed;
    // Asked for help, one gets it, whatever else the call holds.
    for (const QByteArray &argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "--version") {
            parsed.action = argument == "--help" ? ParsedArguments::Action::Help
                                                 : ParsedArguments::Action::Version;
            return parsed;
        }
    }
    bool commandSeen = false;
    bool folderSeen = false;
    bool optionsEnded = false;
    QList<QByteArray> walkOptionsUsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        const bool isOption = !optionsEnded && argument.startsWith("--");
        if (isOption) {
            const qsizetype equals = argument.indexOf('=');
            const QByteArray name = equals < 0 ? argument : argument.left(equals);
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "--null") {
                parsed.options.nulEnds = true;
            } else if (argument == "--one-line") {
                parsed.options.perLine = false;
                walkOptionsUsed.append(argument);
            } else if (name == "--filter" || name == "--label") {
                QString &value = name == "--filter" ? parsed.options.filter : parsed.options.label;
                if (!takeValue(arguments, i, name, value, parsed.error))
                    return parsed;
                walkOptionsUsed.append(name);
            } else {
                parsed.error = QStringLiteral("Unbekannte Option „%1“.").arg(displayName(argument));
                return parsed;
            }
        } else if (!commandSeen) {
            commandSeen = true;
            if (argument == "names") {
                parsed.options.listing = Listing::Names;
            } else if (argument == "contents") {
                parsed.options.listing = Listing::Contents;
            } else if (argument == "tree") {
                parsed.options.listing = Listing::Tree;
            } else {
                parsed.error =
                    QStringLiteral("Unbekannter Befehl „%1“ (names, contents oder tree).")
                        .arg(displayName(argument));
                return parsed;
            }
        } else if (!folderSeen) {
            folderSeen = true;
            parsed.options.folder = argument;
            if (argument.isEmpty()) {
                parsed.error = QStringLiteral("Der Ordnername ist leer.");
                return parsed;
            }
        } else {
            parsed.error = QStringLiteral("Nur ein Ordner kann angegeben werden (zu viel: „%1“).")
                               .arg(displayName(argument));
            return parsed;
        }
    }
    if (!commandSeen) {
        parsed.error = QStringLiteral("Kein Befehl angegeben (names, contents oder tree).");
        return parsed;
    }
    if (parsed.options.listing == Listing::Names && !walkOptionsUsed.isEmpty()) {
        parsed.error = QStringLiteral("Der Befehl „names“ kennt die Option „%1“ nicht.")
                           .arg(QString::fromLatin1(walkOptionsUsed.first()));
        return parsed;
    }
    if (parsed.options.filter.isEmpty()) {
        parsed.error = QStringLiteral("Der Filter ist leer; „*“ nimmt alle Namen.");
        return parsed;
    }
    // A mask with a folder in it would list another folder's files under
    // this folder's heading.
    if (parsed.options.filter.contains(QLatin1Char('/'))) {
        parsed.error = QStringLiteral("Der Filter ist eine Namensmaske ohne „/“; den Ordner "
                                      "nennt das Argument ORDNER.");
        return parsed;
    }
    // A line break in the label would split every heading in two lines.
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    if (parsed.options.label.contains(lineBreak)) {
        parsed.error = QStringLiteral("Der Bezeichner darf keinen Zeilenumbruch enthalten.");
        return parsed;
    }
    parsed.action = ParsedArguments::Action::List;
    return parsed;
}

QString listHelpText()
{
    return QStringLiteral(
        "Aufruf: talvex-list names    [ORDNER]\n"
        "        talvex-list contents [ORDNER] [--filter MASKE] [--one-line] [--label TEXT]\n"
        "        talvex-list tree     [ORDNER] [--filter MASKE] [--one-line] [--label TEXT]\n"
        "\n"
        "Schreibt die Zeilen, die Talvex für denselben Ordner im Textfenster zeigt,\n"
        "auf die Standardausgabe.\n"
        "\n"
        "  names      die Namen der Ordnerliste: die Ordner des Pfades und die Unterordner\n"
        "  contents   Inhalt jedes Ordners der Ordnerliste, Unterordner mit # gekennzeichnet\n"
        "  tree       der ganze Ordnerbaum mit den passenden Dateien jedes Ordners\n"
        "\n"
        "  ORDNER            Standard: der aktuelle Ordner\n"
        "  --filter MASKE    Dateifilter mit * und ?, Groß-/Kleinschreibung egal, ohne /\n"
        "                    (Standard: *)\n"
        "  --one-line        alle Namen eines Ordners in einer Zeile (Standard: einer pro Zeile)\n"
        "  --label TEXT      Bezeichner vor jedem Ordner (Standard: „Ordnername=   “)\n"
        "  --null            jede Zeile mit NUL statt Zeilenvorschub beenden; die Namen\n"
        "                    mit ihren Bytes, wie sie auf der Platte stehen\n"
        "  --help            diese Hilfe zeigen\n"
        "  --version         die Version zeigen\n"
        "\n"
        "Strg+C bricht ab wie das Feld „Stoppen“: die Zeilen bis dahin und die Abbruchzeile\n"
        "werden noch geschrieben.\n"
        "\n"
        "Jeder Ordner wird höchstens einmal gelistet; die Dateisysteme des Kernels (/proc,\n"
        "/sys ...) werden nicht betreten. Was übergangen wird, steht auf der\n"
        "Standardfehlerausgabe.\n"
        "\n"
        "Rückgabewerte: 0 fertig, 1 ein Ordner nicht lesbar oder Ausgabe nicht schreibbar,\n"
        "2 falscher Aufruf, 130 mit Strg+C abgebrochen.\n");
}

QString listVersionText()
{
    return QStringLiteral("talvex-list (Talvex) " TALVEX_VERSION "\n");
}

int writeListText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (const int error = writeFully(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()))) {
        printError(QStringLiteral("Die Ausgabe kann nicht geschrieben werden: %1")
                       .arg(systemReason(error)));
        return ExitFailed;
    }
    return ExitDone;
}

int runListing(const ListOptions &options, LineWriter &out, ListHost &host)
{
    QByteArray folder;
    if (!openFolder(options, folder))
        return ExitFailed;
    // Only names and contents read the folder list; a tree starts from the
    // folder alone.
    const auto entries = [&folder] { return folderListEntries(folder, volumeRootOf(folder)); };
    bool stopped = false;
    switch (options.listing) {
    case Listing::Names: {
        QStringList texts;
        for (const FolderListEntry &entry : entries())
            texts.append(options.nulEnds ? nameAsBytes(entry.path) : entry.text);
        out.lines(folderNameLines(texts));
        break;
    }
    case Listing::Contents:
        stopped = listContents(options, entries(), out, host);
        break;
    case Listing::Tree:
        stopped = listTree(options, folder, out, host);
        break;
    }
    out.flush();
    if (out.error() != 0) {
        printError(QStringLiteral("Die Ausgabe kann nicht geschrieben werden: %1")
                       .arg(systemReason(out.error())));
        return ExitFailed;
    }
    if (stopped)
        return ExitStopped;
    return host.somethingUnread() ? ExitFailed : ExitDone;
}

} // namespace talvex
