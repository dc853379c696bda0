#include "app/Unit1.h"
#include "automation/Session.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/OfficeDocument.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace talvex;

namespace {

QString expectedHeader()
{
    return QStringLiteral(" Systemdatum = ") +
           QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
           QStringLiteral("   Talvex ");
}

QStringList listingLines(int count, const QString &folder)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1/Titel %2 \u00e4.mp3").arg(folder).arg(i);
    return lines;
}

} // namespace

// A long listing through the main window into a real office, started headless
// with a profile of its own and ended by the test: the paste takes longer than
// one call may, and the document holds every line at the body's size.
class TestOfficeLongExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void longListingThenAppend();

private:
    void exportLines(const QStringList &lines);

    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestOfficeLongExport::initTestCase()
{
    // The program ignores broken pipes where no handler is set; QTest's crash
    // handler is set by now and would take the signal for a crash.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_home.isValid());
    useOfficeHome(m_home.path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = shownForm1();
    QVERIFY(m_form);
}

void TestOfficeLongExport::cleanupTestCase()
{
    talvex::automation::setDeadlinesForTesting(90000, 30000);
    m_form.reset();
    WordApp = {};
    talvex::automation::shutdownSession();
    QVERIFY(killOffices(m_home.path()));
}

void TestOfficeLongExport::exportLines(const QStringList &lines)
{
    m_form->Memo1->setText(lines.join(QLatin1Char('\n')));
    m_form->Memo1->selectAll();
    QTest::mouseClick(m_form->Button4, Qt::LeftButton);
}

void TestOfficeLongExport::longListingThenAppend()
{
    // The office starts and the document gets its header under the usual bounds.
    exportLines({QStringLiteral("Anfang")});
    QCOMPARE(m_dialogs->shown.size(), 0);
    QCOMPARE(WordSessionOpen, 1);

    // Each call now has two seconds, less than the long paste takes (three
    // to eight seconds here); the office gets on slice by slice, so it completes.
    talvex::automation::setDeadlinesForTesting(90000, 2000);
    const QStringList listing = listingLines(20000, QStringLiteral("/musik/Sammlung"));
    QElapsedTimer timer;
    timer.start();
    exportLines(listing);
    qInfo("20 000 lines exported in %lld ms", timer.elapsed());
    QCOMPARE(m_dialogs->shown.size(), 0);
    QVERIFY(m_form->Memo1->text().isEmpty());

    const QStringList appended = listingLines(1000, QStringLiteral("/musik/Neu"));
    exportLines(appended);
    QCOMPARE(m_dialogs->shown.size(), 0);
    QCOMPARE(WordSessionOpen, 1);
    QVERIFY(!m_form->Button4->isDown());

    WriterContent content;
    QString error;
    QVERIFY2(readWriterDocument(m_home.path(), &content, &error), qPrintable(error));
    QCOMPARE(content.header, expectedHeader());
    // Each export goes into the empty paragraph the one before it left.
    const QStringList expected =
        QStringList{QStringLiteral("Anfang")} + listing + appended + QStringList{QString()};
    QCOMPARE(content.paragraphs.size(), 1 + 20000 + 1000 + 1);
    QCOMPARE(content.paragraphs.at(1), listing.first());
    QCOMPARE(content.paragraphs.at(20000), listing.last());
    QCOMPARE(content.paragraphs.at(20001), appended.first());
    QCOMPARE(content.paragraphs.at(21000), appended.last());
    QCOMPARE(content.paragraphs, expected);
    QVERIFY(!content.charHeights.isEmpty());
    for (double height : content.charHeights)
        QCOMPARE(height, 10.0);
}

int main(int argc, char *argv[])
{
    return talvex::runTest<TestOfficeLongExport>(argc, argv);
}

#include "tst_officelongexport.moc"
