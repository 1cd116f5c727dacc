#pragma once
// What the two chart panes of the experiment window draw for a tree
// element: the data chart of one measured datum (time signal or spectrum of
// a channel; pulse signal, recorded or detected RPM of the pulse datum) and
// the diagnosis chart of one data set of an excitation (one value per local
// point). The panes only show what these give; no chart means an empty pane.
#include "core/experiment/ExpSeries.h"

#include <QString>
#include <optional>
#include <vector>

class CExpData;
class CExpDataSet;
class CExpProject;
class CMElement;

// The display modes of the experiment window, which the charts read.
struct CExpDisplayModes {
    // Data under an excitation: 1 time signal, 2 spectrum.
    int nChannelDisplay = 1;
    // The pulse datum: 3 pulse signal, 4 RPM as recorded, 5 RPM detected.
    int nPulseDisplay = 3;
    // Diagnosis chart: 1 maximum voltage, 2 maximum value, 3 integrated value.
    int nDiagnosisDisplay = 1;
};

// One chart: a single series with its texts and axes.
struct CExpChart {
    // Series colours as 0xRRGGBB.
    static constexpr unsigned kDataColour = 0x0000C0;
    static constexpr unsigned kDiagnosisColour = 0xFF0000;

    QString title;
    QString subtitle;
    QString xLabel;
    QString yLabel;
    CExpSeries series;
    unsigned colour = kDataColour;
    // An axis with a manual range runs over its bounds; a logarithmic axis
    // always has a manual range. Without one the axis fits the points.
    bool xLog = false;
    bool yLog = false;
    bool xManual = false;
    bool yManual = false;
    CExpAxisBounds x;
    CExpAxisBounds y;
    // One text per point (empty: none), written beside the point.
    std::vector<QString> annotations;
};

namespace ExpCharts {

// Title suffixes and axis labels of the data chart.
inline const char* const kTimeSuffix = " (Time Domain)";
inline const char* const kFreqSuffix = " (Freq. Domain)";
inline const char* const kPulseSuffix = " (Engine Pulse)";
inline const char* const kRpmSuffix = " (Engine RPM)";
inline const char* const kTimeLabel = "Time[ms]";
inline const char* const kFreqLabel = "Freq. [Hz]";
inline const char* const kVoltageLabel = "Voltage  mV";
inline const char* const kRpmLabel = "RPM";
// Value labels of the diagnosis chart by display (2 and 3 take the unit text).
inline const char* const kMaxVoltageLabel = "Max Voltage, mv";
inline const char* const kMaxValueLabel = "Max Value, %s";
inline const char* const kIntValueLabel = "Int. Value, (%s)^2 s";

// The data chart of an element; nothing when the element is no measured
// datum or the display mode that applies to it is out of range. A datum
// not attached under a data set, holder and project gives a chart without
// points. The spectrum is computed for rpm (nothing is recomputed for an
// rpm not above 0); bandType 0 draws the narrow-band lines, any other value
// the bands of the DAQ project's band set up to the maximum frequency.
std::optional<CExpChart> DataChart(CMElement* element, const CExpDisplayModes& modes, int bandType, double rpm);

// The data set the diagnosis chart shows for a hinted element: the element
// itself, or its owner when it is a measured datum.
CMElement* DiagnosisElementFor(CMElement* element);

// The diagnosis chart of a data set under an excitation; nothing for any
// other element or a display out of 1 .. 3.
std::optional<CExpChart> DiagnosisChart(CMElement* element, int diagnosisDisplay);

// The datum of the point at index i (0-based) of the diagnosis chart of a
// data set: the datum of local point i; null when there is none.
CExpData* DiagnosisPointElement(CMElement* dataSet, int i);

// The experiment project above an element (or the element itself); null when none.
CExpProject* FindExpProject(CMElement* element);

} // namespace ExpCharts
