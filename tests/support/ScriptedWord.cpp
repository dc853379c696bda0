/*
 * Simulates a word processor's automation objects inside the test process. createApplication makes
 * a fresh application state and hands back its root object. Each member access on an object is
 * first written to the journal, then checked against the word member table, carried out on the
 * application's state and, when the member leads to another object, answered with a new object
 * whose path extends the caller's. All objects of one ScriptedWord share a single Shared block
 * guarded by one mutex, which holds the journal, the scripted failures, the paste timing and every
 * application created. Each application's own state is shared only by the objects reached from it.
 * The ScriptedWord setters change that block, so a test can script failures, quitting or pane
 * layout while a caller still holds objects.
 */
#include "support/ScriptedWord.h"

#include "automation/WordConstants.h"
#include "automation/WordMembers.h"

#include <chrono>
#include <optional>
#include <thread>

namespace talvex::automation {

// Every object reached from one createApplication call points at the same instance, so once quit
// is set, every later access through any of those objects throws.
struct ScriptedWord::Application
{
    bool quit = false;
    bool hasDocument = false;
    bool visible = false;
    // Copied from the Shared default when the application is created; wdPaneNone means one pane
    // for ChoosePane, and any other value means two.
    int splitSpecial = 0;
    int viewType = word::wdPrintView;
    int fontSize = 12;
};

// splitSpecial and viewType here are only defaults for applications created later; failEntry and
// creationFailure each fire once and are cleared when they do.
struct ScriptedWord::Shared
{
    // Mutable so that const readers such as journal() can lock it.
    mutable std::mutex mutex;
    QStringList journal;
    QStringList pasted;
    QString failEntry;
    QString failText;
    QString creationFailure;
    QList<std::shared_ptr<Application>> applications;
    int splitSpecial = 0;
    int viewType = word::wdPrintView;
    int pasteSteps = 0;
    int pasteStepMs = 0;
};

namespace {

using AppState = ScriptedWord::Application;
using Shared = ScriptedWord::Shared;

using word::Action;
using word::WordObject;

// Positional arguments appear as their value's description and named ones as name:=description,
// joined by ", ", the same form the journal and child paths use.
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

// Throws when the list is empty, so a put or call that lacks its value fails instead of reading
// past the list.
Value firstValue(const Arguments &arguments)
{
    if (arguments.isEmpty())
        throw Error(QStringLiteral("Falsche Anzahl an Argumenten"));
    return arguments.first().value;
}

// One member access on a scripted object, under the shared lock.
struct Access
{
    InvokeKind kind;
    const Arguments &arguments;
    // The lock invoke holds; paste releases and retakes it through this reference.
    std::unique_lock<std::mutex> &lock;

    bool isPut() const { return kind == InvokeKind::Put; }
};

// Every access to these objects needs a document, as does reaching them.
bool needsDocument(WordObject object)
{
    return object != WordObject::Application && object != WordObject::Documents &&
           object != WordObject::Font;
}

class ScriptedObject : public Object, public std::enable_shared_from_this<ScriptedObject>
{
public:
    ScriptedObject(std::shared_ptr<Shared> shared, std::shared_ptr<AppState> application,
                   BackendHost &host, WordObject object, QString path)
        : m_shared(std::move(shared)), m_application(std::move(application)), m_host(host),
          m_object(object), m_path(std::move(path))
    {
    }

    // The access is journaled before the lock, the quit check and the member lookup, so even an
    // access that then fails leaves its entry, and a scripted failAt fires before anything else is
    // checked; record releases its own lock before invoke takes the mutex.
    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        // The root object has an empty path, so its members appear bare; under "ActiveWindow", the
        // member "View" gives "ActiveWindow.View".
        const QString path = m_path.isEmpty() ? member : m_path + QLatin1Char('.') + member;
        record(kind, path, arguments);
        std::unique_lock lock(m_shared->mutex);
        if (m_application->quit)
            throw Error(QStringLiteral("Der RPC-Server ist nicht verfügbar"));
        if (needsDocument(m_object))
            needDocument();
        const word::Member *found = word::findMember(m_object, member);
        const Access access{kind, arguments, lock};
        // A member the table marks as not readable counts as unknown for get and call, and one
        // marked as not settable counts as unknown for put.
        if (!found || (access.isPut() ? found->setting == word::Setting::No
                                      : found->reading == word::Reading::No))
            throw Error(QStringLiteral("Unbekannter Name: ") + member);
        Value result = perform(found->action, access);
        // Reaching any object other than Documents needs a document, even from the application
        // object.
        if (const std::optional<WordObject> next = found->leadsTo) {
            if (next != WordObject::Documents)
                needDocument();
            // Arguments become part of the child's path: Panes called with 2 under ActiveWindow
            // gives "ActiveWindow.Panes(2)", so a later Close on it is journaled as "call
            // ActiveWindow.Panes(2).Close()".
            const QString childPath =
                arguments.isEmpty()
                    ? path
                    : path + QLatin1Char('(') + argumentText(arguments) + QLatin1Char(')');
            return Value(ObjectRef(std::make_shared<ScriptedObject>(m_shared, m_application, m_host,
                                                                    *next, childPath)));
        }
        return result;
    }

private:
    void needDocument() const
    {
        if (!m_application->hasDocument)
            throw Error(QStringLiteral("Dieser Befehl ist nicht verfügbar, weil kein "
                                       "Dokument geöffnet ist"));
    }

    // For SeekView and TypeText, the arguments are converted and the results discarded; nothing in
    // the state changes.
    Value perform(Action action, const Access &access)
    {
        AppState &app = *m_application;
        switch (action) {
        case Action::None:
        case Action::TypeParagraph:
        case Action::MoveDown:
        case Action::EndKey:
            return Value();
        case Action::Visible:
            if (!access.isPut())
                return Value(app.visible);
            app.visible = firstValue(access.arguments).toBool();
            return Value();
        case Action::AddDocument:
            app.hasDocument = true;
            return Value();
        case Action::ChoosePane: {
            // Pane indexes count from 1. Without a split only 1 is valid, so Panes(2) throws; with
            // any split, 1 and 2 are valid.
            const int index = firstValue(access.arguments).toInt();
            const int panes = app.splitSpecial == word::wdPaneNone ? 1 : 2;
            if (index < 1 || index > panes)
                throw Error(QStringLiteral("Das angeforderte Element ist nicht vorhanden"));
            return Value();
        }
        // Unsplits the window, so a later ChoosePane with 2 throws.
        case Action::ClosePane:
            app.splitSpecial = word::wdPaneNone;
            return Value();
        case Action::SplitSpecial:
            return Value(app.splitSpecial);
        case Action::ViewType:
            if (!access.isPut())
                return Value(app.viewType);
            app.viewType = firstValue(access.arguments).toInt();
            return Value();
        case Action::SeekView:
            firstValue(access.arguments).toInt();
            return Value();
        case Action::TypeText:
            for (const Argument &argument : access.arguments)
                argument.value.toString();
            return Value();
        case Action::Paste:
            paste(access);
            return Value();
        case Action::FontSize:
            if (!access.isPut())
                return Value(app.fontSize);
            app.fontSize = firstValue(access.arguments).toInt();
            return Value();
        }
        return Value();
    }

    // The lock is released while the host reads the clipboard and during each sleep, so other
    // accesses and the ScriptedWord setters are not blocked meanwhile. pasteSteps and pasteStepMs
    // are reread under the lock on every step; with 3 steps of 50 ms the paste takes about 150 ms
    // and calls progressing three times. The text is added to pasted only after the last step.
    void paste(const Access &access)
    {
        access.lock.unlock();
        // The clipboard is read as the real backend reads it, on this
        // thread through the host.
        const QString text = m_host.clipboardText();
        access.lock.lock();
        for (int step = 0; step < m_shared->pasteSteps; ++step) {
            const auto stepTime = std::chrono::milliseconds(m_shared->pasteStepMs);
            access.lock.unlock();
            std::this_thread::sleep_for(stepTime);
            m_host.progressing();
            access.lock.lock();
        }
        m_shared->pasted << text;
    }

    // For a put, the entry is built from the first argument, so a put without a value throws here
    // and is never journaled. A matching failAt entry is still journaled, then cleared before the
    // throw, so only its first match fails.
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
    std::shared_ptr<AppState> m_application;
    // Held by reference, so the host must outlive every object made from it.
    BackendHost &m_host;
    WordObject m_object;
    QString m_path;
};

} // namespace

ScriptedWord::ScriptedWord() : m_shared(std::make_shared<Shared>()) {}

ScriptedWord::~ScriptedWord() = default;

// The creation is journaled before the failure check, so a failed creation still leaves its entry.
// A new application takes the current splitSpecial and viewType defaults and starts without a
// document, invisible, with font size 12.
ObjectRef ScriptedWord::createApplication(const QString &programId, BackendHost &host)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->journal << QStringLiteral("create ") + programId;
    if (!m_shared->creationFailure.isEmpty()) {
        const QString text = m_shared->creationFailure;
        m_shared->creationFailure.clear();
        throw Error(text);
    }
    auto application = std::make_shared<Application>();
    application->splitSpecial = m_shared->splitSpecial;
    application->viewType = m_shared->viewType;
    m_shared->applications << application;
    return std::make_shared<ScriptedObject>(m_shared, application, host, WordObject::Application,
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

// Marks only the applications created so far; an application created afterwards works normally.
void ScriptedWord::quit()
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto &application : m_shared->applications)
        application->quit = true;
}

// False when no application has been created yet.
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

// Changes both the default for later applications and the state of the one created last.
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

void ScriptedWord::pasteTakes(int steps, int stepMs)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->pasteSteps = steps;
    m_shared->pasteStepMs = stepMs;
}

QStringList ScriptedWord::pastedTexts() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->pasted;
}

// Counts only successful creations; a failed one is journaled but not counted.
int ScriptedWord::applicationsCreated() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->applications.size();
}

} // namespace talvex::automation
