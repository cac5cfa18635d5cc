// The handler wrapper: whatever a handler's body throws stays inside the handler.
#include "platform/handlerguard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "testenv.h"

namespace {

// A thrown type with no what() text, so the guard has to catch more than std::exception; its
// expected report text is empty.
struct NotAStdException {};

// Each case pairs one way a handler body can fail with the exact text the guard should pass to the
// report callback. The cases with empty text are the ones outside std::exception.
const struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    QString text;  // what the error report is given
} kThrowCases[] = {
    {"runtime error", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
    {"utf-8 message", [] { throw std::runtime_error("f\xc3\xbcr"); }, QString::fromUtf8("f\xc3\xbcr")},
    {"out of memory", [] { throw std::bad_alloc(); }, QString::fromUtf8(std::bad_alloc().what())},
    {"not a std::exception", [] { throw NotAStdException(); }, QString()},
    {"plain int", [] { throw 42; }, QString()},
};

}  // namespace

// For every case, the body sets before, throws, then would set after. It must stop at the throw,
// and the report callback must run exactly once with that case's text.
TEST(HandlerGuard, ThrowingBodyEndsThereAndReportsOnce) {
    for (const ThrowCase& c : kThrowCases) {
        std::vector<QString> reports;
        bool before = false, after = false;
        // The report callback comes first and the body second.
        handler::guarded([&](const QString& text) { reports.push_back(text); },
                         [&] {
                             before = true;
                             c.raise();
                             after = true;
                         });
        EXPECT_TRUE(before) << c.name;
        EXPECT_FALSE(after) << c.name;
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0], c.text) << c.name;
    }
}

// When the body returns, guarded passes on the body's value and never calls the report. When the
// body throws, guarded returns whatever the report returns, here false.
TEST(HandlerGuard, ResultComesFromTheBodyOrElseFromTheReport) {
    int reports = 0;
    const auto failed = [&](const QString&) {
        ++reports;
        return false;
    };
    EXPECT_TRUE(handler::guarded(failed, [] { return true; }));
    EXPECT_EQ(reports, 0);  // a body that returns is not an error
    for (const ThrowCase& c : kThrowCases) {
        EXPECT_FALSE(handler::guarded(failed, [&] {
            c.raise();
            return true;
        })) << c.name;
    }
    // std::size counts the cases, so each throwing call must have reported exactly once.
    EXPECT_EQ(reports, int(std::size(kThrowCases)));
}

// Nothing is shown, but the reason reaches stderr: one line naming the program and the exception.
TEST(HandlerGuard, QuietlySwallowsEveryKindKeepsWorkDoneBeforeTheThrowAndLogsIt) {
    // quietly takes no report callback. Each throw is caught, steps stays at 1 because the
    // increment after the throw never runs, and exactly one log line is written.
    for (const ThrowCase& c : kThrowCases) {
        int steps = 0;
        testenv::MessageLog log;
        EXPECT_NO_THROW(handler::quietly([&] {
            ++steps;
            c.raise();
            ++steps;
        })) << c.name;
        EXPECT_EQ(steps, 1) << c.name;
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        const QString line = log.lines()[0];
        // The line starts with the application name and a colon. It ends with the exception text,
        // or with a fixed phrase when the case has no text.
        EXPECT_TRUE(line.startsWith(QCoreApplication::applicationName() + ": ")) << line.toStdString();
        EXPECT_TRUE(
            line.endsWith(c.text.isEmpty() ? QStringLiteral("an exception without a message") : c.text))
            << line.toStdString();
    }
    // A body that does not throw runs once and leaves the log empty.
    int steps = 0;
    testenv::MessageLog log;
    handler::quietly([&] { ++steps; });
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(log.lines().isEmpty());
}
