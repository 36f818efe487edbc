// The progress bar of a batch on standard error, drawn only when that is a terminal: one line,
// redrawn in place at most a few times a second, cleared before anything else is written there.
#pragma once

#include <chrono>
#include <string>

class Progress {
  public:
    explicit Progress(size_t total);
    ~Progress() { Clear(); }

    // Redraws the bar for `done` pages when it is due (or when `force` is set).
    void Show(size_t done, bool force = false);
    // Removes the bar from the terminal (before other output).
    void Clear();

  private:
    size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};
