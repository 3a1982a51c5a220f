#pragma once
// Work split over the cores: `work(begin, end)` runs once for each chunk of
// [0, count), on the calling thread and on the workers of Qt's global pool,
// and run() returns when every chunk is done. The calling thread takes
// chunks too and never waits for a worker that has not started, so a pool
// busy with other tasks only makes the run serial, never blocked.
//
// `work` must not throw, and must be safe to run on several threads at once
// over different chunks.

#include <cstddef>
#include <functional>

namespace ParallelChunks {

// At most `chunkSize` items a chunk; under two chunks, everything runs on
// the calling thread.
void run(size_t count, size_t chunkSize, const std::function<void(size_t begin, size_t end)>& work);

} // namespace ParallelChunks
