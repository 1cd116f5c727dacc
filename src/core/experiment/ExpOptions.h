#pragma once
// The display options of the charts of one experiment window: three value
// ranges, each automatic or manual, the graph colour and the band type of
// spectra (0 narrow band, else bands), and an input-range choice. Band type,
// colour and input range start from the settings store; band type and
// colour can be saved back there as defaults. Not stored with anything.
#include "platform/Object.h"

class CExpOptions : public CObject {
public:
    // The value names in the program's settings key.
    static constexpr const char* kGraphBandType = "DAQ_GraphBandType";
    static constexpr const char* kGraphColor = "DAQ_GraphColor";
    static constexpr const char* kInputRange = "DAQ_InputRange";
    static constexpr int kRangeCount = 3;

    // Everything 0, then the stored values.
    CExpOptions();

    // Reads the three stored values; a missing one (-1) leaves its member
    // as it is. A store that does not open says so (message 12302).
    void LoadFromRegistry();
    // Writes band type and colour; 0 when the store does not open (after
    // message 12302) or a write fails, else 1.
    int SaveGraphDefaults();

    // Range r (0 .. 2): upper and lower bound and mode (0 automatic, 1 manual).
    double GetUpperBound(int r) const { return InRange(r) ? m_dUpper[r] : 0.0; }
    double GetLowerBound(int r) const { return InRange(r) ? m_dLower[r] : 0.0; }
    int GetRangeMode(int r) const { return InRange(r) ? m_nRangeMode[r] : 0; }
    void SetUpperBound(int r, double v) { if (InRange(r)) m_dUpper[r] = v; }
    void SetLowerBound(int r, double v) { if (InRange(r)) m_dLower[r] = v; }
    void SetRangeMode(int r, int mode) { if (InRange(r)) m_nRangeMode[r] = mode; }

    int GetGraphBandType() const { return m_nGraphBandType; }
    void SetGraphBandType(int type) { m_nGraphBandType = type; }
    int GetGraphColor() const { return m_nGraphColor; }
    void SetGraphColor(int colour) { m_nGraphColor = colour; }
    int GetInputRange() const { return m_nInputRange; }
    void SetInputRange(int range) { m_nInputRange = range; }

private:
    static bool InRange(int r) { return r >= 0 && r < kRangeCount; }

    double m_dUpper[kRangeCount] = {};
    double m_dLower[kRangeCount] = {};
    int m_nRangeMode[kRangeCount] = {};
    int m_nGraphBandType = 0;
    int m_nGraphColor = 0;
    int m_nInputRange = 0;
};
