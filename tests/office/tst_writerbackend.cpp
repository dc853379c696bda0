/*
 * Drives the Writer backend plugin through the object model the program uses for Word, reaching
 * application, window, pane, view, selection and font members by name. All slots share one
 * application Value, one clipboard host and one temporary home folder, and QTest runs them in
 * declaration order. exportsLandInTheDocument must run first, since it creates the application
 * that later slots require to be an Object, and killedOfficeIsGoneAndANewOneStarts replaces it.
 * Results are checked by reading the office's document through readWriterDocument, not through the
 * backend. The guard and cleanupTestCase end every office started under the home folder.
 */
#include "automation/Backend.h"
#include "automation/PluginLoader.h"
#include "support/OfficeDocument.h"

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

using namespace talvex::automation;

namespace {

// Stands in for the program's clipboard: whatever text holds when Selection.paste runs is what the
// backend gets from clipboardText.
class ClipboardHost : public BackendHost
{
public:
    QString clipboardText() override { return text; }
    QString text;
};

// Whatever happens in the test, no office started under the folder stays.
class OfficeGuard
{
public:
    explicit OfficeGuard(const QString &home) : m_home(home) {}
    // Killing ignores the result here; cleanupTestCase is where it is verified.
    ~OfficeGuard() { killOffices(m_home); }

private:
    QString m_home;
};

// Both the typed header and its expected value go through this call, so they use the same
// system-locale short format.
QString shortDate()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

Value activeView(const Value &application)
{
    return application.get(QStringLiteral("ActiveWindow"))
        .get(QStringLiteral("ActivePane"))
        .get(QStringLiteral("View"));
}

Value selection(const Value &application)
{
    return application.get(QStringLiteral("Selection"));
}

// What the program does with a new document: header, body font, then down.
void prepareDocument(const Value &application)
{
    // A document must exist first: the "no document yet" row shows that Selection is refused on an
    // application without one.
    application.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    QCOMPARE(application.get(QStringLiteral("ActiveWindow"))
                 .get(QStringLiteral("View"))
                 .get(QStringLiteral("SplitSpecial"))
                 .toInt(),
             0);
    // A new document must report view type 3; refusedAccess shows that type 1 is refused while 6
    // is accepted.
    QCOMPARE(activeView(application).get(QStringLiteral("Type")).toInt(), 3);
    // SeekView 9 sends the next typing into the header, as the header comparison in
    // exportsLandInTheDocument confirms; 0 returns to the body.
    activeView(application).set(QStringLiteral("SeekView"), 9);
    selection(application)
        .call(QStringLiteral("TypeText"),
              {named(QStringLiteral("Text"), QStringLiteral(" Systemdatum = ") + shortDate())});
    selection(application)
        .call(QStringLiteral("TypeText"), {named(QStringLiteral("Text"), "   Talvex ")});
    activeView(application).set(QStringLiteral("SeekView"), 0);
    // Every body character should read back at height 10.0, which exportsLandInTheDocument checks.
    selection(application).get(QStringLiteral("Font")).set(QStringLiteral("Size"), 10);
    selection(application).call(QStringLiteral("MoveDown"));
}

// What every export does once the document is there.
void exportText(const Value &application, ClipboardHost &host, const QString &text)
{
    // Visible is only read, as the program does, and its value is discarded.
    application.get(QStringLiteral("Visible"));
    host.text = text;
    // Trace: after "erste Zeile\r\nzweite Zeile\nDritte\rvierte", \r\n, \n and \r each split
    // paragraphs, giving four. TypeParagraph then leaves an empty paragraph, and the next export's
    // paste fills it, so the expected list ends with an empty string.
    selection(application).call(QStringLiteral("EndKey"), {6});
    selection(application).call(QStringLiteral("MoveDown"));
    selection(application).call(QStringLiteral("paste"));
    selection(application).call(QStringLiteral("EndKey"), {6});
    selection(application).call(QStringLiteral("TypeParagraph"));
}

// Each failure check accepts either of two texts, because which one the backend reports for a
// vanished office can vary.
const QString OfficeGone = QStringLiteral("Die Verbindung zu LibreOffice besteht nicht mehr.");
const QString Unreachable =
    QStringLiteral("Das Writer-Dokument oder LibreOffice ist nicht mehr erreichbar.");
const QString DocumentClosed = QStringLiteral("Das Writer-Dokument ist geschlossen.");

// The access fails with one of the German texts for the member, without the
// office's own English detail.
void expectFailure(const std::function<void()> &access, const QString &member,
                   const QStringList &reasons)
{
    // Each expected text is built as member, a colon and a reason, for example
    // "Application.Visible: Die Verbindung zu LibreOffice besteht nicht mehr." The match is exact,
    // so any appended English detail fails the check.
    try {
        access();
        QFAIL("no error");
    } catch (const Error &error) {
        QStringList expected;
        for (const QString &reason : reasons)
            expected << member + QStringLiteral(": ") + reason;
        QVERIFY2(expected.contains(error.text()), qPrintable(error.text()));
    }
}

} // namespace

// m_host is passed to every createApplication, so all applications made here paste the same
// clipboard text.
class TestWriterBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportsLandInTheDocument();
    void visibleFollowsTheWindow();
    void viewTypeSwitchesTheLayout();
    void killedOfficeIsGoneAndANewOneStarts();
    void closedDocumentIsGone();
    void refusedAccess_data();
    void refusedAccess();

private:
    WriterContent readBack();

    // Becomes HOME, so the office profile and the folder that killOffices and readWriterDocument
    // work on are the same.
    QTemporaryDir m_home;
    std::unique_ptr<OfficeGuard> m_guard;
    Backend *m_backend = nullptr;
    ClipboardHost m_host;
    // Set by the first slot and read by every later slot.
    Value m_application;
};

void TestWriterBackend::initTestCase()
{
    // The program ignores broken pipes where no handler is set, so that a UNO
    // bridge writing to an office that has ended gets an error; QTest's crash
    // handler is set by now and would take the signal for a crash.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_home.isValid());
    m_guard = std::make_unique<OfficeGuard>(m_home.path());
    // The office profile and configuration go under the temporary home, and unsetting both display
    // variables leaves the started office with no display server named.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

    QString reason;
    m_backend = loadBackendPlugin(QStringLiteral(TALVEX_WRITER_PLUGIN), &reason);
    QVERIFY2(m_backend, qPrintable(reason));
}

void TestWriterBackend::cleanupTestCase()
{
    // The test's reference to the application is dropped before the backend shuts down.
    m_application = Value();
    if (m_backend)
        m_backend->shutdown();
    QVERIFY(killOffices(m_home.path()));
}

// On a failed read this only warns and returns empty content, so the following comparisons fail
// with the reason in the log.
WriterContent TestWriterBackend::readBack()
{
    WriterContent content;
    QString error;
    if (!readWriterDocument(m_home.path(), &content, &error))
        qWarning("%s", qPrintable(error));
    return content;
}

void TestWriterBackend::exportsLandInTheDocument()
{
    m_application = m_backend->createApplication(QStringLiteral("word.application"), m_host);
    prepareDocument(m_application);
    // A QCOMPARE inside prepareDocument returns only from that helper; this check stops the slot
    // as well.
    if (QTest::currentTestFailed())
        return;
    exportText(m_application, m_host,
               QStringLiteral("erste Zeile\r\nzweite Zeile\nDritte\rvierte"));
    exportText(m_application, m_host, QStringLiteral("Ordner \u00e4\r\n\r\nEnde"));

    const WriterContent content = readBack();
    QCOMPARE(content.header, QStringLiteral(" Systemdatum = ") + shortDate() + "   Talvex ");
    const QStringList expected = {QStringLiteral("erste Zeile"),   QStringLiteral("zweite Zeile"),
                                  QStringLiteral("Dritte"),        QStringLiteral("vierte"),
                                  QStringLiteral("Ordner \u00e4"), QString(),
                                  QStringLiteral("Ende"),          QString()};
    QCOMPARE(content.paragraphs, expected);
    QVERIFY(!content.charHeights.isEmpty());
    for (const double height : content.charHeights)
        QCOMPARE(height, 10.0);
    QCOMPARE(
        selection(m_application).get(QStringLiteral("Font")).get(QStringLiteral("Size")).toInt(),
        10);
}

void TestWriterBackend::visibleFollowsTheWindow()
{
    // Depends on exportsLandInTheDocument having created the application.
    QVERIFY(m_application.type() == Value::Type::Object);
    // Added hidden, as Word is when started for automation.
    QCOMPARE(m_application.get(QStringLiteral("Visible")).toBool(), false);
    m_application.set(QStringLiteral("Visible"), true);
    // Member names are matched regardless of case: "visible" reads the property set as "Visible".
    QCOMPARE(m_application.get(QStringLiteral("visible")).toBool(), true);
    m_application.set(QStringLiteral("Visible"), false);
    QCOMPARE(m_application.get(QStringLiteral("Visible")).toBool(), false);
}

void TestWriterBackend::viewTypeSwitchesTheLayout()
{
    QVERIFY(m_application.type() == Value::Type::Object);
    activeView(m_application).set(QStringLiteral("Type"), 6);
    QCOMPARE(activeView(m_application).get(QStringLiteral("Type")).toInt(), 6);
    activeView(m_application).set(QStringLiteral("type"), 3);
    QCOMPARE(activeView(m_application).get(QStringLiteral("Type")).toInt(), 3);
}

void TestWriterBackend::killedOfficeIsGoneAndANewOneStarts()
{
    QVERIFY(m_application.type() == Value::Type::Object);
    // After the office is killed, a property read and a method call must both fail with one of the
    // two texts.
    QVERIFY(killOffices(m_home.path()));
    expectFailure([this] { m_application.get(QStringLiteral("Visible")); },
                  QStringLiteral("Application.Visible"), {OfficeGone, Unreachable});
    if (QTest::currentTestFailed())
        return;
    expectFailure([this] { selection(m_application).call(QStringLiteral("paste")); },
                  QStringLiteral("Selection.paste"), {OfficeGone, Unreachable});
    if (QTest::currentTestFailed())
        return;

    // A new createApplication must start a fresh office; its document holds only "neu" and the
    // empty paragraph after it.
    m_application = m_backend->createApplication(QStringLiteral("word.application"), m_host);
    prepareDocument(m_application);
    if (QTest::currentTestFailed())
        return;
    exportText(m_application, m_host, QStringLiteral("neu"));
    const WriterContent content = readBack();
    QCOMPARE(content.header, QStringLiteral(" Systemdatum = ") + shortDate() + "   Talvex ");
    QCOMPARE(content.paragraphs, QStringList({QStringLiteral("neu"), QString()}));
}

void TestWriterBackend::closedDocumentIsGone()
{
    QVERIFY(m_application.type() == Value::Type::Object);
    QString error;
    // The document is closed from outside the backend while the office keeps running.
    QVERIFY2(closeWriterDocuments(m_home.path(), &error), qPrintable(error));
    // The application still answers while the office does; only the
    // document's own members fail.
    QCOMPARE(m_application.get(QStringLiteral("Visible")).toBool(), false);
    m_application.set(QStringLiteral("Visible"), true);
    // With the document closed, setting Visible to true does not take effect; it still reads
    // false.
    QCOMPARE(m_application.get(QStringLiteral("Visible")).toBool(), false);
    expectFailure([this] { selection(m_application).call(QStringLiteral("TypeParagraph")); },
                  QStringLiteral("Selection.TypeParagraph"), {DocumentClosed, Unreachable});
    if (QTest::currentTestFailed())
        return;
    // A second application on the same office starts hidden and can be made visible.
    const Value fresh = m_backend->createApplication(QStringLiteral("word.application"), m_host);
    QCOMPARE(fresh.get(QStringLiteral("Visible")).toBool(), false);
    fresh.set(QStringLiteral("Visible"), true);

    // The office still answers: the same application adds a new document.
    m_application.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    // After Documents.Add on the old application, its Visible still reads false.
    QCOMPARE(m_application.get(QStringLiteral("Visible")).toBool(), false);
}

void TestWriterBackend::refusedAccess_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");

    // Kinds go into the data table as int and are turned back into InvokeKind at the call.
    const int get = int(InvokeKind::Get);
    const int put = int(InvokeKind::Put);
    const int call = int(InvokeKind::Call);
    QTest::newRow("unknown member") << "Application" << call << "Quit" << QVariantList();
    // "NewApplication" selects a freshly created application with no document, so reading
    // Selection is refused.
    QTest::newRow("no document yet") << "NewApplication" << get << "Selection" << QVariantList();
    QTest::newRow("read-only collection") << "Application" << put << "Documents" << QVariantList{1};
    QTest::newRow("visible from text")
        << "Application" << put << "Visible" << QVariantList{QStringLiteral("ja")};
    QTest::newRow("second pane") << "Window" << call << "Panes" << QVariantList{2};
    QTest::newRow("normal view") << "View" << put << "Type" << QVariantList{1};
    QTest::newRow("footer") << "View" << put << "SeekView" << QVariantList{10};
    QTest::newRow("seek read") << "View" << get << "SeekView" << QVariantList();
    QTest::newRow("end of line") << "Selection" << call << "EndKey" << QVariantList{5};
    QTest::newRow("text missing") << "Selection" << call << "TypeText" << QVariantList();
    QTest::newRow("text named wrong")
        << "Selection" << call << "TypeText" << QVariantList{QStringLiteral("Name=x")};
    QTest::newRow("size as text") << "Font" << put << "Size" << QVariantList{QStringLiteral("10")};
}

void TestWriterBackend::refusedAccess()
{
    QFETCH(QString, object);
    QFETCH(int, kind);
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QVERIFY(m_application.type() == Value::Type::Object);

    Value target = m_application;
    // Any object not named below is the shared application itself.
    if (object == QLatin1String("NewApplication"))
        target = m_backend->createApplication(QStringLiteral("Word.Application"), m_host);
    else if (object == QLatin1String("Window"))
        target = m_application.get(QStringLiteral("ActiveWindow"));
    else if (object == QLatin1String("View"))
        target = activeView(m_application);
    else if (object == QLatin1String("Selection"))
        target = selection(m_application);
    else if (object == QLatin1String("Font"))
        target = selection(m_application).get(QStringLiteral("Font"));

    // Ints stay ints, text with "=" becomes a named argument ("Name=x" gives name Name, value x),
    // and other text becomes a string Value, so "10" for Size reaches the backend as text.
    Arguments values;
    for (const QVariant &argument : arguments) {
        const QString text = argument.toString();
        if (argument.typeId() == QMetaType::Int)
            values.append(argument.toInt());
        else if (text.contains(QLatin1Char('=')))
            values.append(named(text.section(QLatin1Char('='), 0, 0), text.section('=', 1)));
        else
            values.append(Value(text));
    }
    try {
        // invoke is called with the kind directly; the test only requires that the error text
        // names the member.
        target.toObject()->invoke(InvokeKind(kind), member, values);
        QFAIL("no error");
    } catch (const Error &error) {
        QVERIFY2(error.text().contains(member), qPrintable(error.text()));
    }
}

// Runs with a QCoreApplication and no GUI application object.
QTEST_GUILESS_MAIN(TestWriterBackend)
#include "tst_writerbackend.moc"
