#pragma once
// Lengths rounded up to whole blocks of samples.

// The whole blocks a length of q blocks takes: q rounded up, except that a
// q within single precision of a whole number is that number, so that a
// length rounded once stays as it is when rounded again.
double WholeBlocks(double q);
