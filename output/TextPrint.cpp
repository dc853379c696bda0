#include "output/TextPrint.h"

#include "output/TextSave.h"
#include "output/WordExport.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace talvex {

namespace {

// What the page header and footer take, in lines of the body's font.
const int kHeaderLines = 2;
const int kFooterLines = 2;

QString pageHeader(const QDate &date)
{
    return wordHeaderDateText(date) + QStringLiteral("   Talvex ");
}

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
                         pageHeader(date));
        painter.drawText(QRect(0, page.height() - spacing, page.width(), spacing),
                         Qt::AlignHCenter | Qt::AlignVCenter, pageFooter(p + 1, pages));
        painter.setPen(colour);
        painter.setFont(font);
        int y = kHeaderLines * spacing + metrics.ascent();
        const qsizetype last = qMin(lines.size(), qsizetype(p + 1) * perPage);
        for (qsizetype i = qsizetype(p) * perPage; i < last; ++i, y += spacing)
            painter.drawText(0, y, lines[i]);
    }
    painter.end();
    return pages;
}

void printTextWindow(TextWindow *memo)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, memo->window());
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    if (memo->hasSelectedText())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The selection when there is one, whatever range the dialog offers.
    if (printText(printer, textToHandOn(memo), memo->textFont(), memo->textColour(),
                  QDate::currentDate()) == 0)
        messageDlg(QStringLiteral("Der Drucker „%1“ kann nicht benutzt werden.")
                       .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                            : printer.printerName()),
                   DialogKind::Error, DialogButtons::Ok);
}

} // namespace talvex
