#pragma once
// The A weighting of IEC 61672-1 as a formula of the frequency.

// Power ratio of the A weighting at f Hz (1 at 1000 Hz).
double AWeightingRatio(double f);
// The level with the A-weighting correction at f Hz added:
// level + 10 log10(AWeightingRatio(f)).
double ApplyAWeighting(double f, double level);
