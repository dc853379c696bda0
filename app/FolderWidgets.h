#pragma once

#include "listing/FolderList.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>

#include <functional>

namespace talvex {

// The folder list: the open folder's volume root, its path, its subfolders.
// Opening a folder makes it the process's current folder.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    // The entry's text as the listings read it; an index outside the list is an error.
    QString entryText(int index) const;
    QStringList entryTexts() const;
    // The entry's last path component in the file system's bytes; the same index rule.
    QByteArray entryRawName(int index) const;
    const QByteArray &openFolder() const { return m_openFolder; }
    const QByteArray &volumeRoot() const { return m_volumeRoot; }

    // Where the mounted volumes come from; tests put a fixed list in place.
    void setVolumeSource(std::function<QList<QByteArray>()> source)
    {
        m_volumes = std::move(source);
    }
    QList<QByteArray> volumes() const { return m_volumes(); }

    // Throws a Failure with the system's reason when the folder cannot be
    // made current; the list then stays as it was. The path is taken by value:
    // callers hand in paths of the entries this replaces.
    void openFolderAt(QByteArray path);

Q_SIGNALS:
    void folderOpened(const QByteArray &volumeRoot, const QByteArray &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openEntry(int row);

    std::function<QList<QByteArray>()> m_volumes;
    std::vector<FolderListEntry> m_entries;
    QByteArray m_openFolder;
    QByteArray m_volumeRoot;
};

// The drive selector: one entry per mounted volume. Picking a volume opens
// the folder last opened on it in this run, else its root.
class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget *parent = nullptr);
    void bindTo(DirectoryListBox *folderList);

    void showPopup() override;

private:
    void fillVolumes();
    void volumePicked(int index);
    void folderOpened(const QByteArray &volumeRoot, const QByteArray &path);

    DirectoryListBox *m_folderList = nullptr;
    QHash<QByteArray, QByteArray> m_lastFolder;
};

} // namespace talvex
