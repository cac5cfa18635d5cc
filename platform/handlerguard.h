// Event handlers run their bodies through these: an exception must never unwind into Qt's event loop,
// so one thrown below a handler (an allocation, a library) ends that handler as its error.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <utility>

namespace handler {

// The message of the exception being handled, empty for one that is not a std::exception.
// Only meaningful inside a catch block.
inline QString caughtText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// Leaves the reason a handler ended on on stderr, where a maintainer finds it; the window says nothing.
inline void logStopped(const QString& text) {
    qWarning("%s: a handler stopped: %s", qUtf8Printable(QCoreApplication::applicationName()),
             qUtf8Printable(text.isEmpty() ? QStringLiteral("an exception without a message") : text));
}

// Runs body and returns its result; when it throws, returns onError(message) instead. The body comes
// last so that a handler still reads as one block. An error report that itself throws ends the program
// rather than unwinding into the event loop.
template <typename OnError, typename Body>
auto guarded(OnError&& onError, Body&& body) noexcept -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return std::forward<OnError>(onError)(caughtText());
    }
}

// Runs body; an exception ends it there with nothing shown, as if the rest had not been asked for. Its
// reason goes to stderr.
template <typename Body>
void quietly(Body&& body) noexcept {
    guarded(logStopped, std::forward<Body>(body));
}

}  // namespace handler
