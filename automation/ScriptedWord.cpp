/*
 * Plays the word processor for tests. createApplication journals the request, honours a one-shot
 * creation failure and returns a root ScriptedObject bound to a fresh Application record. Every
 * object reached from that root holds the same record and the same Shared block, so a value set
 * through one object is seen through all of them and through the test-side getters. Each invoke
 * first journals the access as text, where a failure armed by failAt may throw. It then answers
 * the member from the object's role, under the shared mutex. The test-side setters act on the most
 * recently created application, and the split and view defaults also carry into applications
 * created later.
 */
#include "automation/ScriptedWord.h"

namespace talvex::automation {

// State of one started application: each successful createApplication makes one, and every object
// reached from its root holds it, so quit and closeDocument reach all of those objects at once.
struct ScriptedWord::Application
{
    bool quit = false;
    bool hasDocument = false;
    bool visible = false;
    int splitSpecial = 0;
    int viewType = 3;
    int fontSize = 12;
};

// Everything one ScriptedWord and its objects share, guarded by mutex. Objects hold it by
// shared_ptr, so it stays alive while any of them does, even after the ScriptedWord is destroyed.
struct ScriptedWord::Shared
{
    mutable std::mutex mutex;
    QStringList journal;
    QStringList pasted;
    // One-shot: the next journal entry equal to failEntry throws failText and clears both, so a
    // repeat of the same access succeeds; an empty failEntry means nothing is armed.
    QString failEntry;
    QString failText;
    QString creationFailure;
    QList<std::shared_ptr<Application>> applications;
    // Defaults copied into each application at creation; setSplitSpecial and setViewType change
    // them together with the newest application.
    int splitSpecial = 0;
    int viewType = 3;
};

namespace {

using Application = ScriptedWord::Application;
using Shared = ScriptedWord::Shared;

enum class Role { Application, Documents, Window, Pane, View, Selection, Font };

// Joins the arguments' descriptions with ", ", named ones as name:=description; failAt entries
// must be written in this form to match.
QString argumentText(const Arguments &arguments)
{
    QStringList parts;
    for (const Argument &argument : arguments) {
        if (argument.name.isEmpty())
            parts << argument.value.describe();
        else
            parts << argument.name + QStringLiteral(":=") + argument.value.describe();
    }
    return parts.join(QStringLiteral(", "));
}

// Only the first argument is read. None at all throws, which is how a Put, Panes or Size without a
// value fails.
Value firstValue(const Arguments &arguments)
{
    if (arguments.isEmpty())
        throw Error(QStringLiteral("Falsche Anzahl an Argumenten"));
    return arguments.first().value;
}

class ScriptedObject : public Object, public std::enable_shared_from_this<ScriptedObject>
{
public:
    ScriptedObject(std::shared_ptr<Shared> shared, std::shared_ptr<Application> application,
                   BackendHost &host, Role role, QString path)
        : m_shared(std::move(shared)), m_application(std::move(application)), m_host(host),
          m_role(role), m_path(std::move(path))
    {
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        // Child paths chain member names from the root, e.g. ActiveWindow then View gives
        // ActiveWindow.View; the root's own members carry no prefix.
        const QString path = m_path.isEmpty() ? member : m_path + QLatin1Char('.') + member;
        // Runs before the quit check and before this method takes the mutex, since record locks it
        // itself. So an access to a quit application is still journaled, and an armed failure
        // fires before any state changes.
        record(kind, path, arguments);
        std::unique_lock lock(m_shared->mutex);
        Application &app = *m_application;
        if (app.quit)
            throw Error(QStringLiteral("Der RPC-Server ist nicht verfügbar"));

        const auto is = [&member](const char *name) {
            return isMember(member, QLatin1String(name));
        };
        const auto child = [&](Role role, const QString &childPath) {
            return Value(ObjectRef(std::make_shared<ScriptedObject>(m_shared, m_application, m_host,
                                                                    role, childPath)));
        };
        const auto needDocument = [&app] {
            if (!app.hasDocument)
                throw Error(QStringLiteral("Dieser Befehl ist nicht verfügbar, weil kein "
                                           "Dokument geöffnet ist"));
        };
        const bool put = kind == InvokeKind::Put;

        switch (m_role) {
        case Role::Application:
            if (is("Documents") && !put)
                return child(Role::Documents, path);
            if (is("ActiveWindow") && !put) {
                needDocument();
                return child(Role::Window, path);
            }
            if (is("Selection") && !put) {
                needDocument();
                return child(Role::Selection, path);
            }
            if (is("Visible")) {
                if (!put)
                    return app.visible;
                app.visible = firstValue(arguments).toBool();
                return {};
            }
            break;
        case Role::Documents:
            if (is("Add") && !put) {
                app.hasDocument = true;
                return {};
            }
            break;
        case Role::Window:
            // Checked for every member of this role, so without a document even an unknown name
            // fails with the missing-document error rather than the unknown-name one.
            needDocument();
            if (is("View") && !put)
                return child(Role::View, path);
            if (is("ActivePane") && !put)
                return child(Role::Pane, path);
            if (is("Panes") && !put) {
                const int index = firstValue(arguments).toInt();
                // A split view has two panes, otherwise one. With splitSpecial 0, Panes(1) is
                // accepted and Panes(2) throws; with any other value both are accepted.
                const int panes = app.splitSpecial == 0 ? 1 : 2;
                if (index < 1 || index > panes)
                    throw Error(QStringLiteral("Das angeforderte Element ist nicht vorhanden"));
                // The index goes into the child's path, so the pane's accesses are journaled as
                // e.g. ActiveWindow.Panes(2).View.
                return child(Role::Pane,
                             path + QLatin1Char('(') + argumentText(arguments) + QLatin1Char(')'));
            }
            break;
        case Role::Pane:
            needDocument();
            if (is("View") && !put)
                return child(Role::View, path);
            if (is("Close") && !put) {
                // Closing a pane ends the split, so afterwards SplitSpecial reads 0 and Panes(2)
                // throws.
                app.splitSpecial = 0;
                return {};
            }
            break;
        case Role::View:
            needDocument();
            if (is("SplitSpecial") && !put)
                return app.splitSpecial;
            if (is("Type")) {
                if (!put)
                    return app.viewType;
                app.viewType = firstValue(arguments).toInt();
                return {};
            }
            if (is("SeekView") && put) {
                firstValue(arguments).toInt();
                return {};
            }
            break;
        case Role::Selection:
            needDocument();
            if (is("Font") && !put)
                return child(Role::Font, path);
            if (is("TypeText") && !put) {
                for (const Argument &argument : arguments)
                    argument.value.toString();
                return {};
            }
            if (is("paste") && !put) {
                // The mutex is released for the host call. SessionHost's clipboardText may wait
                // for the GUI thread, which could never answer if it were itself waiting on this
                // mutex, e.g. in journal().
                lock.unlock();
                // The clipboard is read as the real backend reads it, on
                // this thread through the host.
                const QString text = m_host.clipboardText();
                // The unique_lock stays unlocked, so this guard alone holds the mutex until the
                // return.
                std::lock_guard relock(m_shared->mutex);
                m_shared->pasted << text;
                return {};
            }
            if ((is("MoveDown") || is("EndKey") || is("TypeParagraph")) && !put)
                return {};
            break;
        // No document check here: reaching a Font already passed the Selection's check.
        case Role::Font:
            if (is("Size")) {
                if (!put)
                    return app.fontSize;
                app.fontSize = firstValue(arguments).toInt();
                return {};
            }
            break;
        }
        // Reached for unknown names and for the wrong kind of access, e.g. a Put on Documents or a
        // Get of SeekView.
        throw Error(QStringLiteral("Unbekannter Name: ") + member);
    }

private:
    // Entries read "get path" or "get path(args)", "put path = value" and "call path(args)". A Put
    // without arguments throws in firstValue before anything is journaled.
    void record(InvokeKind kind, const QString &path, const Arguments &arguments)
    {
        QString entry;
        switch (kind) {
        case InvokeKind::Get:
            entry = QStringLiteral("get ") + path;
            if (!arguments.isEmpty())
                entry += QLatin1Char('(') + argumentText(arguments) + QLatin1Char(')');
            break;
        case InvokeKind::Put:
            entry = QStringLiteral("put ") + path + QStringLiteral(" = ") +
                    firstValue(arguments).describe();
            break;
        case InvokeKind::Call:
            entry = QStringLiteral("call ") + path + QLatin1Char('(') + argumentText(arguments) +
                    QLatin1Char(')');
            break;
        }
        std::lock_guard lock(m_shared->mutex);
        m_shared->journal << entry;
        if (!m_shared->failEntry.isEmpty() && entry == m_shared->failEntry) {
            m_shared->failEntry.clear();
            throw Error(m_shared->failText);
        }
    }

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Application> m_application;
    BackendHost &m_host;
    Role m_role;
    QString m_path;
};

} // namespace

ScriptedWord::ScriptedWord() : m_shared(std::make_shared<Shared>()) {}

ScriptedWord::~ScriptedWord() = default;

ObjectRef ScriptedWord::createApplication(const QString &programId, BackendHost &host)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->journal << QStringLiteral("create ") + programId;
    // The failed attempt is journaled but adds no application, so applicationsCreated stays
    // unchanged and the next creation succeeds.
    if (!m_shared->creationFailure.isEmpty()) {
        const QString text = m_shared->creationFailure;
        m_shared->creationFailure.clear();
        throw Error(text);
    }
    auto application = std::make_shared<Application>();
    application->splitSpecial = m_shared->splitSpecial;
    application->viewType = m_shared->viewType;
    m_shared->applications << application;
    return std::make_shared<ScriptedObject>(m_shared, application, host, Role::Application,
                                            QString());
}

QStringList ScriptedWord::journal() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->journal;
}

void ScriptedWord::clearJournal()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->journal.clear();
}

void ScriptedWord::failAt(const QString &entry, const QString &text)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->failEntry = entry;
    m_shared->failText = text;
}

void ScriptedWord::failCreation(const QString &text)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->creationFailure = text;
}

// Marks every application created so far; any later invoke on their objects throws, while an
// application created afterwards starts fresh.
void ScriptedWord::quit()
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto &application : m_shared->applications)
        application->quit = true;
}

// Only the newest application loses its document, and its calls that need one then throw.
void ScriptedWord::closeDocument()
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->applications.isEmpty())
        m_shared->applications.last()->hasDocument = false;
}

bool ScriptedWord::visible() const
{
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->applications.isEmpty() && m_shared->applications.last()->visible;
}

void ScriptedWord::setVisible(bool visible)
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->applications.isEmpty())
        m_shared->applications.last()->visible = visible;
}

// Sets both the default for later applications and the state of the newest one, so a test may call
// it before or after creation.
void ScriptedWord::setSplitSpecial(int value)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->splitSpecial = value;
    if (!m_shared->applications.isEmpty())
        m_shared->applications.last()->splitSpecial = value;
}

void ScriptedWord::setViewType(int value)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->viewType = value;
    if (!m_shared->applications.isEmpty())
        m_shared->applications.last()->viewType = value;
}

QStringList ScriptedWord::pastedTexts() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->pasted;
}

int ScriptedWord::applicationsCreated() const
{
    std::lock_guard lock(m_shared->mutex);
    // Counts successful creations only, including those of applications that have since quit.
    return m_shared->applications.size();
}

} // namespace talvex::automation
