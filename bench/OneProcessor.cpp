// Every benchmark runs on one processor, the one it starts on, and so do the processes it
// starts (each side of xbase_bench, the Python references): linked into each benchmark, this
// file holds the process there before main runs.
//
// A shared host's processors do not keep one pace. On the build machine, the same run of
// xbase_bench held on each of its eight processors in turn took 1.45 to 1.8 times as long on
// three of them as on the other five, and a processor's pace changed within a minute. The
// scheduler places a process and moves it among them, so two sides of a comparison run in
// different processes, or a growth measure whose passes alternate within one process, could
// run at different paces, and their ratio tell of the placement rather than of the code (one
// growth measure read 2.22 where the next gave 1.62). Held on one processor, every side and
// every pass of a run runs on the same one: a slow moment still slows what runs in it, which
// the benches' shortest-of-several-passes rule is there for, but no side runs on a processor
// the other never saw.
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void RunOnOneProcessor() {
    const int lProcessor = sched_getcpu();
    if (lProcessor < 0) {
        std::fprintf(stderr, "benchmark: cannot tell its processor (%s): left where placed\n",
                     std::strerror(errno));
        return;
    }
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(lProcessor, &processors);
    if (sched_setaffinity(0, sizeof processors, &processors) != 0) {
        std::fprintf(stderr,
                     "benchmark: cannot hold the run on processor %d (%s): left where placed\n",
                     lProcessor, std::strerror(errno));
    }
}

// Before main, so that no benchmark forgets it.
[[maybe_unused]] const bool g_bOnOneProcessor = (RunOnOneProcessor(), true);

}  // namespace
