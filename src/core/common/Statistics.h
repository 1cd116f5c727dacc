#pragma once
// Averages, the robust central value of measured values, and power-of-two
// rounding for FFT block sizes.

// The robust central value of count values sorted in descending order:
// three values are weighed by the gaps around the middle one; longer runs
// are reduced three at a time to count - 2 values until three remain.
// 0 for no values (or a negative count).
double RobustEstimate(const double* values, int count);

// Methods 0 and 1: the mean (CGfxCalc::GetAverage); method 2: the robust
// estimate of a sorted copy; any other method: 0.
double AverageOrRobustValue(const double* values, int count, int method);

// Methods 0 and 1: squares every value in the caller's array in place and
// gives the root of their mean (an RMS value). Method 2: replaces every
// value in the caller's array by 20 log10(value), takes the robust estimate
// of a sorted copy and gives it back as a linear value. Any other method: 0
// (the array untouched).
double RmsOrDecibelRobustValue(double* values, int count, int method);

// The smallest power of two not below n; 0 when n < 1 or no int power of
// two is that large.
int NextPowerOfTwo(int n);
// With c the largest power of two not above n: c when n - c < 2c - n, else
// 2c (a tie goes up). 0 when n < 1 or the answer does not fit an int.
int NearestPowerOfTwo(int n);
// NearestPowerOfTwo of a * b / c truncated toward zero (lines x sampling
// frequency / maximum frequency); 0 when the ratio is not a finite value of
// at least 1.
int NearestPowerOfTwoOfRatio(float a, float b, float c);
