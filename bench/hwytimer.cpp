// Preloaded into the programs whose instructions bench/instructions.sh counts. libhwy measures its timer's
// resolution when it is loaded, with rdtscp; under valgrind on a CPU whose rdtscp valgrind cannot run, that
// kills every program linked to the FFmpeg libraries with SIGILL. Only libhwy's own benchmarking helpers
// read the figure, so a fixed one changes nothing the conversions do.
#include <cstdint>

namespace hwy::platform {
uint64_t TimerResolution() { return 1; }
}
