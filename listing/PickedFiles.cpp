/*
 * Turns the open-file dialog's picked paths into window lines, keeping only each name part with
 * its control characters taken out.
 */
#include "listing/PickedFiles.h"

#include "platform/NameText.h"

namespace talvex {

QStringList pickedFileLines(const QStringList &paths, bool perLine)
{
    // With no paths, per-line form gives a single empty line and one-line form gives two.
    QStringList lines{QString()};
    QString joined;
    for (const QString &path : paths) {
        const QString name = withoutControlCharacters(namePart(path));
        if (perLine)
            lines.append(name);
        else
            joined += name + QStringLiteral(" ; ");
    }
    if (!perLine)
        lines.append(joined);
    return lines;
}

} // namespace talvex
