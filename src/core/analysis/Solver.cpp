/*
 * Turns source input powers into energies by linear superposition, so no power balance is solved
 * per RPM. Calculate lists the sources, has the model's 1 W responses brought up to date, checks
 * the band map and only then looks up the response pointers. FillRpm does the summing, once for a
 * plain RPM result or once per calculated order for an order-tracking result. The source list
 * borrows its pointers from m_inputPowers and the model. Failure at any step makes Calculate
 * return 0 with no result kept.
 */
#include "core/analysis/Solver.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ProgressDisplay.h"
#include "core/analysis/UnitResponse.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/ZuFunc.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/Resources.h"

namespace {
// The texts this file shows.
constexpr UINT kCalculatingUnitEnergy = 7452; // "Calculating 1W Energy [%s]..."
constexpr UINT kCalculatingEnergy = 7453; // "Calculating Energy..."
constexpr UINT kCalculatingOrderEnergy = 7454; // "Calculating Energy (Order# %g)..."
} // namespace

namespace {

constexpr int kKindRpmResult = CZuRpmResultData::kKind;
constexpr int kKindOrderResult = CZuOTResultData::kKind;

} // namespace

// One source: its model name, its column in the model's tables, its input
// power function and its 1 W response.
struct CSolver::Source {
    QString name;
    int index = -1;
    CMElement* input = nullptr;
    const CZuVecFunc* response = nullptr;
};

CSolver::CSolver() = default;
CSolver::~CSolver() = default;

// Lists each subsystem once, in order of first appearance. One function of another type or one
// unknown subsystem fails the whole call, and the lists may then be partly filled.
bool CSolver::BuildSources(std::vector<Source>& sources)
{
    sources.clear();
    m_sources.Clear();
    CModelProject* modelProject = m_pProject && m_pProject->GetRoot() ? m_pProject->GetModelProject() : nullptr;
    if (!modelProject || m_inputPowers.IsEmpty())
        return false;
    for (CMElement* e : m_inputPowers) {
        QString name;
        if (auto* rpm = dynamic_cast<CZuRpmFunc*>(e)) {
            name = rpm->GetSubsystemName();
        } else if (auto* ot = dynamic_cast<CZuOTFunc*>(e)) {
            // The plain RPM calculation reads entry 0 of an order function, so one without it is
            // refused here.
            if (!ot->GetRpmFunc(0))
                return false;
            name = ot->GetSubsystemName();
        } else {
            return false;
        }
        if (modelProject->GetSubsystemType(name, TRUE) < 0)
            return false;
        // FillRpm writes the source's power to this column without a further check, so a name
        // outside the table must fail here.
        const int index = m_pModel->GetSubsystemTable()->GetIndex(name);
        if (index < 0)
            return false;
        // A later function of the same subsystem replaces the earlier one.
        const int known = m_sources.GetIndex(name);
        if (known >= 0) {
            // A name's position in m_sources is also its position in sources, so both lists must
            // grow together.
            sources[static_cast<std::size_t>(known)].input = e;
            continue;
        }
        m_sources.Add(name);
        sources.push_back({name, index, e, nullptr});
    }
    return true;
}

// Entry b of the map is the model band that supplies the responses for analysis band b. Later code
// indexes with it unchecked, so it must cover all analysis bands and stay inside the model's
// bands. A band restriction past the last analysis band fails too.
bool CSolver::CheckBandMap(std::vector<int>& map) const
{
    map.clear();
    const COctaveManagerEx* bands = m_pProject ? m_pProject->GetOctaveManager() : nullptr;
    if (!bands || bands->GetFreqCount() == 0)
        return false;
    map = m_pProject->GetBandIndexMap();
    const int count = bands->GetFreqCount();
    if (static_cast<int>(map.size()) < count || m_nBandRestriction >= count)
        return false;
    const int modelBands = m_pModel->GetFreqCount();
    for (int b = 0; b < count; ++b) {
        const int m = map[static_cast<std::size_t>(b)];
        if (m < 0 || m >= modelBands)
            return false;
    }
    return true;
}

int CSolver::CalcUnitResponses(const CZuSubsystemTable& sources)
{
    if (!m_pModel)
        return 0;
    UnitResponse::Options options;
    options.recompute = m_nRecompute == 1;
    if (m_nBandRestriction >= 0) {
        std::vector<int> map;
        if (!CheckBandMap(map))
            return 0;
        // The cache is kept in model bands, so the restriction is translated: with restriction 2
        // and map[2] = 5, only model band 5 is prepared.
        options.modelBand = map[static_cast<std::size_t>(m_nBandRestriction)];
    }
    const bool show = m_nShowProgress != 0;
    CProgressDisplay progress(sources.GetCount(), QString(), show);
    for (int i = 0; i < sources.GetCount(); ++i) {
        const QString& name = sources[i];
        if (show) {
            Progress().SetText(FormatResString(kCalculatingUnitEnergy, {name}));
            Progress().Step();
        }
        if (name.isEmpty())
            return 0;
    }
    // The sources are solved together: each band of a solve matrix is
    // factorised once for every source that shares it.
    return UnitResponse::PrepareAll(*m_pModel, sources.Names(), options, &m_nSolvedBands) ? 1 : 0;
}

// The caller owns the returned object, although the project is passed as its parent. Both
// m_pProject and m_pModel must be set.
CZuRpmResultData* CSolver::NewRpmResult() const
{
    int bandType = -1;
    double start = 0.0, end = 0.0;
    if (CModelProject* model = m_pProject->GetModelProject())
        model->GetModelFreqInfo(bandType, start, end);
    auto* result = new CZuRpmResultData(m_pModel->GetSubsystemTable(), QString(), m_pProject, kKindRpmResult, bandType,
                                        start, end);
    result->SetBandSet(*m_pProject->GetOctaveManager());
    return result;
}

// Needs a checked map, responses already looked up, and functions in the same order as sources. On
// false the target may hold the rows finished so far, so Calculate drops it.
bool CSolver::FillRpm(CZuRpmResultData& target, const std::vector<const CZuRpmFunc*>& functions,
                      const std::vector<Source>& sources, const std::vector<int>& map, bool restrictRow)
{
    std::vector<double> points;
    m_pProject->GetRPMOptions().GetRpmPoints(points);
    const COctaveManagerEx* bands = m_pProject->GetOctaveManager();
    const int bandCount = bands->GetFreqCount();
    const int n = m_pModel->GetSubsystemTable()->GetCount();
    const bool show = m_nShowProgress != 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // A skipped row gets no entry at all, so the entry index in a restricted result is not the
        // row number.
        if (restrictRow && m_nRpmRestriction >= 0 && i != m_nRpmRestriction)
            continue;
        if (show)
            Progress().Step();
        const double rpm = points[static_cast<std::size_t>(i)];
        auto result = std::make_unique<CHSEAResultData>(m_pModel, bands, number_text::GridText(rpm), &target,
                                                        &map);
        CZuVecFunc* input = result->GetInputPower(FALSE);
        CZuVecFunc* energy = result->GetModalEnergy(FALSE);
        if (!input || !energy || input->GetDataCount() != bandCount)
            return false;
        for (std::size_t s = 0; s < sources.size(); ++s) {
            // Rows are matched by position, not by RPM value, so each function must have its rows
            // on the project's RPM points.
            const CZuFunc* row = functions[s] ? functions[s]->GetRpmData(i) : nullptr;
            if (!row || row->GetDataCount() < bandCount)
                return false;
            for (int b = 0; b < bandCount; ++b)
                input->DataValue(b, sources[s].index) = row->DataValue(b);
        }
        // The powers above are copied for all bands; a band restriction limits only the energies.
        for (int b = 0; b < bandCount; ++b) {
            if (m_nBandRestriction >= 0 && b != m_nBandRestriction)
                continue;
            double* em = energy->GetDataPointer(b);
            const double* p = input->GetDataPointer(b);
            const int m = map[static_cast<std::size_t>(b)];
            for (const Source& s : sources) {
                const double power = p[s.index];
                if (power == 0.0)
                    continue;
                const double* unit = s.response->GetDataPointer(m);
                // The sum relies on energies that start at zero. With 2 W and 0.5 W from two
                // sources and 1 W responses of 0.003 and 0.004 at subsystem j, em[j] becomes 0.006
                // + 0.002 = 0.008.
                for (int j = 0; j < n; ++j)
                    em[j] += power * unit[j];
            }
        }
        target.AddRpmResult(rpm, result.release());
    }
    return true;
}

int CSolver::Calculate()
{
    // Dropped before any check, so a return of 0 never leaves the previous result behind.
    m_pResult.reset();
    if (!m_pProject || !m_pModel)
        return 0;
    std::vector<Source> sources;
    if (!BuildSources(sources) || !CalcUnitResponses(m_sources))
        return 0;
    std::vector<int> map;
    if (!CheckBandMap(map))
        return 0;
    // Looked up only after CalcUnitResponses, which may delete and rebuild cached responses; a
    // pointer taken earlier could dangle.
    for (Source& s : sources) {
        s.response = m_pModel->FindUnitPowerResponse(s.name);
        if (!s.response)
            return 0;
    }
    const bool show = m_nShowProgress != 0;
    std::vector<double> points;
    const int pointCount = m_pProject->GetRPMOptions().GetRpmPoints(points);

    if (m_nOrderTracking == 0) {
        std::vector<const CZuRpmFunc*> functions;
        for (const Source& s : sources) {
            auto* rpm = dynamic_cast<const CZuRpmFunc*>(s.input);
            auto* ot = dynamic_cast<const CZuOTFunc*>(s.input);
            functions.push_back(rpm ? rpm : ot ? ot->GetRpmFunc(0) : nullptr);
        }
        std::unique_ptr<CZuRpmResultData> result(NewRpmResult());
        CProgressDisplay progress(pointCount, ResString(kCalculatingEnergy), show);
        if (!FillRpm(*result, functions, sources, map, true))
            return 0;
        m_pResult = std::move(result);
        return 1;
    }

    // The first input function sets the orders and their sequence. BuildSources has already
    // refused an empty list, so element 0 exists.
    auto* first = dynamic_cast<const CZuOTFunc*>(m_inputPowers[0]);
    if (!first)
        return 0;
    int bandType = -1;
    double start = 0.0, end = 0.0;
    if (CModelProject* model = m_pProject->GetModelProject())
        model->GetModelFreqInfo(bandType, start, end);
    auto result = std::make_unique<CZuOTResultData>(m_pModel->GetSubsystemTable(), QString(), m_pProject,
                                                     kKindOrderResult, bandType, start, end);
    result->SetBandSet(*m_pProject->GetOctaveManager());
    for (int i = 0; i < first->GetOrderCount(); ++i) {
        const double order = first->GetOrder(i);
        // An order skipped by the restriction still gets an entry with an empty RPM result, which
        // keeps the order indices equal to those of the first function.
        std::unique_ptr<CZuRpmResultData> perOrder(NewRpmResult());
        if (m_nOrderRestriction < 0 || i == m_nOrderRestriction) {
            std::vector<const CZuRpmFunc*> functions;
            for (const Source& s : sources) {
                auto* ot = dynamic_cast<const CZuOTFunc*>(s.input);
                // Orders are looked up by value: if the first function has orders 1, 2 and 4 and
                // another source has no function for 4, the whole calculation fails at order 4.
                const CZuRpmFunc* f = ot ? ot->FindRpmFunc(order) : nullptr;
                if (!f)
                    return 0;
                functions.push_back(f);
            }
            CProgressDisplay progress(pointCount, FormatResString(kCalculatingOrderEnergy, {order}), show);
            // The false means that the RPM restriction is not applied here, so a calculated order
            // holds all RPM points.
            if (!FillRpm(*perOrder, functions, sources, map, false))
                return 0;
        }
        result->AddOrderResult(order, perOrder.release());
    }
    m_pResult = std::move(result);
    return 1;
}
