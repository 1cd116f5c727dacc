#pragma once
// The energy-response solver: predicts the energies of every subsystem at
// every analysis RPM (or every RPM of every order) from the input powers of
// the sources, by superposing the model's 1 W responses:
//   Em_j(b) = sum over sources s of P_s(b) R_s(m(b), j)
// with m the analysis project's band index map and R_s the source's 1 W
// response from the model's cache (see UnitResponse.h), which is solved
// only where it is missing or no longer solves the model.
//
// The result is a new RPM result data set (kind 90) or order-tracking
// result data set (kind 95) with one hybrid SEA result per RPM, named by
// the RPM; its owner is the analysis project, which attaches it.
#include "core/elements/MElement.h"
#include "core/elements/ZuStringList.h"

#include <memory>
#include <vector>

class CAnalysisProject;
class CHSEAModelData;
class CHSEAResultData;
class COctaveManagerEx;
class CZuData;
class CZuFunc;
class CZuRpmFunc;
class CZuRpmResultData;

class CSolver {
public:
    CSolver();
    virtual ~CSolver();
    CSolver(const CSolver&) = delete;
    CSolver& operator=(const CSolver&) = delete;

    void SetAnalysisProject(CAnalysisProject* project) { m_pProject = project; }
    void SetModelData(CHSEAModelData* model) { m_pModel = model; }
    // One RPM function (RPM analysis) or order-tracking function per source
    // (not owned); replaces the list.
    void SetInputPowers(const CMElementList& powers) { m_inputPowers = powers; }
    // 0: an RPM result, 1: an order-tracking result.
    void SetOrderTracking(int orderTracking) { m_nOrderTracking = orderTracking; }
    void SetShowProgress(int show) { m_nShowProgress = show; }
    // The RPM row, analysis band and order index to calculate; -1 = all.
    void SetRpmRestriction(int row) { m_nRpmRestriction = row; }
    void SetBandRestriction(int band) { m_nBandRestriction = band; }
    void SetOrderRestriction(int order) { m_nOrderRestriction = order; }
    // 1: the cached 1 W responses are solved again.
    void SetRecomputeResponses(int recompute) { m_nRecompute = recompute; }

    // The result of the last calculation (kept by the solver until taken).
    CZuData* GetResult() const { return m_pResult.get(); }
    std::unique_ptr<CZuData> TakeResult() { return std::move(m_pResult); }
    // The sources of the last calculation: model names with wave suffix.
    const CZuSubsystemTable& GetSources() const { return m_sources; }
    // The (source, band) 1 W responses solved by this solver so far.
    int GetSolvedBandCount() const { return m_nSolvedBands; }

    // 1 with a result, 0 without (nothing is kept).
    int Calculate();
    // Makes sure the cache holds a current response of every source (only
    // the band restriction's model band when it is set); 0 on failure.
    int CalcUnitResponses(const CZuSubsystemTable& sources);

private:
    struct Source;
    bool BuildSources(std::vector<Source>& sources);
    bool CheckBandMap(std::vector<int>& map) const;
    // The results at every RPM point (only the restricted row when rows is
    // true) from the sources' RPM functions.
    bool FillRpm(CZuRpmResultData& target, const std::vector<const CZuRpmFunc*>& functions,
                 const std::vector<Source>& sources, const std::vector<int>& map, bool restrictRow);
    CZuRpmResultData* NewRpmResult() const;

    CAnalysisProject* m_pProject = nullptr;
    CHSEAModelData* m_pModel = nullptr;
    CMElementList m_inputPowers;
    std::unique_ptr<CZuData> m_pResult;
    int m_nOrderTracking = 0;
    CZuSubsystemTable m_sources;
    int m_nShowProgress = 1;
    int m_nRpmRestriction = -1;
    int m_nBandRestriction = -1;
    int m_nOrderRestriction = -1;
    int m_nRecompute = 0;
    int m_nSolvedBands = 0;
};
