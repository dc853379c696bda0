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
    const QList<CatalogueFormat> offered = catalogueFormats();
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

// The run's host, which also ends the walk once the file has failed: the
// rest of a big tree would be walked for nothing.
class CatalogueHost : public RunHost
{
public:
    CatalogueHost(ListingRun &run, const FileReplacement &file) : m_run(run), m_file(file) {}
    Stop stopState() override { return m_file.failure() ? Stop::ByUser : m_run.stopState(); }
    qint32 nameCount() const override { return m_run.nameCount(); }
    void addNames(qint32 names) override { m_run.addNames(names); }
    void showCount(const QString &text) override { m_run.showCount(text); }
    void yield() override { m_run.yield(); }
    void folderSkipped(const QString &path, FolderSkip why, int error) override
    {
        m_run.folderSkipped(path, why, error);
    }

private:
    ListingRun &m_run;
    const FileReplacement &m_file;
};

QString stoppedText(const QString &fileName, Stop stop)
{
    const QString why = stop == Stop::ByWatchdog
                            ? QStringLiteral("Die Programmkontrolle hat den Katalog abgebrochen.")
                            : QStringLiteral("Der Katalog wurde abgebrochen.");
    return saveFailureText(fileName, why);
}

// Walks `folder` into `file` under the listings' run control; why it
// stopped, Stop::None when the catalogue is whole.
Stop runCatalogue(RunWindow &window, FileReplacement &file, CatalogueOptions options,
                  const QByteArray &folder)
{
    // Written inside the tree it lists, the new file is no part of it.
    options.excludes << QFile::decodeName(file.scratchName());
    ReplacementOutput out(file);
    std::unique_ptr<CatalogueWriter> writer = makeCatalogueWriter(options, out);
    ListingRun run(window, ListingRun::Kind::Catalogue);
    run.switchWatchdogOn();
    CatalogueHost host(run, file);
    const Stop stop = writeCatalogue(host, options, folder, *writer);
    run.endYields();
    run.switchWatchdogOff();
    run.showEnded();
    // Whatever a writer still holds reaches the file before it is judged.
    writer.reset();
    return stop;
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
    const Stop stop = runCatalogue(*this, file, options, folder);
    if (stop != Stop::None && !file.failure()) {
        file.abandon();
        messageDlg(stoppedText(choice->fileName, stop), DialogKind::Information, DialogButtons::Ok);
        return;
    }
    if (const auto failure = file.commit())
        messageDlg(saveFailureText(choice->fileName, failure->reason), DialogKind::Error,
                   DialogButtons::Ok);
}

} // namespace talvex
