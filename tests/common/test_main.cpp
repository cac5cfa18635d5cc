// Test entry point: a QApplication on the offscreen platform and private XDG folders, so that no test
// touches the user's settings, registry or drive-C folder, and binaries can run in parallel.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mediaplayer.h"
#include "platform/quickexit.h"

namespace {

// A crash prints the faulting thread's stack to stderr (run the addresses through addr2line), then dies
// of the same signal, so an intermittent fault under parallel load leaves a trace in the test log.
void printStackAndDie(int sig) {
    const char* name = sig == SIGSEGV   ? "\n*** SIGSEGV, stack:\n"
                       : sig == SIGABRT ? "\n*** SIGABRT, stack:\n"
                                        : "\n*** fatal signal, stack:\n";
    ssize_t ignored = write(STDERR_FILENO, name, std::strlen(name));
    (void)ignored;
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    signal(sig, SIG_DFL);
    raise(sig);
}

void installCrashHandler() {
    void* warmUp[1];
    backtrace(warmUp, 1);  // loads the unwinder now rather than inside the handler
    // A stack of its own, so that a main-thread stack overflow still gets its trace.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = printStackAndDie;
    sa.sa_flags = SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    installCrashHandler();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    selectMediaBackend();  // the programs' own choice
    QTemporaryDir xdg;
    qputenv("XDG_CONFIG_HOME", (xdg.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (xdg.path() + "/data").toUtf8());
    if (qgetenv("XDG_RUNTIME_DIR").isEmpty()) qputenv("XDG_RUNTIME_DIR", (xdg.path() + "/run").toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt's sound-server client can trip over its own pending replies while the application object is
    // torn down; the results are in, so leave without the teardown.
    xdg.remove();
    quickExit(result);
}
