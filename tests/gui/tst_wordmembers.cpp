/*
 * Checks every member access the Word export makes against the member table of WordMembers. The
 * export functions are called directly, without the form, on a scripted backend whose journal
 * records each access. misfit walks each entry from the Application object through findMember,
 * following leadsTo for inner members and checking the last member's reading or setting flag. The
 * rows' split, view and visibility values steer the export down different branches.
 */
#include "automation/Session.h"
#include "automation/WordConstants.h"
#include "automation/WordMembers.h"
#include "output/WordExport.h"
#include "support/MemberPath.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedWord.h"
#include "support/TestMain.h"

#include <QTest>

#include <memory>

using namespace talvex;
using namespace talvex::automation::word;
using talvex::automation::ScriptedWord;

namespace {

// Why a journal entry of the stand-in is no access the table allows, or ""
// when it is one: each member on the way must lead to the object the next
// one belongs to, and the last must be read, called or set as the table says.
QString misfit(const QString &entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    const QString kind = entry.left(blank);
    if (kind == QLatin1String("create"))
        return {};
    // For put, the assigned value after " = " is cut off before splitting.
    QString path = entry.mid(blank + 1);
    const bool put = kind == QLatin1String("put");
    if (put)
        path.truncate(path.indexOf(QLatin1String(" = ")));
    QStringList members = memberPathParts(path);
    // Argument lists are dropped, so "Panes(2)" is looked up as Panes.
    for (QString &member : members) {
        if (const int arguments = member.indexOf(QLatin1Char('(')); arguments >= 0)
            member.truncate(arguments);
    }
    WordObject object = WordObject::Application;
    for (int i = 0; i < members.size(); ++i) {
        // For "call ActiveWindow.Panes(2).Close()" the walk goes Application to ActiveWindow, its
        // object to Panes, that object to Close; only Close is checked as a last member.
        const Member *member = findMember(object, members.at(i));
        if (!member)
            return QStringLiteral("%1: %2 has no member %3")
                .arg(entry, objectName(object), members.at(i));
        if (i + 1 < members.size()) {
            if (!member->leadsTo)
                return QStringLiteral("%1: %2 leads to no object").arg(entry, members.at(i));
            object = *member->leadsTo;
        } else if (put ? member->setting == Setting::No : member->reading == Reading::No) {
            return QStringLiteral("%1: not so in the table").arg(entry);
        }
    }
    return {};
}

} // namespace

class TestWordMembers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyAccessOfTheExportIsInTheTable_data();
    void everyAccessOfTheExportIsInTheTable();
};

void TestWordMembers::everyAccessOfTheExportIsInTheTable_data()
{
    QTest::addColumn<int>("splitSpecial");
    QTest::addColumn<int>("viewType");
    QTest::addColumn<bool>("visible");
    // Between them the rows take every branch of the export.
    QTest::newRow("plain, hidden") << wdPaneNone << wdPrintView << false;
    QTest::newRow("split, normal view, shown") << 3 << wdNormalView << true;
    QTest::newRow("outline view") << wdPaneNone << wdOutlineView << false;
}

void TestWordMembers::everyAccessOfTheExportIsInTheTable()
{
    QFETCH(int, splitSpecial);
    QFETCH(int, viewType);
    QFETCH(bool, visible);
    ScriptedWord word;
    ScriptedDialogs dialogs;
    const QString wordId = QStringLiteral("word.application");
    automation::setBackendForTesting(wordId, &word);
    word.setSplitSpecial(splitSpecial);
    word.setViewType(viewType);

    automation::Value wordApp;
    int sessionOpen = 0;
    QStringList errors;
    // Wraps each export step so that an automation::Error is recorded and the following steps
    // still run, reporting all errors in one failure.
    const auto step = [&errors](const std::function<void()> &work) {
        try {
            work();
        } catch (const automation::Error &error) {
            errors << error.text();
        }
    };
    step([&] { startWordSession(wordApp, sessionOpen); });
    // Visibility is set after the start, so the probe, the toggles and the close step see the
    // row's value.
    word.setVisible(visible);
    step([&] { prepareWordDocument(wordApp); });
    step([&] { wordStillAnswers(wordApp); });
    step([&] { pasteAtWordDocumentEnd(wordApp); });
    // Toggled twice, so both the show and the hide branch run.
    step([&] { toggleWordVisibility(wordApp); });
    step([&] { toggleWordVisibility(wordApp); });
    step([&] { closeTimeWordStep(wordApp); });
    // The application handle is released before the backend is unregistered.
    wordApp = {};
    automation::setBackendForTesting(wordId, nullptr);

    QStringList misfits;
    for (const QString &entry : word.journal()) {
        if (const QString why = misfit(entry); !why.isEmpty())
            misfits << why;
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    QCOMPARE(errors, QStringList());
    QCOMPARE(dialogs.shown.size(), 0);
}

int main(int argc, char *argv[])
{
    return talvex::runTest<TestWordMembers>(argc, argv, talvex::automation::shutdownSession);
}

#include "tst_wordmembers.moc"
