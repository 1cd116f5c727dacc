#pragma once
// Turns an order-tracking multi-vector function (RPM rows x order columns)
// into an order-tracking function table: each value goes into the band of
// its order frequency order x RPM x gear factor / 60 (truncated to whole
// hertz); every other cell is 0.0.
#include "platform/Types.h"

class CMElement;
class COctaveManager;
class CZuOTFunc;

class COTConv {
public:
    COTConv() = default;

    // The band set of the table (not owned).
    void SetBandSet(const COctaveManager* bands) { m_pBands = bands; }
    void SetGearFactor(float gear) { m_fGearFactor = gear; }
    float GetGearFactor() const { return m_fGearFactor; }

    // A new table (the caller owns it) of data kind 5, named and with the
    // subsystem name of the function's subsystem, with the function's
    // parent, one order per order of its list, a row per index value (RPM)
    // and a column per band of the band set. Null for a null element or one
    // that is not a multi-vector function.
    CZuOTFunc* Convert(CMElement* element) const;

private:
    const COctaveManager* m_pBands = nullptr;
    float m_fGearFactor = 0.0f;
};
