#pragma once

// Reads the X clipboard through xclip, a separate X client. This process owns
// the clipboard and must answer xclip's request meanwhile, so the event loop
// runs while waiting.

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

// Runs xclip with the given extra arguments (e.g. "-t", "TARGETS") and its
// output going to a file; false when it fails or does not end in time.
// `selection` is X's name for it: "clipboard" or "primary".
inline bool runXclip(const QStringList &extraArguments, const QString &outputPath,
                     int timeoutMs = 20000, const QString &selection = QStringLiteral("clipboard"))
{
    QProcess xclip;
    xclip.setStandardOutputFile(outputPath);
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"),
                QStringList{QStringLiteral("-o"), QStringLiteral("-selection"), selection} +
                    extraArguments);
    if (xclip.state() != QProcess::NotRunning)
        loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished(2000);
        return false;
    }
    return xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0;
}

// The clipboard's content as xclip writes it; empty with *ok false on failure.
inline QByteArray readWithXclip(const QStringList &extraArguments, bool *ok,
                                const QString &selection = QStringLiteral("clipboard"))
{
    QTemporaryFile output;
    *ok = output.open() && runXclip(extraArguments, output.fileName(), 20000, selection);
    if (!*ok)
        return {};
    QFile written(output.fileName());
    *ok = written.open(QIODevice::ReadOnly);
    return written.readAll();
}
