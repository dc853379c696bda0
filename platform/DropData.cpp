#include "platform/DropData.h"

#include "platform/Failure.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

namespace talvex {

namespace {

bool isOnThisMachine(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() || host == QLatin1String("localhost") ||
           host == QSysInfo::machineHostName();
}

} // namespace

DropData::DropData(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasUrls())
        return;
    for (const QUrl &url : mimeData->urls()) {
        if (!url.isLocalFile() || !isOnThisMachine(url))
            continue;
        // toLocalFile() would decode the bytes as UTF-8 and lose a name that
        // is not; the percent-encoded form still holds them exactly.
        m_paths.append(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
}

QByteArray DropData::path(int index) const
{
    if (index < 0 || index >= m_paths.size())
        throw Failure(QStringLiteral("Kein abgelegtes Element mit der Nummer %1").arg(index));
    return m_paths.at(index);
}

} // namespace talvex
