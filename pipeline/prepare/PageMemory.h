// The memory the pages of a batch hold at once. Each page takes its share when its header tells
// its size, before its pixels arrive, and gives it back when its outputs are written; a page that
// does not fit beside the others waits for them, so that many large pages on many threads stay
// within the budget whatever the number of threads. A page larger than the whole budget runs
// alone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "read/ImageHeader.h"

class PageMemoryBudget {
  public:
    explicit PageMemoryBudget(size_t bytes) : budget_(bytes) {}

    // Takes n bytes, waiting until they fit beside what the other pages hold.
    void Take(size_t n);
    // Takes n bytes if they fit now; false (and nothing taken) otherwise.
    bool TryTake(size_t n);
    void Give(size_t n);

  private:
    bool Fits(size_t n) const { return used_ == 0 || used_ + n <= budget_; }

    std::mutex mutex_;
    std::condition_variable freed_;
    const size_t budget_;
    size_t used_ = 0;
};

// What a page of this header holds while it is read, prepared, analysed and written: its bits
// a few times over (the page, the erased page, a halved or turned copy), and the grey rows a grey
// page keeps for its threshold.
size_t PageWorkingBytes(const ImageHeader &header);

// Half of the machine's memory, the budget of the program's batches.
size_t DefaultBatchMemory();
