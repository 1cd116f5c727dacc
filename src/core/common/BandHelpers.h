#pragma once
// Band lookup by frequency and engine order, and bands around an order.
#include <vector>

class CFreqInfoList;
class COctaveManager;

// a x b x c / 60: the frequency of an engine order from RPM, order and gear
// factor (in any order).
double OrderFrequency(double a, double b, double c);

// The centre of the first band with lower <= f < upper; -1 when no band
// holds f. Without a band set, the open project's (-1 without one).
double FindBandCentreFreq(double f, const COctaveManager* bands = nullptr);

// 0 when f is at or below the first band's centre, the last index when it
// is at or above the last band's centre, otherwise the first band with
// lower <= f < upper; -1 when f falls in no band or there are no bands.
// Without a band set, the open project's.
int FindBandIndex(double f, const COctaveManager* bands = nullptr);

// FindBandIndex of the order frequency; the Int form truncates the order
// frequency to whole hertz first.
int FindOrderBandIndex(double rpm, double order, double gear, const COctaveManager* bands = nullptr);
int FindOrderBandIndexInt(double rpm, double order, double gear, const COctaveManager* bands = nullptr);

// The edge tables of the order bands of band types 0 (44 one-third-octave
// edges, 1.12 Hz to 22390 Hz) and 3 (85 twelfth-octave edges, 90.98 Hz to
// 11650 Hz).
const std::vector<double>& OrderBandEdges(int bandType);

// Empties the list and adds one band per RPM point, in RPM order, centred
// on the order frequency f, of domain type bandType:
// - types 0 and 3: the band is as wide as the interval [e_k, e_k+1) of the
//   type's edge table that holds f; outside the table lower = upper = f;
// - any other type: lower f - width / 2, upper f + width / 2.
void BuildOrderBands(CFreqInfoList& list, int bandType, double width, double order, const double* rpmPoints,
                     int rpmCount, double gear);
void BuildOrderBands(CFreqInfoList& list, int bandType, double width, double order,
                     const std::vector<double>& rpmPoints, double gear);

// The same with the arguments in the order some callers use.
void BuildOrderBandList(CFreqInfoList& list, int mode, double bandValue, double order, double gear,
                        const std::vector<double>& rpmPoints);
