#include "support/ScriptedWord.h"

#include "automation/WordConstants.h"

#include <chrono>
#include <optional>
#include <thread>

namespace talvex::automation {

struct ScriptedWord::Application
{
    bool quit = false;
    bool hasDocument = false;
    bool visible = false;
    int splitSpecial = 0;
    int viewType = word::wdPrintView;
    int fontSize = 12;
};

struct ScriptedWord::Shared
{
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

enum class Role { Application, Documents, Window, Pane, View, Selection, Font };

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
    const QString &member;
    const Arguments &arguments;
    QString path; // from the application object, the member included
    std::unique_lock<std::mutex> &lock;

    bool is(const char *name) const { return isMember(member, QLatin1String(name)); }
    bool isPut() const { return kind == InvokeKind::Put; }
    bool reads(const char *name) const { return is(name) && !isPut(); }
};

class ScriptedObject : public Object, public std::enable_shared_from_this<ScriptedObject>
{
public:
    ScriptedObject(std::shared_ptr<Shared> shared, std::shared_ptr<AppState> application,
                   BackendHost &host, Role role, QString path)
        : m_shared(std::move(shared)), m_application(std::move(application)), m_host(host),
          m_role(role), m_path(std::move(path))
    {
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        const QString path = m_path.isEmpty() ? member : m_path + QLatin1Char('.') + member;
        record(kind, path, arguments);
        std::unique_lock lock(m_shared->mutex);
        if (m_application->quit)
            throw Error(QStringLiteral("Der RPC-Server ist nicht verfügbar"));
        const Access access{kind, member, arguments, path, lock};
        std::optional<Value> result;
        switch (m_role) {
        case Role::Application:
            result = application(access);
            break;
        case Role::Documents:
            result = documents(access);
            break;
        case Role::Window:
            result = window(access);
            break;
        case Role::Pane:
            result = pane(access);
            break;
        case Role::View:
            result = view(access);
            break;
        case Role::Selection:
            result = selection(access);
            break;
        case Role::Font:
            result = font(access);
            break;
        }
        if (!result)
            throw Error(QStringLiteral("Unbekannter Name: ") + member);
        return *result;
    }

private:
    Value child(Role role, const QString &path) const
    {
        return Value(ObjectRef(
            std::make_shared<ScriptedObject>(m_shared, m_application, m_host, role, path)));
    }

    void needDocument() const
    {
        if (!m_application->hasDocument)
            throw Error(QStringLiteral("Dieser Befehl ist nicht verfügbar, weil kein "
                                       "Dokument geöffnet ist"));
    }

    std::optional<Value> application(const Access &access)
    {
        AppState &app = *m_application;
        if (access.reads("Documents"))
            return child(Role::Documents, access.path);
        if (access.reads("ActiveWindow")) {
            needDocument();
            return child(Role::Window, access.path);
        }
        if (access.reads("Selection")) {
            needDocument();
            return child(Role::Selection, access.path);
        }
        if (access.is("Visible")) {
            if (!access.isPut())
                return Value(app.visible);
            app.visible = firstValue(access.arguments).toBool();
            return Value();
        }
        return std::nullopt;
    }

    std::optional<Value> documents(const Access &access)
    {
        if (access.reads("Add")) {
            m_application->hasDocument = true;
            return Value();
        }
        return std::nullopt;
    }

    std::optional<Value> window(const Access &access)
    {
        needDocument();
        if (access.reads("View"))
            return child(Role::View, access.path);
        if (access.reads("ActivePane"))
            return child(Role::Pane, access.path);
        if (access.reads("Panes")) {
            const int index = firstValue(access.arguments).toInt();
            const int panes = m_application->splitSpecial == word::wdPaneNone ? 1 : 2;
            if (index < 1 || index > panes)
                throw Error(QStringLiteral("Das angeforderte Element ist nicht vorhanden"));
            return child(Role::Pane, access.path + QLatin1Char('(') +
                                         argumentText(access.arguments) + QLatin1Char(')'));
        }
        return std::nullopt;
    }

    std::optional<Value> pane(const Access &access)
    {
        needDocument();
        if (access.reads("View"))
            return child(Role::View, access.path);
        if (access.reads("Close")) {
            m_application->splitSpecial = word::wdPaneNone;
            return Value();
        }
        return std::nullopt;
    }

    std::optional<Value> view(const Access &access)
    {
        needDocument();
        AppState &app = *m_application;
        if (access.reads("SplitSpecial"))
            return Value(app.splitSpecial);
        if (access.is("Type")) {
            if (!access.isPut())
                return Value(app.viewType);
            app.viewType = firstValue(access.arguments).toInt();
            return Value();
        }
        if (access.is("SeekView") && access.isPut()) {
            firstValue(access.arguments).toInt();
            return Value();
        }
        return std::nullopt;
    }

    std::optional<Value> selection(const Access &access)
    {
        needDocument();
        if (access.reads("Font"))
            return child(Role::Font, access.path);
        if (access.reads("TypeText")) {
            for (const Argument &argument : access.arguments)
                argument.value.toString();
            return Value();
        }
        if (access.reads("paste")) {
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
            return Value();
        }
        if (access.reads("MoveDown") || access.reads("EndKey") || access.reads("TypeParagraph"))
            return Value();
        return std::nullopt;
    }

    std::optional<Value> font(const Access &access)
    {
        AppState &app = *m_application;
        if (access.is("Size")) {
            if (!access.isPut())
                return Value(app.fontSize);
            app.fontSize = firstValue(access.arguments).toInt();
            return Value();
        }
        return std::nullopt;
    }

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

void ScriptedWord::quit()
{
    std::lock_guard lock(m_shared->mutex);
    for (const auto &application : m_shared->applications)
        application->quit = true;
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

int ScriptedWord::applicationsCreated() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->applications.size();
}

} // namespace talvex::automation
