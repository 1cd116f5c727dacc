#pragma once
// Averaging of measured results over the checked experiments of a DAQ
// project (or of one experiment group): an averaged RPM function, an
// averaged order-tracking function, or the averaged energy per band at one
// RPM. A value counts when it is neither 0 nor NaN; the averaging method is
// the HSEA options' averaging mode (RMS, or a robust estimate in dB).
#include "core/common/CoreServices.h" // the RPM range prompt
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CDaqProject;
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

private:
    int CollectExperiments(const QString& subsystem, CVARNOExp* group, CMElementList& list) const;
    // Whether every experiment's RPM function of the subsystem has the rows
    // and frequencies of the first one; first gets that first function.
    bool HasCommonGrid(const CMElementList& experiments, const QString& subsystem, const CZuRpmFunc** first) const;
    static double Average(std::vector<double> values, int method);

    CDaqProject* m_pProject = nullptr;
    std::unique_ptr<CRPMOptions> m_pRpmOptions;
};
