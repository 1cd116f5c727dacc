#pragma once
// What a moving average gives where it has no value: a row near an end of
// the RPM range has no full window. +infinity, which the result tables show
// as "----" and the charts leave out (ShowDataValue).
#include <limits>

inline constexpr double kNoAveragedValue = std::numeric_limits<double>::infinity();
