#include "app/Unit1.h"
#include "automation/Session.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/OfficeDocument.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#ifdef TALVEX_OFFICE_ON_X
#include "support/XvfbServer.h"
#endif

#include <QClipboard>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace talvex;

using talvex::DialogKind;

namespace {

const QString kWordGone =
    QStringLiteral("Word wurde vermutlich beendet.\r\n\r\nDie Funktion wird abgebrochen.\r\nWen "
                   "Sie wiederholen wird ein\r\nneues Word-Dokument geöffnet.\r\n\r\n");

QString expectedHeader()
{
    return QStringLiteral(" Systemdatum = ") +
           QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
           QStringLiteral("   Talvex ");
}

} // namespace

// The export through the main window into a real office, started with a
// profile of its own and ended by the test: headless, and on a private X server.
class TestOfficeExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void twoExportsThenOfficeGoneThenNewDocument();
    void showHideThenDocumentClosedByTheUser();
    void frozenOfficeEndsInAnError();
    void closingShowsTheDocument();

private:
    void exportText(const QString &text);
    void checkDocument(const QStringList &paragraphs);

    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestOfficeExport::initTestCase()
{
    // The program ignores broken pipes where no handler is set, so that a UNO
    // bridge writing to an office that has ended gets an error; QTest's crash
    // handler is set by now and would take the signal for a crash.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_home.isValid());
#ifdef TALVEX_OFFICE_ON_X
    useOfficeHome(m_home.path(), true);
#else
    useOfficeHome(m_home.path());
#endif
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = shownForm1();
    QVERIFY(m_form);
}

void TestOfficeExport::cleanupTestCase()
{
    m_form.reset();
    WordApp = {};
    talvex::automation::shutdownSession();
    QVERIFY(killOffices(m_home.path()));
    QVERIFY(officeProcesses(m_home.path()).isEmpty());
}

void TestOfficeExport::exportText(const QString &text)
{
    m_form->Memo1->setText(text);
    m_form->Memo1->selectAll();
    QTest::mouseClick(m_form->Button4, Qt::LeftButton);
}

void TestOfficeExport::checkDocument(const QStringList &paragraphs)
{
    WriterContent content;
    QString error;
    QVERIFY2(readWriterDocument(m_home.path(), &content, &error), qPrintable(error));
    QCOMPARE(content.header, expectedHeader());
    QCOMPARE(content.paragraphs, paragraphs);
    for (double height : content.charHeights)
        QCOMPARE(height, 10.0);
}

void TestOfficeExport::twoExportsThenOfficeGoneThenNewDocument()
{
    TForm1 &f = *m_form;
    exportText(QStringLiteral("Erster Text"));
    QCOMPARE(m_dialogs->shown.size(), 0);
    QCOMPARE(WordSessionOpen, 1);
    const QList<pid_t> offices = officeProcesses(m_home.path());
    QVERIFY(!offices.isEmpty());
    for (pid_t pid : offices) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        QVERIFY(arguments.contains("--nodefault"));
#ifdef TALVEX_OFFICE_ON_X
        QVERIFY(!arguments.contains("--headless"));
#else
        QVERIFY(arguments.contains("--headless"));
#endif
    }
    QVERIFY(f.Button5->isVisible());
    QVERIFY(f.Memo1->text().isEmpty());

    exportText(QStringLiteral("Zweiter Text\nmit zwei Zeilen"));
    QCOMPARE(m_dialogs->shown.size(), 0);
    checkDocument({QStringLiteral("Erster Text"), QStringLiteral("Zweiter Text"),
                   QStringLiteral("mit zwei Zeilen"), QString()});

    QVERIFY(killOffices(m_home.path()));
    exportText(QStringLiteral("Dritter Text"));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().kind, DialogKind::Error);
    QCOMPARE(m_dialogs->shown.first().text, kWordGone);
    QCOMPARE(WordSessionOpen, 0);
    QCOMPARE(f.Memo1->text(), QStringLiteral("Dritter Text"));

    f.Memo1->selectAll();
    QTest::mouseClick(f.Button4, Qt::LeftButton);
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(WordSessionOpen, 1);
    checkDocument({QStringLiteral("Dritter Text"), QString()});
}

void TestOfficeExport::showHideThenDocumentClosedByTheUser()
{
    TForm1 &f = *m_form;
    QCOMPARE(WordSessionOpen, 1);
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    QCOMPARE(f.Button5->text(), QStringLiteral("Word verstecken"));
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    QCOMPARE(f.Button5->text(), QStringLiteral("Word zeigen"));
    QCOMPARE(m_dialogs->shown.size(), 1);

    // The user closes the document and leaves the office running: the office
    // still answers, so the export fails at the step that needs the document,
    // through the error report, and the session goes on. So does the next one:
    // no new document, no new header.
    QString error;
    QVERIFY2(closeWriterDocuments(m_home.path(), &error), qPrintable(error));
    for (int round = 1; round <= 2; ++round) {
        exportText(QStringLiteral("Nach dem Schließen"));
        QCOMPARE(m_dialogs->shown.size(), 1 + round);
        const ScriptedDialogs::Shown &report = m_dialogs->shown.last();
        QCOMPARE(report.kind, DialogKind::Stop);
        QVERIFY2(report.text.startsWith(QStringLiteral("Selection.EndKey: ")),
                 qPrintable(report.text));
        QCOMPARE(WordSessionOpen, 1);
        QCOMPARE(f.Memo1->text(), QStringLiteral("Nach dem Schließen"));
    }
    WriterContent content;
    QVERIFY(!readWriterDocument(m_home.path(), &content, &error));
    QCOMPARE(error, QStringLiteral("the office holds no Writer document"));

    // Showing and hiding has no document to act on, and fails no more than the probe.
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    QCOMPARE(f.Button5->text(), QStringLiteral("Word verstecken"));
    QCOMPARE(m_dialogs->shown.size(), 3);
}

void TestOfficeExport::frozenOfficeEndsInAnError()
{
    const QList<pid_t> offices = officeProcesses(m_home.path());
    QVERIFY(!offices.isEmpty());
    talvex::automation::setDeadlinesForTesting(90000, 2000);
    for (pid_t pid : offices)
        ::kill(pid, SIGSTOP);
    exportText(QStringLiteral("Eingefroren"));
    for (pid_t pid : offices)
        ::kill(pid, SIGCONT);
    talvex::automation::setDeadlinesForTesting(90000, 30000);
    QCOMPARE(m_dialogs->shown.size(), 4);
    QCOMPARE(m_dialogs->shown.last().text, kWordGone);
    QCOMPARE(WordSessionOpen, 0);

    // Running again, the office takes the next start and opens a new document,
    // the only one it holds (the user closed the old one).
    m_form->Memo1->selectAll();
    QTest::mouseClick(m_form->Button4, Qt::LeftButton);
    QCOMPARE(m_dialogs->shown.size(), 4);
    QCOMPARE(WordSessionOpen, 1);
    checkDocument({QStringLiteral("Eingefroren"), QString()});
}

void TestOfficeExport::closingShowsTheDocument()
{
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->shown.size(), 4);
    // The document is still there for the user.
    WriterContent content;
    QString error;
    QVERIFY2(readWriterDocument(m_home.path(), &content, &error), qPrintable(error));
    QCOMPARE(content.paragraphs.first(), QStringLiteral("Eingefroren"));
}

int main(int argc, char *argv[])
{
#ifdef TALVEX_OFFICE_ON_X
    // On a real X server the office has windows, and our process owns the
    // clipboard it reads while it works for us.
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(TALVEX_XVFB_LOG))
        return 1;
#endif
    return talvex::runTest<TestOfficeExport>(argc, argv);
}

#include "tst_officeexport.moc"
