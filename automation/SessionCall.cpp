#include "automation/SessionCall.h"

#include "automation/Session.h"
#include "automation/SessionThread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace talvex::automation {

namespace {

// Starting an office and opening its first document can take a while on a
// cold machine; an ordinary member call that takes this long has hung.
int createDeadlineMs = 90'000;
int callDeadlineMs = 30'000;
constexpr int kShutdownDeadlineMs = 10'000;

int deadlineMs(CallBound bound)
{
    switch (bound) {
    case CallBound::Creation:
        return createDeadlineMs;
    case CallBound::Member:
        return callDeadlineMs;
    case CallBound::Shutdown:
        return kShutdownDeadlineMs;
    }
    return callDeadlineMs;
}

using Clock = std::chrono::steady_clock;

struct Outcome
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Value result;
    QString errorText;
    // When the call last told that it got on; the bound counts from then.
    Clock::time_point lastProgress;
};

// The outcome of the call the session thread is running, for its progress.
thread_local Outcome *runningOutcome = nullptr;

// How long the caller waits for a call's end before it serves its events
// again: short enough for paint and clipboard requests, and the bound of
// the call does not depend on any timer of the caller being delivered.
constexpr auto kServeEventsEvery = std::chrono::milliseconds(10);

} // namespace

Value runInSession(std::function<Value()> work, CallBound callBound)
{
    auto outcome = std::make_shared<Outcome>();
    outcome->lastProgress = Clock::now();
    sessionThread().post([outcome, work = std::move(work)] {
        Value result;
        QString errorText;
        runningOutcome = outcome.get();
        try {
            result = work();
        } catch (const std::exception &error) {
            errorText = QString::fromUtf8(error.what());
            if (errorText.isEmpty())
                errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        } catch (...) {
            errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        }
        runningOutcome = nullptr;
        {
            std::lock_guard lock(outcome->mutex);
            outcome->result = std::move(result);
            outcome->errorText = errorText;
            outcome->done = true;
        }
        outcome->finished.notify_all();
    });

    const auto bound = std::chrono::milliseconds(deadlineMs(callBound));
    for (;;) {
        Clock::time_point deadline;
        {
            std::unique_lock lock(outcome->mutex);
            outcome->finished.wait_for(lock, kServeEventsEvery,
                                       [&outcome] { return outcome->done; });
            if (outcome->done) {
                if (!outcome->errorText.isEmpty())
                    throw Error(outcome->errorText);
                return std::move(outcome->result);
            }
            // From when the call was asked for, or when it last got on.
            deadline = outcome->lastProgress + bound;
        }
        if (Clock::now() >= deadline)
            throw Error(QStringLiteral("Die Anwendung antwortet nicht (Zeitlimit überschritten)"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void reportProgress()
{
    if (Outcome *outcome = runningOutcome) {
        std::lock_guard lock(outcome->mutex);
        outcome->lastProgress = Clock::now();
    }
}

void setDeadlinesForTesting(int createMs, int callMs)
{
    createDeadlineMs = createMs;
    callDeadlineMs = callMs;
}

} // namespace talvex::automation
