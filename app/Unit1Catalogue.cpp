// The catalogue of the open folder, saved from the folder list's context menu:
// the walk runs under the listings' run control and writes into a new file
// that takes the chosen name only once the catalogue is complete.

#include "app/FolderWidgets.h"
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "listing/Catalogue.h"
#include "listing/CatalogueTexts.h"
#include "listing/ListingTexts.h"
#include "output/TextSave.h"
#include "platform/FileReplacement.h"
#include "platform/NameText.h"
#include "platform/widgets/MessageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace talvex {

namespace {

const CatalogueFormat kFormats[] = {CatalogueFormat::Text, CatalogueFormat::Csv,
                                    CatalogueFormat::Json, CatalogueFormat::Html,
                                    CatalogueFormat::Markdown};

class NoOutput : public CatalogueOutput
{
public:
    void write(QByteArrayView) override {}
};

// The formats offered: those that have a writer in this build.
QList<CatalogueFormat> formatsOffered()
{
    QList<CatalogueFormat> formats;
    NoOutput out;
    for (CatalogueFormat format : kFormats) {
        CatalogueOptions options;
        options.format = format;
        if (makeCatalogueWriter(options, out))
            formats << format;
    }
    return formats;
}

// Kept for this run only, as nothing else of the program is kept.
QString lastCatalogueFolder;
CatalogueFormat lastCatalogueFormat = CatalogueFormat::Text;

struct CatalogueChoice
{
    QString fileName;
    CatalogueFormat format = CatalogueFormat::Text;
};

// The format a typed suffix names, else the one of the file type chosen.
CatalogueFormat formatOf(const QList<CatalogueFormat> &offered, const QString &fileName,
                         const QString &nameFilter)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (CatalogueFormat format : offered) {
        if (suffix.compare(catalogueFileSuffix(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    for (CatalogueFormat format : offered) {
        if (nameFilter == catalogueFileFilter(format))
            return format;
    }
    return CatalogueFormat::Text;
}

std::optional<CatalogueChoice> askCatalogueFile(QWidget *parent, const QByteArray &folder)
{
    const QList<CatalogueFormat> offered = formatsOffered();
    QFileDialog dialog(parent, QStringLiteral("Katalog speichern"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (CatalogueFormat format : offered)
        filters << catalogueFileFilter(format);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(catalogueFileFilter(lastCatalogueFormat));
    // A name typed without a suffix gets the one of the file type chosen.
    dialog.setDefaultSuffix(catalogueFileSuffix(lastCatalogueFormat));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &offered](const QString &filter) {
            dialog.setDefaultSuffix(catalogueFileSuffix(formatOf(offered, {}, filter)));
        });
    dialog.setDirectory(lastCatalogueFolder.isEmpty() ? QDir::homePath() : lastCatalogueFolder);
    const QString name = displayName(folder.mid(folder.lastIndexOf('/') + 1));
    dialog.selectFile(name.isEmpty() ? QStringLiteral("Katalog") : name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    CatalogueChoice choice;
    choice.fileName = dialog.selectedFiles().constFirst();
    choice.format = formatOf(offered, choice.fileName, dialog.selectedNameFilter());
    return choice;
}

// The catalogue's bytes go into the new file.
class ReplacementOutput : public CatalogueOutput
{
public:
    explicit ReplacementOutput(FileReplacement &file) : m_file(file) {}
    void write(QByteArrayView bytes) override { m_file.write(bytes); }

private:
    FileReplacement &m_file;
};

QString stoppedText(const QString &fileName, Stop stop)
{
    const QString why = stop == Stop::ByWatchdog
                            ? QStringLiteral("Die Programmkontrolle hat den Katalog abgebrochen.")
                            : QStringLiteral("Der Katalog wurde abgebrochen.");
    return saveFailureText(fileName, why);
}

} // namespace

void TForm1::SaveCatalogueClick()
{
    const QString mask = ComboBox1->currentText();
    if (mask.isEmpty()) {
        messageDlg(noFilterText(), DialogKind::Error, DialogButtons::Ok);
        return;
    }
    const QByteArray folder = DirectoryListBox1->openFolder();
    const std::optional<CatalogueChoice> choice = askCatalogueFile(this, folder);
    if (!choice)
        return;
    lastCatalogueFolder = QFileInfo(choice->fileName).absolutePath();
    lastCatalogueFormat = choice->format;

    FileReplacement file(nativeName(choice->fileName));
    if (const auto &failure = file.failure()) {
        messageDlg(saveFailureText(choice->fileName, failure->reason), DialogKind::Error,
                   DialogButtons::Ok);
        return;
    }
    CatalogueOptions options;
    options.format = choice->format;
    options.filter = mask;
    options.label = ComboBox2->currentText();
    options.perLine = CheckBox1->isChecked();
    // Written inside the tree it lists, the new file is no part of it.
    options.excludes << QFile::decodeName(file.scratchName());
    ReplacementOutput out(file);
    const std::unique_ptr<CatalogueWriter> writer = makeCatalogueWriter(options, out);

    ListingRun run(*this, ListingRun::Kind::Catalogue);
    run.switchWatchdogOn();
    const Stop stop = writeCatalogue(run, options, folder, *writer);
    run.endYields();
    run.switchWatchdogOff();
    run.showEnded();
    if (stop != Stop::None) {
        file.abandon();
        messageDlg(stoppedText(choice->fileName, stop), DialogKind::Information, DialogButtons::Ok);
        return;
    }
    if (const auto failure = file.commit())
        messageDlg(saveFailureText(choice->fileName, failure->reason), DialogKind::Error,
                   DialogButtons::Ok);
}

} // namespace talvex
