#pragma once

#include "automation/Backend.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace talvex::automation {

// A scriptable stand-in for the word processor, in this process. It keeps a
// journal of every member access in the form
//   "create word.application", "get ActiveWindow.View.SplitSpecial",
//   "put ActiveWindow.ActivePane.View.SeekView = 9",
//   "call Selection.TypeText(Text:=\"x\")", "call ActiveWindow.Panes(2).Close()"
// (paths as the caller spelled them, counted from the application object),
// and fails where the script says so.
class ScriptedWord : public Backend
{
public:
    ScriptedWord();
    ~ScriptedWord() override;

    ObjectRef createApplication(const QString &programId, BackendHost &host) override;

    QStringList journal() const;
    void clearJournal();

    // The next access whose journal entry is `entry` fails with `text`.
    void failAt(const QString &entry, const QString &text);
    // The next creation fails with `text`.
    void failCreation(const QString &text);
    // The user quits the application: every access to what was created so far fails.
    void quit();

    // State of the application created last; the user may change its visibility.
    bool visible() const;
    void setVisible(bool visible);
    // The document window of the application created last and of those created later.
    void setSplitSpecial(int value);
    void setViewType(int value);
    // Each paste from now on takes that many steps of the given length and
    // tells the host after each that it got on.
    void pasteTakes(int steps, int stepMs);
    // What each paste found on the clipboard.
    QStringList pastedTexts() const;
    int applicationsCreated() const;

    struct Application;
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace talvex::automation
