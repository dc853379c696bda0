// Saving and printing the text window's text: the bytes a file gets, a save
// that fails, a printout on PDF pages, a full disk, and the entries in the
// window.
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "output/PageHeader.h"
#include "output/TextPrint.h"
#include "output/TextSave.h"
#include "platform/widgets/TextWindow.h"
#include "support/AsOrdinaryUser.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallDisk.h"
#include "support/TestMain.h"

#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace talvex;

// Registering LineEnds as a metatype lets save_data use it as a column type and save fetch it with
// QFETCH.
Q_DECLARE_METATYPE(talvex::LineEnds)

namespace {

QByteArray readFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    // A file that can't be opened yields the marker text "(not readable)" rather than empty bytes,
    // so a comparison with expected contents fails and shows why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not readable)");
}

// QVERIFY and QCOMPARE in a void helper only leave this helper on failure; the failure is
// recorded, but the calling test goes on after the call.
void writeFile(const QByteArray &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A name with umlauts, a one-line contents line with its LF CR, a separator.
const QStringList kLines{"Grüße aus Köln.mp3", "    DER INHALT =   , a.mp3 , #Live\n\r", "-----"};

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestTextSavePrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_data();
    void save();
    void saveIntoVanishedFolderTellsAndKeepsNothing();
    void saveIntoReadOnlyFolder_data();
    void saveIntoReadOnlyFolder();
    void saveOnFullDiskTellsSystemReason();
    void printToPdf();
    void wholePdf_data();
    void wholePdf();
    void printOnFullDiskKeepsOldPdf();
    void printProposesTitledPdfInDocuments();
    void entriesInContextMenuOffDuringRun();
};

// The LF CR inside the contents line is kept as it is; only the break written after each line
// follows the chosen ends. So Windows turns the break after "\n\r" into "\r\n", giving "\n\r\r\n".
// Selection rows start at "    DER" and leave out the name line.
void TestTextSavePrint::save_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<LineEnds>("ends");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray name = "Grüße aus Köln.mp3";
    const QByteArray contents = "    DER INHALT =   , a.mp3 , #Live";
    QTest::newRow("whole text, Linux")
        << false << LineEnds::Linux << name + "\n" + contents + "\n\r\n-----\n";
    QTest::newRow("whole text, Windows")
        << false << LineEnds::Windows << name + "\r\n" + contents + "\n\r\r\n-----\r\n";
    QTest::newRow("selection, Linux") << true << LineEnds::Linux << contents + "\n\r\n-----\n";
    QTest::newRow("selection, Windows")
        << true << LineEnds::Windows << contents + "\n\r\r\n-----\r\n";
}

void TestTextSavePrint::save()
{
    QFETCH(bool, selection);
    QFETCH(LineEnds, ends);
    FolderFixture fx;
    const QByteArray path = fx.path("Liste für Köln.txt");
    // The file already holds other text, and the expected bytes are compared with the whole file,
    // so nothing of the old text may remain after the save.
    writeFile(path, "eine alte, längere Datei\n");
    TextWindow memo;
    memo.addLines(kLines);
    if (selection) {
        // The selection start is a byte offset in the UTF-8 text, the unit Scintilla positions
        // use; the umlauts in the name line make it differ from the QString index. The selection
        // runs to memo.length(), the end of the text.
        const long start = long(memo.text().toUtf8().indexOf("    DER"));
        memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, start, memo.length());
    }
    // The clipboard is set before and checked after, so the save must not go through the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    ScriptedDialogs dialogs;

    // The chooser returns the path and line ends directly, so no file dialog opens; an empty
    // dialogs.shown afterwards means the save raised no message.
    saveTextWindow(&memo, [&path, ends](QWidget *) {
        return SaveChoice{QFile::decodeName(path), ends};
    });

    QVERIFY(dialogs.shown.isEmpty());
    QTEST(readFile(path), "expected");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
}

void TestTextSavePrint::saveIntoVanishedFolderTellsAndKeepsNothing()
{
    FolderFixture fx;
    // The folder is made, the path inside it taken, and then the folder is removed, so the save
    // targets a folder that no longer exists.
    fx.folder("weg");
    const QString file = QFile::decodeName(fx.path("weg/liste.txt"));
    QVERIFY(QDir(QFile::decodeName(fx.path("weg"))).removeRecursively());
    TextWindow memo;
    memo.addLines(kLines);
    ScriptedDialogs dialogs;

    saveTextWindow(&memo, [&file](QWidget *) { return SaveChoice{file, LineEnds::Linux}; });

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Error);
    QVERIFY2(dialogs.shown[0].text.contains(file), qPrintable(dialogs.shown[0].text));
    QVERIFY(dialogs.shown[0].text.contains(QStringLiteral("nicht gespeichert")));
    // Besides exactly one error naming the file, the failed save must not have created the file.
    QVERIFY(!QFile::exists(file));
}

void TestTextSavePrint::saveIntoReadOnlyFolder_data()
{
    QTest::addColumn<mode_t>("fileMode");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("told");
    // A file the user may write gets the new text in place, as no new file
    // can be made beside it.
    QTest::newRow("file open to the user") << mode_t(0666) << QByteArray("neu\n") << false;
    // A read-only file in a read-only folder can be changed neither way, so the save must fail,
    // say so, and leave "alt\n".
    QTest::newRow("file closed to the user") << mode_t(0444) << QByteArray("alt\n") << true;
}

void TestTextSavePrint::saveIntoReadOnlyFolder()
{
    QFETCH(mode_t, fileMode);
    QFETCH(QByteArray, expected);
    QFETCH(bool, told);
    FolderFixture fx;
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    fx.folder("fest");
    const QByteArray path = fx.path("fest/liste.txt");
    writeFile(path, "alt\n");
    QVERIFY(::chmod(path.constData(), fileMode) == 0);
    // The file is written and given fileMode before 'fest' becomes 0555, since writing it needs
    // write permission on the folder.
    QVERIFY(::chmod(fx.path("fest").constData(), 0555) == 0);

    // The whole check runs inside asOrdinaryUser and comes back as one bool. A failure must happen
    // exactly when told is set, must name the path, and the file must then hold expected.
    const bool asExpected = asOrdinaryUser([&path, &expected, told] {
        const std::optional<QString> failure =
            writeWholeFile(QFile::decodeName(path), QByteArray("neu\n"));
        return bool(failure) == told && (!failure || failure->contains(QFile::decodeName(path))) &&
               readFile(path) == expected;
    });

    QVERIFY(asExpected);
    QCOMPARE(readFile(path), expected);
    // Hidden entries are listed too, so a leftover temporary or backup file beside liste.txt fails
    // the test.
    QCOMPARE(QDir(QFile::decodeName(fx.path("fest")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"liste.txt"});
    // Without write permission on 'fest', the file in it could not be deleted afterwards.
    QVERIFY(::chmod(fx.path("fest").constData(), 0755) == 0);
}

// A full disk: the old file stays whole, and the message gives the system's
// reason rather than an unknown error.
void TestTextSavePrint::saveOnFullDiskTellsSystemReason()
{
    FolderFixture fx;
    SmallDisk disk(fx.path("klein"), 64);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QByteArray victim = disk.path("victim.txt");
    const QByteArray old(7000, 'a');
    writeFile(victim, old);
    // 12 * 1024 leaves 12288 bytes free, fewer than the 14023 bytes the ASCII text takes with
    // Linux ends.
    QVERIFY(disk.fillLeaving(12 * 1024));
    TextWindow memo;
    QString text;
    // Each appended line is "Zeile n" with n the text's length so far; left(14023) then cuts the
    // text to exactly 14023 characters, possibly in mid-line.
    while (text.size() < 14023)
        text += QStringLiteral("Zeile %1\n").arg(text.size());
    memo.setText(text.left(14023));
    ScriptedDialogs dialogs;

    saveTextWindow(&memo, [&victim](QWidget *) {
        return SaveChoice{QFile::decodeName(victim), LineEnds::Linux};
    });

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Error);
    const QString shown = dialogs.shown[0].text;
    QVERIFY2(shown.contains(QFile::decodeName(victim)), qPrintable(shown));
    // The system's text for ENOSPC is taken in the local encoding, as strerror gives it.
    QVERIFY2(shown.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Unbekannter Fehler")), qPrintable(shown));
    QCOMPARE(readFile(victim), old);
}

// Three pages: the header on each, "Seite n von 3" at each foot, and every
// line, in order, on its page.
void TestTextSavePrint::printToPdf()
{
    FolderFixture fx;
    const QString pdf = QFile::decodeName(fx.path("liste.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    // perPage depends on this printer's resolution and this font; more than 10 keeps the page
    // split meaningful.
    const int perPage = printLinesPerPage(printer, font);
    QVERIFY(perPage > 10);
    QStringList lines;
    // 2 * perPage + 5 lines fill two pages and put five on the third; with perPage 60 that is 125
    // lines split 60, 60 and 5.
    for (int i = 1; i <= 2 * perPage + 5; ++i)
        lines.append(QStringLiteral("Zeile %1 Grüße").arg(i));
    // A fixed date keeps the expected header text the same on every run.
    const QDate date(2026, 3, 7);

    QCOMPARE(printText(printer, lines.join('\n') + '\n', font, Qt::darkBlue, date), 3);

    QProcess toText;
    // pdftotext with -layout writes to standard output ("-") and separates pages with form feeds;
    // the empty piece after the last form feed is dropped.
    toText.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(toText.waitForFinished(60000));
    QCOMPARE(toText.exitCode(), 0);
    QStringList pages = QString::fromUtf8(toText.readAllStandardOutput()).split('\f');
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 3);
    // simplified() makes the comparison independent of how much space the layout puts between the
    // date and the name.
    const QString header = (pageHeaderDateText(date) + QStringLiteral("   Talvex")).simplified();
    for (int p = 0; p < 3; ++p) {
        QStringList pageLines = pages[p].split('\n');
        for (QString &line : pageLines)
            line = line.simplified();
        // With blank lines gone, each page must read header first, footer last, and between them
        // its slice of lines; mid on the third page returns only the five left.
        pageLines.removeAll(QString());
        QCOMPARE(pageLines.first(), header);
        QCOMPARE(pageLines.last(), QStringLiteral("Seite %1 von 3").arg(p + 1));
        const QStringList expected = lines.mid(p * perPage, perPage);
        QCOMPARE(pageLines.mid(1, pageLines.size() - 2), expected);
    }
}

enum class PdfDamage { None, TrailingBlankLine, NoEnd, CutInHalf, BytesLostInside, Empty };
Q_DECLARE_METATYPE(PdfDamage)

void TestTextSavePrint::wholePdf_data()
{
    QTest::addColumn<PdfDamage>("damage");
    QTest::addColumn<bool>("whole");
    QTest::newRow("as written") << PdfDamage::None << true;
    // Only bytes added after the end still count as whole; every cut or loss inside must be told.
    QTest::newRow("a blank line after the end") << PdfDamage::TrailingBlankLine << true;
    QTest::newRow("cut before its end") << PdfDamage::NoEnd << false;
    QTest::newRow("cut in half") << PdfDamage::CutInHalf << false;
    QTest::newRow("bytes lost inside, end intact") << PdfDamage::BytesLostInside << false;
    QTest::newRow("empty") << PdfDamage::Empty << false;
}

// A PDF whose writing failed somewhere is told from a whole one.
void TestTextSavePrint::wholePdf()
{
    QFETCH(PdfDamage, damage);
    QFETCH(bool, whole);
    FolderFixture fx;
    const QByteArray path = fx.path("probe.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(path));
    QVERIFY(printText(printer, QStringLiteral("Zeile\n").repeated(200), QFont(), Qt::black,
                      QDate(2026, 3, 7)) > 1);
    QByteArray pdf = readFile(path);
    // A file over 4000 bytes makes the halving and the 100 bytes taken from the middle fall inside
    // its content.
    QVERIFY(pdf.size() > 4000);
    switch (damage) {
    case PdfDamage::None:
        break;
    case PdfDamage::TrailingBlankLine:
        pdf += "\r\n";
        break;
    case PdfDamage::NoEnd:
        // Dropping the last seven bytes makes the file stop before its end.
        pdf.chop(7);
        break;
    case PdfDamage::CutInHalf:
        pdf.truncate(pdf.size() / 2);
        break;
    case PdfDamage::BytesLostInside:
        // The 100 bytes come from the middle, so the file's end is still intact.
        pdf.remove(pdf.size() / 2, 100);
        break;
    case PdfDamage::Empty:
        pdf.clear();
        break;
    }

    QCOMPARE(isWholePdf(pdf), whole);
}

// Printing to a PDF file on a full disk leaves the old PDF byte for byte and
// says why; once there is room, the same print replaces it.
void TestTextSavePrint::printOnFullDiskKeepsOldPdf()
{
    FolderFixture fx;
    SmallDisk disk(fx.path("klein"), 256);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString pdf = QFile::decodeName(disk.path("liste.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QCOMPARE(printText(printer, QStringLiteral("alt\n"), QFont(), Qt::black, QDate(2026, 3, 7)),
                 1);
    }
    const QByteArray old = readFile(disk.path("liste.pdf"));
    QVERIFY(isWholePdf(old));
    // 4096 free bytes must be too few for the 300-line printout.
    QVERIFY(disk.fillLeaving(4096));
    TextWindow memo;
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines.append(QStringLiteral("Zeile %1 Grüße").arg(i));
    memo.addLines(lines);
    ScriptedDialogs dialogs;
    // The callback takes the place of the print dialog: it sends output to the same PDF file and
    // returns true to go on printing.
    const auto toPdf = [&pdf](QPrinter &printer, TextWindow *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };

    printTextWindow(&memo, toPdf);

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Error);
    const QString shown = dialogs.shown[0].text;
    QVERIFY2(shown.contains(pdf), qPrintable(shown));
    QVERIFY2(shown.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(shown));
    QCOMPARE(readFile(disk.path("liste.pdf")), old);
    // The free space is still exactly 4096 bytes, so the failed print left nothing behind on the
    // disk.
    QCOMPARE(disk.freeBytes(), qint64(4096));

    QVERIFY(disk.removeFiller());
    printTextWindow(&memo, toPdf);

    // After the filler is removed, the same print succeeds and adds no second message.
    QCOMPARE(dialogs.shown.size(), 1);
    const QByteArray printed = readFile(disk.path("liste.pdf"));
    QVERIFY(printed.startsWith("%PDF-"));
    QVERIFY(isWholePdf(printed));
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(toText.waitForFinished(60000));
    // The last of the 300 lines must be in the new PDF, so the replacement is the full printout.
    QVERIFY(toText.readAllStandardOutput().contains("Zeile 300 Grüße"));
}

// The PDF file is proposed in the documents folder, not in the folder the
// program stands in (the one last listed), and the PDF carries a title.
void TestTextSavePrint::printProposesTitledPdfInDocuments()
{
    FolderFixture fx;
    const QString listed = QFile::decodeName(fx.path("Musik"));
    QVERIFY(QDir().mkpath(listed));
    const QString before = QDir::currentPath();
    // With the current directory set to 'Musik', a proposal based on it would point there; it is
    // restored right after the print.
    QVERIFY(QDir::setCurrent(listed));
    TextWindow memo;
    memo.addLines({QStringLiteral("Lied.mp3")});
    ScriptedDialogs dialogs;
    const QString pdf = QFile::decodeName(fx.path("liste.pdf"));
    QString proposed;
    printTextWindow(&memo, [&](QPrinter &printer, TextWindow *) {
        // The name the printer holds on arrival is the proposed one; output then goes to the
        // fixture's file instead.
        proposed = printer.outputFileName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(proposed, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                           .filePath(QStringLiteral("Talvex.pdf")));
    QVERIFY(dialogs.shown.isEmpty());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    QCOMPARE(info.exitCode(), 0);
    const QString fields = QString::fromUtf8(info.readAllStandardOutput());
    static const QRegularExpression title(QStringLiteral("^Title:\\s*(.*)$"),
                                          QRegularExpression::MultilineOption);
    QCOMPARE(title.match(fields).captured(1).trimmed(), QStringLiteral("Talvex"));
}

void TestTextSavePrint::entriesInContextMenuOffDuringRun()
{
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form = shownForm1();
    QVERIFY(form);
    form->Memo1->setText(QStringLiteral("Text"));
    std::unique_ptr<QMenu> menu(form->Memo1->createContextMenu());
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    // The last two context menu entries must be saving and printing, with Ctrl+S and Ctrl+P.
    QCOMPARE(actions[actions.size() - 2]->text(), QStringLiteral("Als Textdatei speichern …"));
    QCOMPARE(actions[actions.size() - 2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(actions.last()->text(), QStringLiteral("Drucken …"));
    QCOMPARE(actions.last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    // A key the editor has a command for never reaches the window's shortcuts.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_P})
        QVERIFY(!form->Memo1->standardCommands()->boundTo(key.toCombined()));

    bool offDuringRun = true;
    int yields = 0;
    // An interval of 0 makes the run yield at every folder-list entry; the default is restored
    // after the click.
    ListingRun::setYieldInterval(0);
    // The contents run yields once per folder-list entry: each queued check
    // is handled in one of its passes.
    std::function<void()> check = [&] {
        offDuringRun = offDuringRun && !form->ActionSave->isEnabled() &&
                       !form->ActionPrint->isEnabled() && !form->ActionCatalogue->isEnabled();
        ++yields;
    };
    // The queued check can only run once the event loop is processed, which happens while the run
    // started by the click yields.
    QMetaObject::invokeMethod(form.get(), check, Qt::QueuedConnection);
    form->Button11->click();
    ListingRun::setYieldInterval(ListingRun::kYieldInterval);

    // One call shows the check ran during the run, where all three actions must have been off;
    // afterwards they must be on again.
    QCOMPARE(yields, 1);
    QVERIFY(offDuringRun);
    QVERIFY(form->ActionSave->isEnabled());
    QVERIFY(form->ActionPrint->isEnabled());
    QVERIFY(form->ActionCatalogue->isEnabled());
}

TALVEX_TEST_MAIN(TestTextSavePrint)
#include "tst_textsaveprint.moc"
