#pragma once

#include <QByteArrayList>

class QMimeData;

namespace talvex {

// The files and folders of one drop from the file manager, as full paths in
// the file system's own bytes. Items that are not local files are not part
// of it. Valid until released.
class DropData
{
public:
    explicit DropData(const QMimeData *mimeData);

    int count() const { return int(m_paths.size()); }
    // The whole path, however long; an index outside the drop is an error.
    QByteArray path(int index) const;
    void release() { m_paths.clear(); }

private:
    QByteArrayList m_paths;
};

} // namespace talvex
