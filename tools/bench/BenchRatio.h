#pragma once
// Every benchmark ends with its ratios, one per line in the same form,
//     ratio <benchmark>.<what> <value>
// so that the runner (scripts/bench) can gather them and figures from two
// machines can be set side by side.
#include <cstdio>

inline void PrintRatio(const char* name, double value)
{
    std::printf("ratio %s %.2f\n", name, value);
    std::fflush(stdout);
}
