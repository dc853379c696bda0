#pragma once

#include <QProcess>

// Ends a program a test started: asked first, then killed, so no test leaves
// one running.
inline void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
