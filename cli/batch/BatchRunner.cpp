// The workers take the next item from a shared counter, so a slow page holds up no other
// thread; a finished result waits in its slot until the calling thread has emitted every
// earlier one.
#include "batch/BatchRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "batch/Progress.h"

void RunBatch(size_t count, int jobs, const std::function<PageOutcome(size_t)> &work,
              const std::function<void(size_t, PageOutcome &)> &emit, bool quiet)
{
    std::vector<std::optional<PageOutcome>> results(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<size_t> next{0};
    size_t done = 0;

    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) {
            PageOutcome outcome = work(i);
            std::lock_guard<std::mutex> lock(mutex);
            results[i] = std::move(outcome);
            ++done;
            ready.notify_one();
        }
    };
    const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), count);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    Progress progress(quiet ? 0 : count);
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!results[i]) {
            progress.Show(done);
            ready.wait_for(lock, std::chrono::milliseconds(100));
        }
        PageOutcome outcome = std::move(*results[i]);
        results[i].reset();
        const size_t finished = done;
        lock.unlock();
        progress.Clear();
        emit(i, outcome);
        progress.Show(finished);
    }
    progress.Clear();
    for (std::thread &t : pool)
        t.join();
}
