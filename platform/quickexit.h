// Leaving a program at once, without destructors or static teardown. A sanitizer build first runs the leak
// check an ordinary exit would have run, and a leak turns a successful end into a failed one.
#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(ORVANE_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

[[noreturn]] inline void quickExit(int code) {
    std::fflush(nullptr);
#if defined(ORVANE_SANITIZE)
    if (__lsan_do_recoverable_leak_check() != 0 && code == 0) code = 23;
    std::fflush(nullptr);
#endif
    std::_Exit(code);
}
