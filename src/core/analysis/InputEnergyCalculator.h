#pragma once
// The measured (input) energies of the subsystems of an analysis: from the
// averaged band values of the checked experiments of a DAQ project, per RPM
// point and band (RPM analysis) or per RPM point and engine order
// (order-tracking analysis), in joules.
//
// A band value x (RMS velocity in m/s or RMS pressure in Pa) of a structure
// of mass m is the energy x^2 m; of a cavity of volume V, x^2 V / (rho c^2)
// with rho c^2 = 1.21 x 343^2. Several experiments of a subsystem are
// averaged cell by cell over their positive energies, by the root project's
// averaging method (0 or 1: the mean; 2: a robust estimate over decibels).
// A subsystem without checked experiments may borrow those of its
// symmetric subsystem.
//
// An RPM result is an RPM function of data kind 5 named after the subsystem,
// one row per analysis RPM point and the band centres as frequency axis. In
// sweep mode a moving average over the RPM rows of half width n = width /
// RPM step (truncated) smooths it and trims n rows at each end, but only
// when 2n is below the row count. An order-tracking result is an order
// multi-vector function of data kind 5: one vector per order of the
// analysis ("Order %g"), one point per RPM point.
#include "core/elements/MElement.h"
#include "core/results/CalcOptions.h"

#include <QString>
#include <vector>

class CDaqProject;
class CModelData;
class CRPMOptions;
class COctaveManagerEx;
class COTMultiVecFunc;
class CZuRpmFunc;
class CZuSubsystemTable;

namespace InputEnergyIds {
constexpr UINT Unmeasured = 7082;   // the list of subsystems without measurements
constexpr UINT NoAverage = 6066;    // an experiment without its averaged band function
constexpr UINT OrderName = 7087;    // "Order %g"
} // namespace InputEnergyIds

class CInputEnergyCalculator {
public:
    // The most subsystem names the missing-measurement message lists.
    static constexpr int kMaxListedNames = 10;

    CInputEnergyCalculator();
    virtual ~CInputEnergyCalculator();
    CInputEnergyCalculator(const CInputEnergyCalculator&) = delete;
    CInputEnergyCalculator& operator=(const CInputEnergyCalculator&) = delete;

    void SetReportProblems(int report) { m_nReport = report; }
    void SetDaqProject(CDaqProject* daq) { m_pDaq = daq; }
    void SetRPMOptions(const CRPMOptions* options) { m_pRPMOptions = options; }
    void SetSubsystems(const CZuSubsystemTable* table) { m_pSubsystems = table; }
    void SetAveragingMethod(int method) { m_nMethod = method; }
    void SetUseSymmetricSubsystem(int use) { m_nUseSymmetric = use; }
    void SetMovingAverageWidth(float width) { m_fAverageWidth = width; }
    // 0 RPM analysis, 1 order-tracking analysis.
    void SetAnalysisKind(int kind) { m_nKind = kind; }
    void SetOrders(const COrderList& orders) { m_orders = orders; }
    void SetBandSet(const COctaveManagerEx* bands) { m_pBands = bands; }
    // The model whose masses and volumes convert band values into energies;
    // without one, that of the DAQ project's root project.
    void SetModelData(CModelData* model) { m_pModel = model; }

    // Checks that the model holds every subsystem (the model's message
    // naming the first it lacks) and that every subsystem has measurements; then
    // calculates the energies into the result list. Non-zero when at least
    // one result was made.
    int Calculate();
    // 1 when every subsystem has checked experiments of its own or, when
    // allowed, of its symmetric subsystem. Otherwise, when reporting,
    // message 7082 lists up to ten of the others, one per line, then "...".
    int CheckMeasurements();
    // One result per subsystem, in table order, appended to out; the number
    // of results, 0 (nothing appended) when one cannot be made.
    int CalculateEnergies(CMElementList& out);
    // One result per subsystem with every value 0; gives the count.
    int CreateEmptyResults(CMElementList& out);

    // The results of the last Calculate; the caller takes them (the list is
    // emptied, the elements deleted, by the next Calculate or the
    // destructor unless taken).
    CMElementList& GetResults() { return m_results; }
    // Gives the results to the caller, who owns them from then on.
    CMElementList TakeResults();

private:
    CModelData* Model() const;
    // The checked experiments of the subsystem, its symmetric subsystem's
    // when allowed and it has none (borrowed is then set).
    int Experiments(const QString& name, CMElementList& list, bool* borrowed = nullptr) const;
    // The energy factor of the subsystem (mass, or volume / rho c^2); 0 when
    // the model does not hold it.
    double EnergyFactor(const QString& name) const;
    CZuRpmFunc* RpmEnergy(const QString& name, const CMElementList& experiments);
    COTMultiVecFunc* OrderEnergy(const QString& name, const CMElementList& experiments);
    // Smooths and trims an RPM result as the moving-average width says.
    void ApplyMovingAverage(CZuRpmFunc& result) const;
    double Average(std::vector<double>& values) const;
    std::vector<double> BandCentres() const;

    int m_nReport = 0;
    CDaqProject* m_pDaq = nullptr;
    const CRPMOptions* m_pRPMOptions = nullptr;
    const CZuSubsystemTable* m_pSubsystems = nullptr;
    int m_nMethod = 2;
    int m_nUseSymmetric = 1;
    float m_fAverageWidth = 0.0f;
    int m_nKind = 0;
    COrderList m_orders;
    CMElementList m_results;
    const COctaveManagerEx* m_pBands = nullptr;
    CModelData* m_pModel = nullptr;
};
