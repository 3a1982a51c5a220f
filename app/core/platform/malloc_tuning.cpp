#include "malloc_tuning.h"

#include <cstdlib> // defines __GLIBC__ with the C library's other macros

#ifdef __GLIBC__
#include <malloc.h>
#include <sched.h>
#endif

void MallocTuning::forThisProcess()
{
#ifdef __GLIBC__
    // One arena per core, not glibc's eight per core: an arena per helper thread
    // (QML loader, image reader, D-Bus, network) keeps what each freed for
    // itself, about 1.4 MiB more at the peak with the shell shown. But not
    // fewer: the readers that share a long list between the cores
    // (ParallelChunks) would queue for one arena's lock at each text they
    // make. glibc fixes the limit at the first thread's first block, so it
    // is set here, before any thread.
    cpu_set_t cpus;
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    mallopt(M_ARENA_MAX, cores > 1 ? cores : 1);
    // No fast bins: a list reload frees the hundreds of thousands of small
    // texts of the list it replaces, which fast bins only set aside, and the
    // next large block then merges them all at once (a fifth of a 10,000
    // contact reload went to that merge). Freed straight into the free
    // lists, the same reload takes a quarter less; the per-thread cache
    // still serves the short-lived blocks.
    mallopt(M_MXFAST, 0);
#endif
}
