#include "automation/writer/UnoErrors.h"

#include "automation/writer/WriterLog.h"

#include <QRegularExpression>

namespace talvex::automation::writer {

QString toQString(const OUString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
}

OUString toOUString(const QString &text)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), text.size());
}

namespace {

// The office puts where in its sources an exception was made in front of its
// text ("at ./sfx2/source/doc/sfxbasemodel.cxx:2980: ..."); that is no help to the user.
QString messageOf(const css::uno::Exception &exception)
{
    static const QRegularExpression location(QStringLiteral("^at \\S+:\\d+:?\\s*"));
    return toQString(exception.Message).remove(location).trimmed();
}

} // namespace

void throwUnoFailure(const QString &member, const css::uno::Exception &exception, bool disposed)
{
    // The office's own words are English and about its inner workings; they
    // help whoever looks into a fault, not the user.
    const QString message = messageOf(exception);
    if (!message.isEmpty())
        qCWarning(writerLog, "%s: LibreOffice: %s", qPrintable(member), qPrintable(message));
    if (disposed) {
        throw Error(QStringLiteral("%1: Das Writer-Dokument oder LibreOffice ist nicht mehr "
                                   "erreichbar.")
                        .arg(member));
    }
    throw Error(QStringLiteral("%1: LibreOffice meldet einen Fehler.").arg(member));
}

} // namespace talvex::automation::writer
