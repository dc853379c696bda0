#include "automation/writer/UnoErrors.h"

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
    const QString message = messageOf(exception);
    if (disposed) {
        QString text = QStringLiteral("%1: Das Writer-Dokument oder LibreOffice ist nicht mehr "
                                      "erreichbar.")
                           .arg(member);
        if (!message.isEmpty())
            text += QStringLiteral(" (%1)").arg(message);
        throw Error(text);
    }
    if (message.isEmpty())
        throw Error(QStringLiteral("%1: LibreOffice meldet einen Fehler.").arg(member));
    throw Error(QStringLiteral("%1: LibreOffice meldet: %2").arg(member, message));
}

} // namespace talvex::automation::writer
