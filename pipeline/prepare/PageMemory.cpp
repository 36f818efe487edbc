/*
 * Counts the bytes pages hold under one mutex, Take blocking until Give has freed enough, and
 * estimates a page's need from its header.
 */
#include "prepare/PageMemory.h"

#include "prepare/PageLoader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

void PageMemoryBudget::Take(size_t n)
{
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return Fits(n); });
    used_ += n;
}

bool PageMemoryBudget::TryTake(size_t n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Fits(n))
        return false;
    used_ += n;
    return true;
}

void PageMemoryBudget::Give(size_t n)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Giving back more than is held stops at 0; the unsigned count would otherwise wrap.
        used_ -= std::min(n, used_);
    }
    // Waiters want different amounts, so all are woken to test their own.
    freed_.notify_all();
}

size_t PageWorkingBytes(const ImageHeader &header)
{
    const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
    const uint64_t bits = (static_cast<uint64_t>(header.width) + 7) / 8 * header.height;
    const uint64_t heldGrey = header.bilevel ? 0 : std::min<uint64_t>(pixels, MAX_HELD_GREY_PIXELS);
    // A bilevel page of 2480 x 3508 counts 4 * 310 * 3508 = 4349920 bytes; a grey one adds
    // 8699840.
    return static_cast<size_t>(4 * bits + heldGrey);
}

size_t DefaultBatchMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return size_t(4) << 30;
    return static_cast<size_t>(pages) / 2 * static_cast<size_t>(size);
}
