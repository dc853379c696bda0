#pragma once

#include "platform/FileReplace.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace talvex {

// A file too big to hold in memory, written piece by piece, that takes the
// place of the file at a path only once it is complete: until commit, and
// after a failure or an abandon, the old file stays exactly as it was and
// nothing new is left beside it.
//
// The names and what is refused are replaceFile's: a symbolic link is
// followed and stays a link, one that leads nowhere is refused, and so is
// anything that is not a regular file. The new file is written beside the
// old one and renamed over it, with its owner, group and mode. Where
// replaceFile would write in place instead — a file with other names (hard
// links), one whose owner or group a new file cannot be given, one in a
// folder we may not write to — this refuses before the first byte: writing
// in place needs the old bytes kept for a failure, and a file of this size
// cannot keep them. So a refusal comes before a long run, not after it.
class FileReplacement
{
public:
    // Looks at what the path names and opens the new file beside it;
    // failure() says why when it could not.
    explicit FileReplacement(const QByteArray &path);
    // Abandons what was not committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Why the file is not or will not be replaced: the first failure, in German.
    const std::optional<ReplaceFailure> &failure() const { return m_failure; }
    // The new file's own name in its folder, while it is being written;
    // empty once it is gone or when it could not be made.
    QByteArray scratchName() const;

    // Adds bytes at the end; after a failure this does nothing.
    void write(QByteArrayView bytes);
    // Puts the complete file in the old one's place, or says why not; the
    // old file stays as it was on every failure.
    std::optional<ReplaceFailure> commit();
    // Removes the new file; the old one was never touched.
    void abandon();

private:
    bool flush();
    void fail(int error);
    void closeAndRemove();

    QByteArray m_target;
    bool m_targetExisted = false;
    mode_t m_mode = 0;
    QByteArray m_scratch;
    int m_fd = -1;
    QByteArray m_buffer;
    std::optional<ReplaceFailure> m_failure;
};

} // namespace talvex
