#pragma once
// The comparison of a calculated SPL or vibration level with what was
// measured on the subsystem: the measured data of the analysis project's
// DAQ project, averaged over its experiments and converted to decibels on
// the calculation's reference (20 uPa for a cavity, 1 m/s for a structure),
// next to the calculated level, per RPM or per engine order, as a
// multi-vector function with the columns "Exp" and "Calc". Where nothing was
// measured the "Exp" cell holds the missing-value marker (+infinity).
#include "platform/Types.h"

class CAnalysisProject;
class CMElement;
class CZuRpmMultiVecFunc;

class CCompExpData {
public:
    // References of the levels: pressure in Pa, velocity in m/s.
    static constexpr double kPressureReference = 2e-5;
    static constexpr double kVelocityReference = 1.0;

    CCompExpData() = default;
    virtual ~CCompExpData() = default;

    // The calculated function (an RPM function of data kind 54 or 53, or an
    // order-tracking function for orders); not owned.
    void SetCalcFunc(CMElement* function) { m_pCalcFunc = function; }
    CMElement* GetCalcFunc() const { return m_pCalcFunc; }
    // The analysis project whose DAQ project was measured; not owned.
    void SetProject(CAnalysisProject* project) { m_pProject = project; }
    CAnalysisProject* GetProject() const { return m_pProject; }

    // Whether the averaging of the measured data may ask (the RPM range
    // of experiments measured at other RPMs) and say why it made nothing;
    // asked by default.
    void SetInteractive(bool interactive) { m_bInteractive = interactive; }

    // A new comparison without parent (the caller owns it), titled by string
    // 7040 (SPL, kind 92) or 7042 (vibration level, kind 91) with the
    // subsystem; null without a calculated function of the right class or
    // without measured data (the averaging reports why).
    // RPM: one entry per calculated RPM, points the band centres; the
    // measured value at the RPM is its moving average over the rows of the
    // identification's moving-average width.
    CZuRpmMultiVecFunc* MakeRpmComparison();
    // Orders: one entry per order of the project's list, points the RPM
    // values of the calculated first order; each cell the band of the order
    // frequency.
    CZuRpmMultiVecFunc* MakeOTComparison();

private:
    CMElement* m_pCalcFunc = nullptr;
    CAnalysisProject* m_pProject = nullptr;
    bool m_bInteractive = true;
};
