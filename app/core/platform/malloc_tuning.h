#pragma once
// How the C library's allocator serves this process, set once at the start
// of main, before any thread: the application and the benches that measure
// it call the same function, so that their figures are the program's.

namespace MallocTuning {

// With glibc: one arena per core this process may run on, shared by every
// thread, and small blocks freed straight into the free lists (no "fast
// bins"). Elsewhere nothing.
void forThisProcess();

} // namespace MallocTuning
