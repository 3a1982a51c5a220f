#include "parallel_chunks.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Shared with the workers, which may start after the run is over: they then
// find no chunk left and touch nothing else.
struct Run {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    size_t chunks = 0;
    size_t count = 0;
    size_t chunkSize = 0;
    const std::function<void(size_t, size_t)>* work = nullptr;

    void takeChunks()
    {
        for (size_t chunk = next.fetch_add(1); chunk < chunks; chunk = next.fetch_add(1)) {
            const size_t begin = chunk * chunkSize;
            (*work)(begin, std::min(count, begin + chunkSize));
            if (done.fetch_add(1) + 1 == chunks)
                done.notify_all();
        }
    }
};

} // namespace

void ParallelChunks::run(size_t count, size_t chunkSize,
                         const std::function<void(size_t begin, size_t end)>& work)
{
    chunkSize = std::max<size_t>(chunkSize, 1);
    const size_t chunks = (count + chunkSize - 1) / chunkSize;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int helpers = std::min<int>(pool->maxThreadCount(), int(chunks)) - 1;
    if (chunks < 2 || helpers < 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    const auto shared = std::make_shared<Run>();
    shared->chunks = chunks;
    shared->count = count;
    shared->chunkSize = chunkSize;
    shared->work = &work;
    for (int i = 0; i < helpers; ++i)
        pool->start(QRunnable::create([shared] { shared->takeChunks(); }));
    shared->takeChunks();
    // Only the chunks already taken remain, each running on some thread.
    for (size_t done = shared->done.load(); done != chunks; done = shared->done.load())
        shared->done.wait(done);
}
