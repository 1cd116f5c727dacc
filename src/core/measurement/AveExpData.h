#pragma once
// Averaging of measured results over the checked experiments of a DAQ
// project (or of one experiment group): an averaged RPM function, an
// averaged order-tracking function, or the averaged energy per band at one
// RPM. A value counts when it is neither 0 nor NaN; the averaging method is
// the HSEA options' averaging mode (RMS, or a robust estimate in dB).
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CDaqProject;
class CMElement;
class CMElementList;
class CModelSubsystem;
class CRPMOptions;
class CVARNOExp;
class CZuOTFunc;
class CZuRpmFunc;

namespace MeasurementIds {
constexpr UINT NoCheckedMeasurement = 6129;
constexpr UINT RpmRowsDiffer = 6134;
constexpr UINT RpmSettingDialog = 4215;
} // namespace MeasurementIds

class CAveExpData {
public:
    // The energy factor of a model subsystem: volume / (rho c^2) of a
    // cavity (type code above 4), the mass of a structure; 0 for none.
    static double EnergyFactor(const CModelSubsystem* subsystem);
    static constexpr double kAirImpedanceFactor = 142355.29; // 1.21 kg/m3 x (343 m/s)^2

    CAveExpData();
    virtual ~CAveExpData();

    void SetProject(CDaqProject* project) { m_pProject = project; }

    CZuRpmFunc* AverageRpmFunctions(const QString& subsystem, CVARNOExp* group, BOOL interactive,
                                    const CRPMOptions* options);
    CZuOTFunc* AverageOTFunctions(const QString& subsystem, CVARNOExp* group, BOOL interactive);
    BOOL AverageEnergyAtRpm(const QString& subsystem, int rpm, std::vector<double>& out);

    // The method passed to the shared average (the root's HSEA averaging
    // mode, 2 without a root).
    int GetAveragingMethod() const;

    // The average of RPM functions on the RPM points of the options: a new
    // function (the caller owns it) named after the subsystem, kind 87, with
    // the given parent, axis mode 0, one column per band centre and one row
    // per RPM point ("%.2f"). In range mode each function is first resampled
    // onto the points (CRpmManager); otherwise the functions are read as
    // they are, row by row, on the grid they share. Cell (i, j), for i below
    // the first function's row count and j below its frequency count, is the
    // average by the method of the values there that count; every other
    // cell is 0. Null without functions. Asks nothing and changes nothing
    // but the result.
    static CZuRpmFunc* AverageOnRpmPoints(const std::vector<const CZuRpmFunc*>& functions, const CRPMOptions& options,
                                          const std::vector<double>& bandCentres, int method,
                                          const QString& subsystem, CMElement* parent);

private:
    int CollectExperiments(const QString& subsystem, CVARNOExp* group, CMElementList& list) const;
    // Whether every experiment's RPM function of the subsystem has the rows
    // and frequencies of the first one; first gets that first function.
    bool HasCommonGrid(const CMElementList& experiments, const QString& subsystem, const CZuRpmFunc** first) const;
    // The RPM points of an RPM average: the given options, else options made
    // from the shared grid and the DAQ configuration or, when the grids
    // differ, confirmed by an interactive caller (then written back to the
    // configuration, the open document marked modified). Options made here
    // are kept in m_pRpmOptions. Null when there is nothing to average or
    // the range was not confirmed.
    const CRPMOptions* ChooseRpmOptions(const CMElementList& experiments, const QString& subsystem, BOOL interactive,
                                        const CRPMOptions* options);
    static double Average(std::vector<double> values, int method);

    CDaqProject* m_pProject = nullptr;
    std::unique_ptr<CRPMOptions> m_pRpmOptions;
};
