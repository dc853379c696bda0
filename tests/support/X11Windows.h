#pragma once

// Looks at an X server's windows from outside, as another X client, through
// xwininfo.

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QWindow>

// xwininfo's output on the given display (the process's own when empty).
inline QString runXwininfo(const QStringList &args, const QString &display = {})
{
    QProcess p;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(environment);
    }
    p.start(QStringLiteral("xwininfo"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Every top-level window with exactly this title that is actually viewable.
inline QList<WId> viewableWindowsTitled(const QString &title, const QString &display = {})
{
    const QRegularExpression line(
        QStringLiteral(R"(^\s*(0x[0-9a-fA-F]+) "%1":)").arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    QList<WId> found;
    auto it =
        line.globalMatch(runXwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}, display));
    while (it.hasNext()) {
        const QString id = it.next().captured(1);
        if (runXwininfo({QStringLiteral("-id"), id}, display).contains(QLatin1String("IsViewable")))
            found.append(static_cast<WId>(id.toULongLong(nullptr, 16)));
    }
    return found;
}
