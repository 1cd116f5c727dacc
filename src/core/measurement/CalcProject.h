#pragma once
// The calculation of one experiment project into result functions over RPM:
// one calculation project per RPM point (with one CCalcExcit per measured
// subsystem below it), run one after the other by the manager, which keeps
// the band and order values in RPM-indexed tables and makes the result
// functions that an experiment stores. Both are transient.
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"

#include <vector>

class CCalcExcit;
class CExcitation;
class CExpProject;
class CRPMOptions;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class COTMultiVecFunc;

namespace MeasurementIds {
constexpr UINT OrderTrackingOption = 6177; // integer option: order tracking on
constexpr UINT LocalPointDataName = 7080;  // "%s": a subsystem name (ElementKind::LocalPointBandResponse)
constexpr UINT LocalPointOrderName = 7089; // "%s": a subsystem name (ElementKind::LocalPointOrderResponse)
constexpr UINT RpmFuncName = 7097;         // "%s": a subsystem name (ElementKind::BandResponse)
} // namespace MeasurementIds

class CDaqProject;

// The order-tracking option (6177) a calculation of the DAQ project's
// experiments follows: the option as the user set it (or as it is held for
// the session); unset, 1 when an experiment of the project holds order
// results, so that a recalculation makes again every kind of result it
// holds, else 0.
int OrderTrackingOptionFor(const CDaqProject* project);

class CCalcProject : public CMElement, public IDataWriter {
    DECLARE_DYNAMIC(CCalcProject)
public:
    using Table2 = std::vector<std::vector<float>>;
    using Table3 = std::vector<Table2>;

    // Named "%d RPM", the experiment project's kind, below the manager.
    CCalcProject(int rpm, CMElement* manager, CExpProject* project);

    int GetRpm() const { return m_nRpm; }
    CExpProject* GetExpProject() const { return m_pExpProject; }

    BOOL CreateExcitations();

    // The steps of the subsystems whose source is the filter (all for null).
    BOOL LoadRawData(const CExcitation* filter = nullptr);
    BOOL CalcFFT(const CExcitation* filter = nullptr);
    BOOL Integrate(const CExcitation* filter = nullptr);
    BOOL CalcBandValues(const CExcitation* filter = nullptr);
    BOOL CalcLPBandValues(const CExcitation* filter = nullptr);
    BOOL CalcSubsystemBandValues(const CExcitation* filter = nullptr);
    BOOL CalcOrderValues(const CExcitation* filter = nullptr);
    BOOL CalcLPOrderValues(const CExcitation* filter = nullptr);
    BOOL CalcSubsystemOrderValues(const CExcitation* filter = nullptr);
    BOOL ClearResults(const CExcitation* filter = nullptr);
    // Runs the channel steps (raw block, transform, integration, band and,
    // with orders, order values) of the selected subsystems, spread over up
    // to threads threads; every channel's result is the same as in a run
    // on one thread.
    void RunChannelSteps(const CExcitation* filter, bool orders, int threads);
    void CopyBandResults(const CExcitation* filter = nullptr);
    void CopyOrderResults(const CExcitation* filter = nullptr);

    CCalcExcit* GetCalcExcit(int e) const;
    const Table2& GetSSBandData() const { return m_ssBand; }
    const Table3& GetLPBandData() const { return m_lpBand; }
    const Table2& GetSSOrderData() const { return m_ssOrder; }
    const Table3& GetLPOrderData() const { return m_lpOrder; }
    const Table2& GetOrderWidthData() const { return m_orderWidth; }

    int WriteData(CStdioFile* file, const QString& option) override;

private:
    template <class Step>
    BOOL ForSelected(const CExcitation* filter, Step step);

    int m_nRpm;
    CExpProject* m_pExpProject;
    Table2 m_ssBand;
    Table3 m_lpBand;
    Table2 m_ssOrder;
    Table3 m_lpOrder;
    Table2 m_orderWidth;
};

class CCalcProjectManager : public CMElement, public IDataWriter {
    DECLARE_DYNAMIC(CCalcProjectManager)
public:
    explicit CCalcProjectManager(CExpProject* project);

    CExpProject* GetExpProject() const { return m_pExpProject; }
    // Threads the channel steps may use (1: this thread only; 0 or less:
    // as many as the machine has cores). Results do not depend on it.
    void SetThreadCount(int threads) { m_nThreads = threads; }
    int GetThreadCount() const { return m_nThreads; }
    // The thread count new managers start with (1 at first: on blocks of
    // the usual lengths starting threads per RPM point costs more than it
    // saves).
    static void SetDefaultThreadCount(int threads);
    static int GetDefaultThreadCount();

    // Builds one calculation project per RPM point and runs the band and,
    // when order tracking is on, the order calculation point by point;
    // clear 1 releases each point's channel data as soon as it is stored.
    // Gives the number of calculation projects.
    int Calculate(const QString* subsystem, const CRPMOptions* options, int clear);
    // The band (or band and order) calculation of one subsystem.
    int CalculateBandResults(const QString& subsystem, const CRPMOptions* options, int clear);
    int CalculateOrderResults(const QString& subsystem, const CRPMOptions* options, int clear);
    // Order tracking: the option the experiment project's DAQ project
    // follows (OrderTrackingOptionFor) set, and RPM mode 0.
    bool IsOrderTrackingOn() const;

    // Empties the list and fills it with new result functions (the caller
    // owns them); gives 1.
    int CollectResults(CMElementList& list) const;
    CZuRpmFunc* MakeRpmFunc(const QString& subsystem) const;
    // The local-point functions (kinds 103 and 106); a subsystem without
    // local points gets one without columns. Null for a subsystem the
    // experiment project does not know, or that a filtered calculation left
    // out.
    CZuRpmMultiVecFunc* MakeRpmMultiVecFunc(const QString& subsystem) const;
    COTMultiVecFunc* MakeOrderFunc(const QString& subsystem) const;
    CZuRpmMultiVecFunc* MakeOrderMultiVecFunc(const QString& subsystem) const;
    COTMultiVecFunc* MakeOrderWidthFunc() const;

    const std::vector<int>& GetRpmList() const { return m_rpms; }
    const std::vector<CCalcProject::Table2>& GetBandData() const { return m_band; }
    const std::vector<CCalcProject::Table3>& GetLPBandData() const { return m_lpBand; }
    const std::vector<CCalcProject::Table2>& GetOrderData() const { return m_order; }
    const std::vector<CCalcProject::Table3>& GetLPOrderData() const { return m_lpOrder; }
    const std::vector<CCalcProject::Table2>& GetOrderWidthData() const { return m_orderWidth; }

    int WriteData(CStdioFile* file, const QString& option) override;

private:
    int BuildProjects(const CRPMOptions* options);
    bool OrdersWanted() const;
    // False for a subsystem that the last calculation, filtered to another
    // subsystem, left out.
    bool WasCalculated(const QString& subsystem) const;

    CExpProject* m_pExpProject;
    std::vector<int> m_rpms;
    std::vector<CCalcProject::Table2> m_band;
    std::vector<CCalcProject::Table3> m_lpBand;
    std::vector<CCalcProject::Table2> m_order;
    std::vector<CCalcProject::Table3> m_lpOrder;
    std::vector<CCalcProject::Table2> m_orderWidth;
    QString m_strCalculatedOnly; // the subsystem of a filtered calculation
    int m_nThreads = GetDefaultThreadCount();
};
