#pragma once

#include <QByteArray>
#include <QList>

namespace talvex {

// Mount points of real file systems and network shares, as the kernel's
// mount table (the text of /proc/self/mountinfo) lists them, without pseudo
// file systems and without duplicates. "/" always comes first.
QList<QByteArray> volumesFromMountInfo(const QByteArray &mountInfo);

// The volumes mounted now.
QList<QByteArray> mountedVolumes();

// The volume an absolute path lies on: the longest volume root that is the
// path or one of its parents; "/" when none is.
QByteArray volumeRootOf(const QByteArray &absolutePath, const QList<QByteArray> &volumes);
// The same from the kernel's mount table alone: no mount point is looked at,
// so a stalled network share elsewhere cannot hold the caller up.
QByteArray volumeRootOf(const QByteArray &absolutePath);

} // namespace talvex
