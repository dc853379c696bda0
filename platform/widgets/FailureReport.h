#pragma once

#include "platform/Failure.h"

#include <QString>

#include <exception>

namespace talvex {

// The report's text: a full stop is appended when the text ends in a
// character above the full stop's code.
QString failureReportText(const QString &errorText);

// The stop box with the error's text, titled with the application title.
void reportFailure(const QString &errorText);

// Runs a handler. An error that escapes it ends it at the failing step and is
// reported; the program goes on. Every handler runs behind this, so that no
// error travels through the toolkit's own frames, which were not made for it.
template <typename Work> void runHandler(Work &&work) noexcept
{
    try {
        work();
    } catch (const Failure &failure) {
        reportFailure(failure.text());
    } catch (const std::exception &error) {
        reportFailure(QString::fromLocal8Bit(error.what()));
    }
}

// A handler method as a slot that runs it behind runHandler.
template <typename Receiver, typename... Args>
auto handler(Receiver *receiver, void (Receiver::*method)(Args...))
{
    return [receiver, method](Args... args) { runHandler([&] { (receiver->*method)(args...); }); };
}

} // namespace talvex
