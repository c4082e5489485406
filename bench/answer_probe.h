// How long a window leaves a message unanswered: a thread sends it WM_NULL every
// 10 ms and keeps the longest wait of each phase, the phase being set by the
// benchmark as the tool's log moves on (e2e::has_line_starting).
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "../tests/e2e/driver.h"
#include "bench_report.h"

template <std::size_t phases>
class answer_probe {
public:
    explicit answer_probe(HWND window)
        : thread_([this, window] {
              while (probing_) {
                  const int during = phase_;
                  const double start = now_ms();
                  DWORD_PTR result = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
                  longest_[during] = std::max(longest_[during], now_ms() - start);
                  Sleep(10);
              }
          }) {}
    ~answer_probe() { stop(); }

    void enter(int phase) { phase_ = phase; }

    // Stops the probe; the longest waits are final from then on.
    void stop() {
        probing_ = false;
        if (thread_.joinable()) thread_.join();
    }

    double longest(int phase) const { return longest_[phase]; }

private:
    std::atomic<int> phase_{0};
    std::atomic<bool> probing_{true};
    std::array<double, phases> longest_{};
    std::thread thread_;
};

