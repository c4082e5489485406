// What the benchmarks share: milliseconds from the performance counter, the
// spread of repeated runs, and the Markdown tables they print for BENCHMARKS.md.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

inline double now_ms() {
    static LARGE_INTEGER frequency{};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return 1000.0 * count.QuadPart / frequency.QuadPart;
}

struct spread {
    double median, worst;
};

inline spread spread_of(std::vector<double> values) {
    if (values.empty()) return {0, 0};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Times `rounds` runs of run(round).
template <class Run>
spread timed_rounds(int rounds, Run run) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double start = now_ms();
        run(round);
        times.push_back(now_ms() - start);
    }
    return spread_of(std::move(times));
}

// | figure | ours | <baseline> | ratio |
inline void table_header(const char* baseline) {
    std::printf("\n| figure | ours | %s | ratio |\n|---|---:|---:|---:|\n", baseline);
}

inline void table_row(const char* figure, double ours, double baseline, const char* unit, int decimals = 3) {
    std::printf("| %s | %.*f %s | %.*f %s | ", figure, decimals, ours, unit, decimals, baseline, unit);
    if (baseline > 0)
        std::printf("%.2f |\n", ours / baseline);
    else
        std::printf("no ratio to nothing |\n");
}
