#include "output/TextPrint.h"

#include "output/PageHeader.h"
#include "output/TextSave.h"
#include "platform/MemoryFile.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace talvex {

namespace {

// What the page header and footer take, in lines of the body's font.
const int kHeaderLines = 2;
const int kFooterLines = 2;

// A PDF's title, and the name its file is proposed under.
const QString kPdfTitle = QStringLiteral("Talvex");

QString pageFooter(int page, int pages)
{
    return QStringLiteral("Seite %1 von %2").arg(page).arg(pages);
}

int linesPerPage(const QRect &page, const QFontMetrics &metrics)
{
    return qMax(1, page.height() / metrics.lineSpacing() - kHeaderLines - kFooterLines);
}

} // namespace

QStringList printedLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QFont printFont(const QFont &windowFont)
{
    QFont font = windowFont;
    if (windowFont.pixelSize() > 0)
        font.setPointSizeF(windowFont.pixelSize() * 72.0 / 96.0);
    return font;
}

int printLinesPerPage(QPrinter &printer, const QFont &windowFont)
{
    return linesPerPage(printer.pageLayout().paintRectPixels(printer.resolution()),
                        QFontMetrics(printFont(windowFont), &printer));
}

// Drawn here rather than through QsciPrinter: its page hook is not told the
// page count the footer names, and Scintilla's own line height would move
// lines to other pages.
int printText(QPrinter &printer, const QString &text, const QFont &windowFont, const QColor &colour,
              const QDate &date)
{
    const QStringList lines = printedLines(text);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QFont font = printFont(windowFont);
    QFont frameFont = font;
    frameFont.setUnderline(false);
    frameFont.setStrikeOut(false);
    const QRect page = painter.viewport();
    const QFontMetrics metrics(font, &printer);
    const int spacing = metrics.lineSpacing();
    const int perPage = linesPerPage(page, metrics);
    const int pages = qMax(1, int((lines.size() + perPage - 1) / perPage));
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.setPen(Qt::black);
        painter.setFont(frameFont);
        painter.drawText(QRect(0, 0, page.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter,
                         pageHeaderText(date));
        painter.drawText(QRect(0, page.height() - spacing, page.width(), spacing),
                         Qt::AlignHCenter | Qt::AlignVCenter, pageFooter(p + 1, pages));
        painter.setPen(colour);
        painter.setFont(font);
        int y = kHeaderLines * spacing + metrics.ascent();
        const qsizetype last = qMin(lines.size(), qsizetype(p + 1) * perPage);
        for (qsizetype i = qsizetype(p) * perPage; i < last; ++i, y += spacing)
            painter.drawText(0, y, lines[i]);
    }
    return painter.end() ? pages : 0;
}

bool isWholePdf(const QByteArray &bytes)
{
    // Where the writer believes its table to be, counted from what it handed
    // on: a byte lost on the way moves the table away from that place.
    static const QRegularExpression end(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch match = end.match(QString::fromLatin1(bytes.right(64)));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qsizetype table = match.captured(1).toLongLong(&ok);
    return ok && table < bytes.size() && bytes.mid(table, 4) == "xref";
}

std::optional<QString> printOut(QPrinter &printer, const QString &text, const QFont &windowFont,
                                const QColor &colour, const QDate &date)
{
    const QString fileName = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || fileName.isEmpty()) {
        if (printText(printer, text, windowFont, colour, date) == 0)
            return QStringLiteral("Der Drucker „%1“ kann nicht benutzt werden.")
                .arg(printer.printerName().isEmpty() ? fileName : printer.printerName());
        return std::nullopt;
    }
    // The PDF writer reports no failed write, and would leave a cut file in
    // place of the old one.
    MemoryFile scratch;
    if (scratch.path().isEmpty())
        return saveFailureText(fileName, scratch.failureReason());
    printer.setOutputFileName(scratch.path());
    const bool printed = printText(printer, text, windowFont, colour, date) > 0;
    printer.setOutputFileName(fileName);
    const std::optional<QByteArray> bytes = scratch.bytes();
    if (!bytes)
        return saveFailureText(fileName, scratch.failureReason());
    if (!printed || !isWholePdf(*bytes))
        return saveFailureText(
            fileName, QStringLiteral("Die PDF-Datei konnte nicht vollständig erzeugt werden."));
    return writeWholeFile(fileName, *bytes);
}

bool askPrinter(QPrinter &printer, TextWindow *memo)
{
    QPrintDialog dialog(&printer, memo->window());
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    if (memo->hasSelectedText())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

void proposePdfFile(QPrinter &printer)
{
    printer.setDocName(kPdfTitle);
    // Qt's dialog would propose the current folder, which is the folder last
    // listed here; a printout is a document of the user's.
    printer.setOutputFileName(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(kPdfTitle + QStringLiteral(".pdf")));
    // A file name makes the PDF writer the printer; the default printer stays
    // the one offered first.
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!defaultPrinter.isEmpty())
        printer.setPrinterName(defaultPrinter);
}

} // namespace

void printTextWindow(TextWindow *memo, const std::function<bool(QPrinter &, TextWindow *)> &ask)
{
    QPrinter printer(QPrinter::HighResolution);
    proposePdfFile(printer);
    if (!ask(printer, memo))
        return;
    // The selection when there is one, whatever range the dialog offers.
    if (const auto failure = printOut(printer, textToHandOn(memo), memo->textFont(),
                                      memo->textColour(), QDate::currentDate()))
        messageDlg(*failure, DialogKind::Error, DialogButtons::Ok);
}

} // namespace talvex
