#pragma once

// Reads the X clipboard through xclip, a separate X client. This process owns
// the clipboard and must answer xclip's request meanwhile, so the event loop
// runs while waiting.

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// The clipboard's content as xclip writes it, with the given extra arguments
// (e.g. "-t", "TARGETS"); empty with *ok false when xclip fails or hangs.
inline QByteArray readWithXclip(const QStringList &extraArguments, bool *ok, int timeoutMs = 20000)
{
    QProcess xclip;
    QByteArray output;
    QObject::connect(&xclip, &QProcess::readyReadStandardOutput,
                     [&] { output += xclip.readAllStandardOutput(); });
    xclip.start(QStringLiteral("xclip"),
                QStringList{QStringLiteral("-o"), QStringLiteral("-selection"),
                            QStringLiteral("clipboard")} +
                    extraArguments);
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (xclip.state() != QProcess::NotRunning)
        loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished(2000);
        *ok = false;
        return {};
    }
    output += xclip.readAllStandardOutput();
    *ok = xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0;
    return output;
}
