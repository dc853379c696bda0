/*
 * Turns the arguments of talvex-list into ParsedArguments: an options table says what each option
 * sets and to which command and format it belongs. ArgumentReader first scans for --help or
 * --version and answers them at once. Then it takes options and operands from left to right and
 * stops at the first argument that does not fit. Last it checks the call as a whole. A fault
 * leaves a German message in error, and the action becomes List only when none was found. The help
 * and version texts are here as well.
 */
#include "cli/ListArguments.h"

#include "listing/CatalogueTexts.h"
#include "platform/NameText.h"

#include <QRegularExpression>

#include <optional>

namespace talvex {

namespace {

// An option: what it is called, whether a value follows, which listings and
// formats know it, what it sets and, when a value does not fit, what would
// (in German). A new option is one entry here and its lines in the help and
// the manual page.
enum OptionScope : unsigned {
    // No bit is set, so none of the whole-call checks limits such an option.
    ForAll = 0,
    WalksOnly = 1,  // contents and tree, not names
    TreeOnly = 2,   // tree alone: the catalogue's options
    TextFormat = 4, // the text format's lines alone
};

struct OptionRule
{
    // Matched byte for byte, dashes included.
    const char *name;
    bool takesValue;
    unsigned scope;
    // Returns false for a value that does not fit, and the message then names `fitting`.
    bool (*apply)(ListOptions &options, const QString &value);
    // Left null only where apply cannot fail.
    const char *fitting = nullptr;
};

// A name mask for --exclude: like the filter, one name, no folder.
bool takeExclude(ListOptions &o, const QString &v)
{
    // Each valid --exclude is appended, so repeated masks add up.
    if (v.isEmpty() || v.contains(QLatin1Char('/')))
        return false;
    o.catalogue.excludes.append(v);
    return true;
}

bool takeDepth(ListOptions &o, const QString &v)
{
    bool ok = false;
    const int depth = v.toInt(&ok);
    // toInt() rejects "", "3x" and "abc"; "0" is accepted and means only the folder itself.
    if (!ok || depth < 0)
        return false;
    o.catalogue.maxDepth = depth;
    return true;
}

bool takeFormat(ListOptions &o, const QString &v)
{
    // An unknown name gives no value, and the option is refused.
    const std::optional<CatalogueFormat> format = catalogueFormatFromName(v);
    if (!format)
        return false;
    o.catalogue.format = *format;
    return true;
}

bool takeColumns(ListOptions &o, const QString &v)
{
    quint32 columns = 0;
    // Empty parts are skipped: "size,,date" sets both bits, and an empty value sets none and still
    // succeeds.
    for (const QString &column : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (column == QLatin1String("size"))
            columns |= ColumnSize;
        else if (column == QLatin1String("date"))
            columns |= ColumnDate;
        else
            return false;
    }
    // Assigned, not combined, so a later --columns replaces an earlier one.
    o.catalogue.columns = columns;
    return true;
}

// The lambdas use the comma operator to set a field and return true in one expression, so those
// options never fail and need no `fitting`.
const OptionRule kOptionRules[] = {
    {"--filter", true, WalksOnly,
     [](ListOptions &o, const QString &v) { return (o.filter = v, true); }},
    {"--label", true, WalksOnly | TextFormat,
     [](ListOptions &o, const QString &v) { return (o.label = v, true); }},
    {"--one-line", false, WalksOnly | TextFormat,
     [](ListOptions &o, const QString &) { return (o.perLine = false, true); }},
    {"--null", false, TextFormat,
     [](ListOptions &o, const QString &) { return (o.nulEnds = true, true); }},
    {"--exclude", true, TreeOnly, takeExclude, "eine Namensmaske ohne „/“"},
    {"--max-depth", true, TreeOnly, takeDepth, "eine ganze Zahl ab 0"},
    {"--one-file-system", false, TreeOnly,
     [](ListOptions &o, const QString &) { return (o.catalogue.oneFileSystem = true, true); }},
    {"--relative", false, TreeOnly,
     [](ListOptions &o, const QString &) { return (o.catalogue.relative = true, true); }},
    {"--format", true, TreeOnly, takeFormat, "text, csv, json, html oder markdown"},
    {"--columns", true, TreeOnly, takeColumns, "size, date oder size,date"},
    {"--summary", false, TreeOnly,
     [](ListOptions &o, const QString &) { return (o.catalogue.summary = true, true); }},
};

const OptionRule *ruleFor(const QByteArray &name)
{
    for (const OptionRule &rule : kOptionRules) {
        // "--filter=x" finds nothing here; takeOption() then looks up the part before '='.
        if (name == rule.name)
            return &rule;
    }
    return nullptr;
}

// Reads the arguments from left to right: options anywhere ("--" ends them),
// then the command, then at most one folder.
class ArgumentReader
{
public:
    explicit ArgumentReader(const QList<QByteArray> &arguments) : m_arguments(arguments) {}

    ParsedArguments read()
    {
        // Asked for help, one gets it, whatever else the call holds.
        for (const QByteArray &argument : m_arguments) {
            // After "--" even "--help" is an operand and is read as a command or folder.
            if (argument == "--")
                break;
            if (argument == "--help" || argument == "--version") {
                // The first of the two found decides, and nothing else in the call is checked.
                m_parsed.action = argument == "--help" ? ParsedArguments::Action::Help
                                                       : ParsedArguments::Action::Version;
                return m_parsed;
            }
        }
        bool optionsEnded = false;
        for (qsizetype i = 0; i < m_arguments.size(); ++i) {
            const QByteArray &argument = m_arguments[i];
            // Only the first "--" ends the options; a second one is an operand.
            if (!optionsEnded && argument == "--") {
                optionsEnded = true;
                continue;
            }
            // A single dash does not start an option, so "-x" is an operand, and after "--" so is
            // "--x".
            const bool isOption = !optionsEnded && argument.startsWith("--");
            // The first failing argument ends reading, and its message stays in error.
            if (!(isOption ? takeOption(i) : takeOperand(argument)))
                return m_parsed;
        }
        // These checks wait for every argument, so the order of options and command does not
        // change their result.
        if (const std::optional<QString> mistake = mistakeInWhole()) {
            m_parsed.error = *mistake;
            return m_parsed;
        }
        m_parsed.action = ParsedArguments::Action::List;
        return m_parsed;
    }

private:
    // Returns false so a caller can fail and stop in one statement.
    bool fail(const QString &error)
    {
        m_parsed.error = error;
        return false;
    }

    // "--name", or for an option with a value "--name VALUE" or "--name=VALUE".
    bool takeOption(qsizetype &i)
    {
        const QByteArray &argument = m_arguments[i];
        const qsizetype equals = argument.indexOf('=');
        const OptionRule *rule = ruleFor(argument);
        // Example: "--max-depth=3" has no exact match, "--max-depth" does and takes a value, so it
        // is used; "--one-line=x" finds a flag, is refused as unknown and is shown whole.
        if (!rule && equals >= 0) {
            rule = ruleFor(argument.left(equals));
            if (rule && !rule->takesValue)
                rule = nullptr;
        }
        if (!rule)
            return fail(QStringLiteral("Unbekannte Option „%1“.").arg(displayName(argument)));
        QString value;
        if (rule->takesValue) {
            if (equals >= 0) {
                // The value is everything after the first '=', and it may contain more '=' or be
                // empty: "--filter=" leads to the empty-filter message.
                value = QString::fromLocal8Bit(argument.mid(equals + 1));
            } else if (i + 1 < m_arguments.size()) {
                // The next argument is taken whatever it looks like: in "--label --one-line" the
                // label is "--one-line", and ++i keeps the loop from reading it again.
                value = QString::fromLocal8Bit(m_arguments[++i]);
            } else {
                // The option was the last argument.
                return fail(QStringLiteral("Die Option „%1“ braucht einen Wert.")
                                .arg(QString::fromLatin1(rule->name)));
            }
        }
        if (!rule->apply(m_parsed.options, value))
            return fail(
                QStringLiteral("Die Option „%1“ nimmt %2, nicht „%3“.")
                    .arg(QString::fromLatin1(rule->name), QString::fromUtf8(rule->fitting), value));
        // Only the first option of each kind is kept, for the messages of mistakeInWhole() and
        // formatMistake().
        const bool treeOnly = rule->scope & TreeOnly;
        if ((rule->scope & (WalksOnly | TreeOnly)) && !m_walkOption)
            m_walkOption = rule->name;
        if (treeOnly && !m_treeOption)
            m_treeOption = rule->name;
        if ((rule->scope & TextFormat) && !m_textOption)
            m_textOption = rule->name;
        // Recorded by name because formatMistake() must know --columns was given at all, whatever
        // value it set.
        if (qstrcmp(rule->name, "--columns") == 0)
            m_columnsGiven = true;
        // Any tree-only option makes the run a catalogue, and a later option cannot undo that.
        m_parsed.options.asCatalogue = m_parsed.options.asCatalogue || treeOnly;
        return true;
    }

    bool takeOperand(const QByteArray &argument)
    {
        // The first operand is the command.
        if (!m_commandSeen) {
            m_commandSeen = true;
            if (argument == "names")
                m_parsed.options.listing = Listing::Names;
            else if (argument == "contents")
                m_parsed.options.listing = Listing::Contents;
            else if (argument == "tree")
                m_parsed.options.listing = Listing::Tree;
            else
                return fail(QStringLiteral("Unbekannter Befehl „%1“ (names, contents oder tree).")
                                .arg(displayName(argument)));
            return true;
        }
        if (!m_folderSeen) {
            m_folderSeen = true;
            // Stored before the check, so an empty folder is refused but still recorded.
            m_parsed.options.folder = argument;
            if (argument.isEmpty())
                return fail(QStringLiteral("Der Ordnername ist leer."));
            return true;
        }
        // A third operand is always refused.
        return fail(QStringLiteral("Nur ein Ordner kann angegeben werden (zu viel: „%1“).")
                        .arg(displayName(argument)));
    }

    // What is wrong with the call as a whole, once every argument is read.
    std::optional<QString> mistakeInWhole() const
    {
        // The order of the checks decides which message is shown when several faults are present.
        const ListOptions &options = m_parsed.options;
        if (!m_commandSeen)
            return QStringLiteral("Kein Befehl angegeben (names, contents oder tree).");
        // m_walkOption is set by both walk-only and tree-only options, so "names" refuses either.
        if (options.listing == Listing::Names && m_walkOption)
            return QStringLiteral("Der Befehl „names“ kennt die Option „%1“ nicht.")
                .arg(QString::fromLatin1(m_walkOption));
        // Only "contents" can still reach this check with a tree-only option, after "names" was
        // answered above.
        if (options.listing != Listing::Tree && m_treeOption)
            return QStringLiteral("Der Befehl „%1“ kennt die Option „%2“ nicht; sie gilt nur für "
                                  "„tree“.")
                .arg(QLatin1String(options.listing == Listing::Names ? "names" : "contents"),
                     QString::fromLatin1(m_treeOption));
        if (const std::optional<QString> mistake = formatMistake())
            return mistake;
        // Only an empty --filter value leads here.
        if (options.filter.isEmpty())
            return QStringLiteral("Der Filter ist leer; „*“ nimmt alle Namen.");
        // A mask with a folder in it would list another folder's files under
        // this folder's heading.
        if (options.filter.contains(QLatin1Char('/')))
            return QStringLiteral("Der Filter ist eine Namensmaske ohne „/“; den Ordner "
                                  "nennt das Argument ORDNER.");
        // A line break in the label would split every heading in two lines.
        static const QRegularExpression lineBreak(
            QStringLiteral("[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
        // The class covers CR, LF, VT, FF, NEL and the Unicode line and paragraph separators.
        if (options.label.contains(lineBreak))
            return QStringLiteral("Der Bezeichner darf keinen Zeilenumbruch enthalten.");
        return std::nullopt;
    }

    // The text format's lines are the tree listing's, name after name: a
    // column after a name could not be told from a blank in it.
    std::optional<QString> formatMistake() const
    {
        const CatalogueFormat format = m_parsed.options.catalogue.format;
        // Format is checked from its final value: "--columns size --format text" is refused, and
        // so is "--null --format csv".
        if (format == CatalogueFormat::Text && m_columnsGiven)
            return QStringLiteral("Das Format „text“ hat keine Spalten; „--columns“ gilt für "
                                  "csv, json, html und markdown.");
        if (format != CatalogueFormat::Text && m_textOption)
            return QStringLiteral("Die Option „%1“ gilt nur für das Format „text“.")
                .arg(QString::fromLatin1(m_textOption));
        return std::nullopt;
    }

    // A reference: the argument list must outlive the reader, as it does within
    // parseListArguments().
    const QList<QByteArray> &m_arguments;
    ParsedArguments m_parsed;
    bool m_commandSeen = false;
    bool m_folderSeen = false;
    const char *m_walkOption = nullptr; // the first option "names" does not know
    const char *m_treeOption = nullptr; // the first option only "tree" knows
    const char *m_textOption = nullptr; // the first option only the text format knows
    // Also true when --columns was given an empty value.
    bool m_columnsGiven = false;
};

} // namespace

ParsedArguments parseListArguments(const QList<QByteArray> &arguments)
{
    // A fresh reader for each call, so no state from an earlier parse remains.
    return ArgumentReader(arguments).read();
}

QString listHelpText()
{
    return QStringLiteral(
        "Aufruf: talvex-list names    [ORDNER]\n"
        "        talvex-list contents [ORDNER] [--filter MASKE] [--one-line] [--label TEXT]\n"
        "        talvex-list tree     [ORDNER] [--filter MASKE] [--one-line] [--label TEXT]\n"
        "        talvex-list tree     [ORDNER] [--filter MASKE] [--exclude MASKE]...\n"
        "                             [--max-depth N] [--one-file-system] [--relative]\n"
        "                             [--format FORMAT] [--columns SPALTEN] [--summary]\n"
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
        "Nur für tree, als Katalog:\n"
        "  --exclude MASKE   passende Ordner nicht betreten, passende Dateien nicht\n"
        "                    aufführen; mehrfach möglich\n"
        "  --max-depth N     nur N Ebenen unter dem Ordner (0: nur der Ordner selbst)\n"
        "  --one-file-system keine Ordner auf einem anderen eingehängten Dateisystem\n"
        "  --relative        Überschriften und Pfade relativ zum Ordner\n"
        "  --format FORMAT   text (Standard, die Zeilen wie oben), csv, json, html\n"
        "                    oder markdown\n"
        "  --columns SPALTEN size, date oder size,date (Standard) für csv, json, html\n"
        "                    und markdown\n"
        "  --summary         am Ende Ordner, Dateien und Bytes zusammengezählt\n"
        "  --one-line, --label und --null gelten nur für das Format text.\n"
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
    // TALVEX_VERSION must expand to a string literal, so that adjacent literals join into one.
    return QStringLiteral("talvex-list (Talvex) " TALVEX_VERSION "\n");
}

} // namespace talvex
