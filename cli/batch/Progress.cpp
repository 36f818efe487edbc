/*
 * Draws a bar with the rate and the time left on one terminal line, redrawing it in place.
 * RunBatch calls Show while it waits and Clear before each page is emitted, all on one thread, so
 * nothing here locks.
 */
#include "batch/Progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {
constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);
// ", ETA 1:05" (or 1:02:05): the time the remaining pages take at the rate so far; nothing
// before the first page is done.
std::string TimeLeft(size_t done, size_t total, double seconds)
{
    if (done == 0 || done >= total)
        return "";
    // With 20 of 100 pages done in 10 seconds, 0.5 * 80 gives 40, shown as 0:40.
    const long left = std::lround(seconds / done * (total - done));
    char text[48];
    if (left >= 3600)
        std::snprintf(text, sizeof text, ", ETA %ld:%02ld:%02ld", left / 3600, left / 60 % 60,
                      left % 60);
    else
        std::snprintf(text, sizeof text, ", ETA %ld:%02ld", left / 60, left % 60);
    return text;
}
} // namespace

// Setting last_ one interval back lets the first Show draw at once.
Progress::Progress(size_t total)
    : total_(total), enabled_(total > 1 && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()), last_(start_ - REDRAW_INTERVAL)
{
}

void Progress::Show(size_t done, bool force)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < REDRAW_INTERVAL)
        return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Multiplying first keeps the integer division useful: 7 of 20 pages give 210 / 20 = 10 marks.
    // `done` must not exceed total_.
    const int filled = static_cast<int>(BAR_WIDTH * done / total_);
    std::string bar(filled, '#');
    bar.append(BAR_WIDTH - filled, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu pages, %.1f pages/s%s", bar.c_str(), done, total_,
                 seconds > 0 ? done / seconds : 0.0, TimeLeft(done, total_, seconds).c_str());
    std::fflush(stderr);
    shown_ = true;
}

void Progress::Clear()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}
