#pragma once

#include <QtGlobal>

namespace talvex {

// Attribute bits of a found entry. System and volume label are never set on
// Linux; they exist so that attribute masks keep their meaning.
enum Attribute : quint32 {
    AttrReadOnly = 1, // the user may not write it
    AttrHidden = 2,   // the name begins with "."
    AttrSystem = 4,
    AttrVolumeId = 8,
    AttrDirectory = 16, // a folder, or a symbolic link to one
    AttrArchive = 32,   // a regular file
};

// The attribute masks the listings search with.
enum AttributeMask : quint32 {
    // 63: every entry, hidden ones, "." and ".." included.
    MaskEverything =
        AttrReadOnly | AttrHidden | AttrSystem | AttrVolumeId | AttrDirectory | AttrArchive,
    // 47: every entry but folders.
    MaskNoFolders = MaskEverything & ~AttrDirectory,
    // 16: folders and plain files, but nothing hidden, system or a volume label.
    MaskNothingHidden = AttrDirectory,
};

// An entry is passed over when it carries one of these that the attribute mask lacks.
inline bool passesAttributeMask(quint32 attributes, quint32 attributeMask)
{
    return !(attributes & (AttrHidden | AttrSystem | AttrVolumeId | AttrDirectory) &
             ~attributeMask);
}

} // namespace talvex
