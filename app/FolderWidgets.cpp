/*
 * Builds the folder list and the drive selector that steers it. DirectoryListBox keeps the
 * FolderListEntry list for the open folder and its volume root. openFolderAt first makes the
 * folder current, then rebuilds the items and emits folderOpened. DriveComboBox listens for that
 * signal, remembers the last folder per volume root, and refills its entries from the list's
 * volume source. Picking a volume calls openFolderAt in turn. Double-click and Return go through
 * runHandler, so a Failure thrown while opening a folder is reported rather than escaping the
 * event.
 */
#include "app/FolderWidgets.h"

#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "platform/NameText.h"
#include "platform/Volumes.h"
#include "platform/widgets/FailureReport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace talvex {

namespace {

// kLineHeight fixes every row's height. kDepthRole carries each entry's depth in the item data for
// the delegate.
constexpr int kLineHeight = 16;
constexpr int kIndent = 8;
constexpr int kDepthRole = Qt::UserRole + 1;

// Draws each folder indented by its depth, the way a folder tree reads.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        // For example, depth 2 moves the left edge, and with it the icon and text, 16 pixels to
        // the right.
        indented.rect.setLeft(option.rect.left() + kIndent * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kLineHeight);
        return size;
    }
};

} // namespace

// The mounted volumes start from mountedVolumes; setVolumeSource can replace that source later.
DirectoryListBox::DirectoryListBox(QWidget *parent) : QListWidget(parent), m_volumes(mountedVolumes)
{
    setItemDelegate(new IndentDelegate(this));
    // Uniform sizes hold because the delegate's sizeHint always returns the same height.
    setUniformItemSizes(true);
    setIconSize(QSize(14, 14));
    // Double-click opens; a single click only selects, whatever the style says.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { runHandler([&] { openEntry(row(item)); }); });
}

QString DirectoryListBox::entryText(int index) const
{
    // The bounds are checked against m_entries, whose size is what count() reports.
    if (index < 0 || index >= count())
        throw Failure(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    return m_entries[size_t(index)].text;
}

QByteArray DirectoryListBox::entryRawName(int index) const
{
    // Called only for its index check, which throws on a bad index; its result is discarded.
    entryText(index);
    return namePart(m_entries[size_t(index)].path);
}

QStringList DirectoryListBox::entryTexts() const
{
    QStringList texts;
    texts.reserve(count());
    for (const FolderListEntry &entry : m_entries)
        texts.append(entry.text);
    return texts;
}

void DirectoryListBox::openFolderAt(QByteArray path)
{
    QString reason;
    // Nothing has changed yet when this throws, so the members and items still describe the
    // previous folder.
    if (!setCurrentFolder(path, &reason))
        throw Failure(displayName(path) + QStringLiteral(": ") + reason);

    m_openFolder = path;
    m_volumeRoot = volumeRootOf(path, m_volumes());
    m_entries = folderListEntries(path, m_volumeRoot);

    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    int openRow = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const FolderListEntry &entry = m_entries[i];
        // Every entry whose path is a prefix of the open folder's path, the folder itself
        // included, gets the open icon.
        const bool onOpenPath = path.startsWith(entry.path);
        // Set up before it joins the list: an item in the list looks itself
        // up among all the others whenever its data changes.
        auto *item = new QListWidgetItem(onOpenPath ? openIcon : closedIcon, entry.text);
        item->setData(kDepthRole, entry.depth);
        addItem(item);
        // If no entry equals the path, the first row stays current.
        if (entry.path == path)
            openRow = int(i);
    }
    setCurrentRow(openRow);
    Q_EMIT folderOpened(m_volumeRoot, m_openFolder);
}

void DirectoryListBox::openEntry(int row)
{
    // Out-of-range rows, such as -1 when nothing is current, are ignored.
    if (row >= 0 && row < count())
        openFolderAt(m_entries[size_t(row)].path);
}

void DirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter open the current row; every other key keeps
    // its default behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        runHandler([this] { openEntry(currentRow()); });
        return;
    }
    QListWidget::keyPressEvent(event);
}

DriveComboBox::DriveComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, handler(this, &DriveComboBox::volumePicked));
}

void DriveComboBox::bindTo(DirectoryListBox *folderList)
{
    // fillVolumes and volumePicked dereference m_folderList, so bindTo must come before the box is
    // used.
    m_folderList = folderList;
    connect(folderList, &DirectoryListBox::folderOpened, this, &DriveComboBox::folderOpened);
    fillVolumes();
}

void DriveComboBox::showPopup()
{
    // Volumes come and go (a stick plugged in); the list is read when it is opened.
    fillVolumes();
    QComboBox::showPopup();
}

void DriveComboBox::fillVolumes()
{
    // Signals are blocked while the box is rebuilt. If the list's volume root is not among the
    // volumes, findData gives -1 and nothing is selected.
    const QSignalBlocker quiet(this);
    clear();
    for (const QByteArray &root : m_folderList->volumes())
        addItem(displayName(root), root);
    setCurrentIndex(findData(m_folderList->volumeRoot()));
}

void DriveComboBox::volumePicked(int index)
{
    const QByteArray root = itemData(index).toByteArray();
    // Without a remembered folder for that root, the root itself is opened.
    const QByteArray last = m_lastFolder.value(root, root);
    try {
        m_folderList->openFolderAt(last);
    } catch (const Failure &) {
        // The folder last opened there may be gone by now; the root still opens.
        if (last == root)
            throw;
        m_folderList->openFolderAt(root);
    }
}

void DriveComboBox::folderOpened(const QByteArray &volumeRoot, const QByteArray &path)
{
    // A later folder on the same volume replaces the earlier one.
    m_lastFolder.insert(volumeRoot, path);
    int index = findData(volumeRoot);
    if (index < 0) {
        // A root the box does not know yet, such as a volume mounted since the last fill, triggers
        // a refill.
        fillVolumes();
        index = findData(volumeRoot);
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

} // namespace talvex
