/*
 * Turns measured subsystem energies into the input powers that would cause them. Calculate makes a
 * subsystem table in the order of the energy functions, fills one square matrix per model band
 * with the energies that 1 W into a subsystem produces, and solves matrix times powers = energies
 * for the RPM rows or engine orders. The power functions go to the project's input power folder.
 * With revision on, powers that are not positive lead to scaled coupling factors in the model and
 * a new solution, written into the functions already handed over. Index s means the same subsystem
 * in the table, the energies and the powers.
 */
#include "core/analysis/InputPowerCalculator.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisValues.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ProgressDisplay.h"
#include "core/analysis/Solver.h"
#include "core/analysis/UnitResponse.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "core/elements/MatrixSolver.h"
#include "core/elements/ZuFunc.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/UpdateLog.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Format.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// The texts this file shows.
constexpr UINT kCalculatingInputEnergy = 7455; // "Calculating Input Energy [%s]..."
constexpr UINT kCalculatingInputPowers = 7456; // "Calculating Input Powers..."
constexpr UINT kCalculatingOrderInputPowers = 7457; // "Calculating Input Powers (Order# %g)..."
constexpr UINT kRevisingInputPower = 7458; // "Revising Input Power [%sHz]..."
} // namespace

namespace {

using analysis_values::kKindPower;

// Owns power functions until they are handed to the folder.
struct OwnedFunctions {
    std::vector<CMElement*> items;
    // Deletes what was not released, so an early return after a failed identification leaks no
    // power function.
    ~OwnedFunctions()
    {
        for (CMElement* e : items)
            delete e;
    }
    // Emptying items is what passes the ownership on: the destructor then finds nothing to delete,
    // while the list carries the same pointers.
    CMElementList Release()
    {
        CMElementList list;
        for (CMElement* e : items)
            list.Add(e);
        items.clear();
        return list;
    }
};

} // namespace

CInputPowerCalculator::CInputPowerCalculator(CAnalysisProject* project) : m_pProject(project) {}

CInputPowerCalculator::~CInputPowerCalculator() = default;

// The factor a coupling loss factor is multiplied by in a revision pass. A missing settings store
// or value, text without a leading number, and a zero, negative or non-finite number give the
// default.
double CInputPowerCalculator::ReadReviseRate()
{
    CHSEARegOptions options;
    if (!options.Open())
        return kDefaultReviseRate;
    const std::optional<QString> text = options.GetString(kReviseRateValue);
    // Read as atof reads it (the number at the start, "0.8 per pass" is
    // 0.8): a settings value, not a typed one.
    const std::optional<double> rate = text ? number_text::ReadDouble(*text) : std::nullopt;
    if (rate && std::isfinite(*rate) && *rate > 0.0)
        return *rate;
    return kDefaultReviseRate;
}

QString CInputPowerCalculator::BandLabel(int band) const
{
    return m_pBands ? m_pBands->GetFreqAsString(band) : QString();
}

// The model band that holds the centre of an analysis band, or a negative index when there is
// none. Several analysis bands may map to one model band, which the callers use to share a matrix.
// Needs m_pBands and m_pModel, which Calculate checks first.
int CInputPowerCalculator::ModelBandOf(int analysisBand) const
{
    return FindBandIndex(m_pBands->GetFreq(analysisBand), m_pModel->GetOctaveManager());
}

// ---------------------------------------------------------------- the matrix

bool CInputPowerCalculator::BuildSubsystems()
{
    m_subsystems.Clear();
    CModelProject* model = m_pProject ? m_pProject->GetModelProject() : nullptr;
    // Refusing an empty list here lets the identification methods read energies[0] without a check
    // of their own.
    if (!model || m_inputEnergies.IsEmpty())
        return false;
    for (CMElement* e : m_inputEnergies) {
        QString name = FolderFunctionSubsystem(e);
        if (name.isEmpty() || model->GetSubsystemType(name, TRUE) < 0)
            return false;
        // Added in the order of m_inputEnergies, since the measured callbacks use the table index
        // s directly as the index of an energy function.
        m_subsystems.Add(name);
    }
    return true;
}

// Fills the matrix for one model band, or for all of them when modelBand is -1. The revision
// passes a single band, because the other bands' matrices are not touched by a coupling change in
// that band. False means a missing density, response or subsystem, and the matrix may then be
// partly filled.
bool CInputPowerCalculator::BuildMatrix(int modelBand, bool showProgress)
{
    const CZuSubsystemTable* modelTable = m_pModel->GetSubsystemTable();
    const CZuVecFunc* density = m_pModel->GetModalDensity(1);
    const int n = m_subsystems.GetCount();
    const int bands = m_pModel->GetFreqCount();
    if (!density || bands == 0 || modelBand >= bands || density->GetDataCount() != bands)
        return false;
    // Created once per calculation and refilled in place afterwards. Calculate resets it first,
    // because its size depends on the subsystem table and on the model's band count.
    if (!m_pMatrix) {
        m_pMatrix = std::make_unique<CZuMatFunc>(QString(), &m_subsystems, &m_subsystems, bands, nullptr, -1);
        for (int b = 0; b < bands; ++b)
            m_pMatrix->DataIndex(b) = m_pModel->GetFreq(b);
    }
    {
        CProgressDisplay progress(n, QString(), showProgress);
        for (int c = 0; c < n; ++c) {
            QString bare = m_subsystems[c];
            // The sign is stripped from a copy for display; the lookups below need the full name
            // from the table.
            CGfxUtil::RemoveWaveSign(bare);
            progress.SetText(FormatResString(kCalculatingInputEnergy, {bare}));
            progress.Step();
        }
        // The same 1 W responses the energy response superposes.
        UnitResponse::Options options;
        options.modelBand = modelBand;
        if (!UnitResponse::PrepareAll(*m_pModel, m_subsystems.Names(), options))
            return false;
    }
    std::vector<int> rows(static_cast<std::size_t>(n)), densities(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        // The model's responses and densities have their own subsystem orders, so the positions
        // are looked up by name once instead of assuming they equal r.
        rows[static_cast<std::size_t>(r)] = modelTable->GetIndex(m_subsystems[r]);
        densities[static_cast<std::size_t>(r)] = density->GetIndex(m_subsystems[r]);
        if (rows[static_cast<std::size_t>(r)] < 0 || densities[static_cast<std::size_t>(r)] < 0)
            return false;
    }
    for (int c = 0; c < n; ++c) {
        const CZuVecFunc* response = m_pModel->FindUnitPowerResponse(m_subsystems[c]);
        if (!response || response->GetDataCount() != bands)
            return false;
        for (int b = 0; b < bands; ++b) {
            // With a single band requested, the others keep the values of the earlier full build.
            if (modelBand >= 0 && b != modelBand)
                continue;
            // Row r, column c is the energy of subsystem r for 1 W into subsystem c: its response
            // times its modal density. A response of 0.002 with a density of 5 gives 0.01, so 3 W
            // into c adds 0.03 to the energy of r. Swapping r and c would solve the transposed
            // system.
            for (int r = 0; r < n; ++r)
                m_pMatrix->DataValue(b, r, c) = response->DataValue(b, rows[static_cast<std::size_t>(r)])
                                                * density->DataValue(b, densities[static_cast<std::size_t>(r)]);
        }
    }
    return true;
}

// Solves one model band for many right-hand sides at once. The answers lie case after case, n
// values each: with n = 3, the powers of case 2 are out[6] to out[8]. No cases counts as success
// with an empty result; after a failed solve out holds zeros.
bool CInputPowerCalculator::SolveCases(int m, const std::vector<Case>& cases, const Measured& measured,
                                       std::vector<double>& out)
{
    const int n = m_subsystems.GetCount();
    out.assign(cases.size() * static_cast<std::size_t>(n), 0.0);
    if (cases.empty())
        return true;
    // The band's matrix alone, and one measured vector and answer per case.
    CZuMatFunc matrix(QString(), &m_subsystems, &m_subsystems, 1, nullptr, -1);
    // Band m of the big matrix becomes band 0 of a one-band matrix, so the solver works on this
    // band alone and on a copy of its values.
    matrix.DataIndex(0) = m_pMatrix->DataIndex(m);
    std::copy_n(m_pMatrix->GetDataPointer(m), static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                matrix.GetDataPointer(0));
    // Declared before the solver, which gets raw pointers to these vectors; they must live until
    // the answers have been copied out.
    std::vector<std::unique_ptr<CZuVecFunc>> rhs, answers;
    for (const Case& c : cases) {
        rhs.push_back(std::make_unique<CZuVecFunc>(QString(), &m_subsystems, 1, nullptr, -1));
        answers.push_back(std::make_unique<CZuVecFunc>(QString(), &m_subsystems, 1, nullptr, -1));
        for (int s = 0; s < n; ++s)
            rhs.back()->DataValue(0, s) = measured(s, c);
    }
    // The first case goes in through the constructor and the rest are added, which is why an empty
    // case list has to return earlier.
    CCGMSolver solver(&matrix, rhs[0].get(), answers[0].get());
    for (std::size_t k = 1; k < cases.size(); ++k)
        solver.AddRightHandSide(rhs[k].get(), answers[k].get());
    solver.ShowProgress(0, 1, nullptr);
    if (!solver.Solve())
        return false;
    for (std::size_t k = 0; k < cases.size(); ++k)
        std::copy_n(answers[k]->GetDataPointer(0), n, out.begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(n)));
    return true;
}

// ---------------------------------------------------------------- the calculation

int CInputPowerCalculator::Calculate()
{
    // Read anew at the start of a calculation, so a changed setting takes effect in the next run
    // and stays the same through all passes of this one.
    m_dReviseRate = ReadReviseRate();
    m_pMatrix.reset();
    if (!m_pProject || !m_pModel || !m_pBands || m_pBands->GetFreqCount() == 0 || !BuildSubsystems())
        return 0;
    {
        // The energies must be of the kind the calculation was set up for.
        for (CMElement* e : m_inputEnergies) {
            const bool rpm = dynamic_cast<CZuRpmFunc*>(e) != nullptr;
            const bool orders = dynamic_cast<CMultiVectorFunction*>(e) != nullptr;
            // The identification and revision methods cast these elements with static_cast, so a
            // wrong type must be stopped here. A kind that is neither of the two passes this loop
            // and is refused just below.
            if ((m_nKind == kRpmFunctions && !rpm) || (m_nKind == kOrderFunctions && !orders))
                return 0;
        }
    }
    if (m_nKind != kRpmFunctions && m_nKind != kOrderFunctions)
        return 0;
    // All model bands are filled now; identification reads whichever of them the analysis bands
    // fall into, and the revision later refills single bands.
    if (!BuildMatrix(-1, true))
        return 0;
    CInputPowerFolder* folder = m_pProject->FindInputPowerFolder();
    if (!folder)
        folder = m_pProject->CreateInputPowerFolder();

    if (m_nKind == kRpmFunctions) {
        std::vector<CZuRpmFunc*> powers;
        OwnedFunctions owned;
        const bool ok = IdentifyRpm(powers);
        // Taken over before the result is tested: IdentifyRpm may have created functions and then
        // failed, and these are deleted on the return.
        owned.items.assign(powers.begin(), powers.end());
        if (!ok)
            return 0;
        CMElementList list = owned.Release();
        folder->AddResults(list);
        // The revision writes through the same pointers after the handover, so the functions must
        // still exist in the folder at this point.
        if (m_nRevise == 1)
            ReviseRpm(powers);
        return 1;
    }

    std::vector<std::vector<CZuRpmFunc*>> perOrder;
    // IdentifyOrders leaves its functions in perOrder even when it fails, so they are deleted here
    // before giving up.
    if (!IdentifyOrders(perOrder)) {
        for (const auto& order : perOrder)
            for (CZuRpmFunc* f : order)
                delete f;
        return 0;
    }
    // One order-tracking function per subsystem holds its powers of every order.
    const COrderList& orders = m_pProject->GetOrders();
    CMElementList list;
    for (int s = 0; s < m_subsystems.GetCount(); ++s) {
        const QString subsystem = FolderFunctionSubsystem(m_inputEnergies[s]);
        // The identification groups by order and then subsystem, perOrder[o][s]; the folder wants
        // one function per subsystem, so the loop turns this round. The first order's function
        // lends its name and owner, and without orders the subsystem name serves.
        const CZuRpmFunc* first = perOrder.empty() ? nullptr : perOrder[0][static_cast<std::size_t>(s)];
        auto* f = new CZuOTFunc(first ? first->GetName() : subsystem, first ? first->GetOwner() : nullptr, kKindPower);
        f->SetSubsystemName(subsystem);
        f->SetGearFactor(m_fGearFactor);
        for (std::size_t o = 0; o < perOrder.size(); ++o)
            f->AddOrder(orders[static_cast<int>(o)], perOrder[o][static_cast<std::size_t>(s)]);
        list.Add(f);
    }
    folder->AddResults(list);
    // The revision works on the first order alone.
    if (m_nRevise == 1 && !perOrder.empty())
        ReviseOrders(perOrder[0]);
    return 1;
}

// ---------------------------------------------------------------- RPM identification

bool CInputPowerCalculator::IdentifyRpm(std::vector<CZuRpmFunc*>& powers)
{
    // The casts rely on the type check in Calculate.
    std::vector<const CZuRpmFunc*> energies;
    for (CMElement* e : m_inputEnergies)
        energies.push_back(static_cast<const CZuRpmFunc*>(e));
    const int rows = energies[0]->GetRpmCount();
    // Every energy must give the same RPM rows: the systems are solved row by row.
    for (const CZuRpmFunc* e : energies) {
        if (e->GetRpmArray() != energies[0]->GetRpmArray())
            return false;
    }
    CProgressDisplay progress(rows, ResString(kCalculatingInputPowers));
    for (const CZuRpmFunc* e : energies) {
        CZuRpmFunc* p = CZuRpmFunc::CreateRpmFunc(e->GetSubsystemName(), kKindPower, nullptr, e->GetSubsystemName(),
                                                  e->GetFreqArray(), e->GetRpmArray());
        p->SetAxisMode(e->GetAxisMode());
        // Handed to the caller's vector as soon as it is created, so that a failure further down
        // leaves nothing without an owner.
        powers.push_back(p);
    }

    // The systems of one model band share its factorisation.
    const int bands = m_pBands->GetFreqCount();
    // With three analysis bands in one model band and 10 RPM rows, that band is solved once with
    // 30 right-hand sides. An analysis band outside the model's bands gets no case, and its powers
    // stay as they were created.
    std::map<int, std::vector<int>> bandsOfModelBand;
    for (int j = 0; j < bands; ++j) {
        const int m = ModelBandOf(j);
        if (m >= 0)
            bandsOfModelBand[m].push_back(j);
    }
    const Measured measured = [&](int s, const Case& c) {
        return energies[static_cast<std::size_t>(s)]->GetValue(c.row, c.column);
    };
    const int n = m_subsystems.GetCount();
    std::vector<std::pair<std::vector<Case>, std::vector<double>>> solved;
    for (const auto& [m, columns] : bandsOfModelBand) {
        std::vector<Case> cases;
        for (int i = 0; i < rows; ++i)
            for (int j : columns)
                cases.push_back({i, j});
        std::vector<double> answers;
        if (!SolveCases(m, cases, measured, answers))
            return false;
        solved.emplace_back(std::move(cases), std::move(answers));
    }
    // Row by row into the power functions.
    std::vector<std::vector<std::pair<const Case*, const double*>>> byRow(static_cast<std::size_t>(rows));
    // Holds pointers into solved, which must therefore not grow or change from here on. The
    // answers start at k times n, the layout SolveCases gives.
    for (const auto& [cases, answers] : solved)
        for (std::size_t k = 0; k < cases.size(); ++k)
            byRow[static_cast<std::size_t>(cases[k].row)].emplace_back(&cases[k], answers.data() + k * static_cast<std::size_t>(n));
    for (int i = 0; i < rows; ++i) {
        progress.Step();
        for (const auto& [c, x] : byRow[static_cast<std::size_t>(i)])
            for (int s = 0; s < n; ++s)
                if (c->column < powers[static_cast<std::size_t>(s)]->GetFreqCount())
                    powers[static_cast<std::size_t>(s)]->DataValue(c->row, c->column) = x[s];
    }
    return true;
}

// ---------------------------------------------------------------- order identification

bool CInputPowerCalculator::IdentifyOrders(std::vector<std::vector<CZuRpmFunc*>>& perOrder)
{
    std::vector<const CMultiVectorFunction*> energies;
    for (CMElement* e : m_inputEnergies)
        energies.push_back(static_cast<const CMultiVectorFunction*>(e));
    // The index array of an order energy function is its RPM axis. It must be the same for all
    // subsystems, since one system combines their values at a given row.
    const std::vector<double>& rpms = energies[0]->GetIndexArray();
    for (const CMultiVectorFunction* e : energies) {
        if (e->GetIndexArray() != rpms)
            return false;
    }
    const COrderList& orders = m_pProject->GetOrders();
    std::vector<double> centres;
    for (int b = 0; b < m_pBands->GetFreqCount(); ++b)
        centres.push_back(m_pBands->GetFreq(b));
    const int n = m_subsystems.GetCount();
    const int rows = static_cast<int>(rpms.size());

    CProgressDisplay progress(rows);
    for (int o = 0; o < orders.GetSize(); ++o) {
        const double order = orders[o];
        progress.SetText(FormatResString(kCalculatingOrderInputPowers, {order}));
        std::vector<CZuRpmFunc*> powers;
        for (const CMultiVectorFunction* e : energies)
            powers.push_back(CZuRpmFunc::CreateRpmFunc(e->GetSubsystemName(), kKindPower, nullptr, e->GetSubsystemName(),
                                                       centres, rpms));
        // Stored before anything is solved, so the caller can delete these functions if a band
        // fails. The copy in powers points to the same objects.
        perOrder.push_back(powers);
        // The RPM rows of one model band share its factorisation; a row
        // whose order frequency no analysis band holds keeps 0. The power is
        // solved in the model band of the analysis band it is kept in, the
        // band the energy response later solves it in: near a band edge the
        // exact order frequency may lie in the next model band.
        std::map<int, std::vector<Case>> casesOfModelBand;
        for (int i = 0; i < rows; ++i) {
            const double rpm = rpms[static_cast<std::size_t>(i)];
            // An order's frequency moves with the speed: order 2 at 3000 RPM is 100 Hz before the
            // gear factor, at 6000 RPM 200 Hz. The rows of one order therefore spread over several
            // bands.
            const int b = FindOrderBandIndexInt(rpm, order, m_fGearFactor, m_pBands);
            const int m = b >= 0 ? ModelBandOf(b) : -1;
            if (b >= 0 && m >= 0)
                casesOfModelBand[m].push_back({i, b});
        }
        // The energy is looked up by row and order; the band in the case says where the power is
        // stored, not where the energy is read. An energy function with fewer orders counts as 0
        // for the missing ones.
        const Measured measured = [&](int s, const Case& c) {
            const CMultiVectorFunction* e = energies[static_cast<std::size_t>(s)];
            return o < e->GetSubsystemCount() ? e->DataValue(c.row, o) : 0.0;
        };
        for (const auto& [m, cases] : casesOfModelBand) {
            std::vector<double> answers;
            if (!SolveCases(m, cases, measured, answers))
                return false;
            for (std::size_t k = 0; k < cases.size(); ++k)
                for (int s = 0; s < n; ++s)
                    powers[static_cast<std::size_t>(s)]->DataValue(cases[k].row, cases[k].column) =
                        answers[k * static_cast<std::size_t>(n) + static_cast<std::size_t>(s)];
        }
        for (int i = 0; i < rows; ++i)
            progress.Step();
    }
    return true;
}

// ---------------------------------------------------------------- revision

std::unique_ptr<CZuData> CInputPowerCalculator::Respond(const std::vector<CZuRpmFunc*>& powers, int row, int band) const
{
    // Runs the full energy response with the current powers and the model as revised so far,
    // limited to one RPM row and one analysis band. The caller owns the result; null means the
    // solver failed.
    CMElementList list;
    for (CZuRpmFunc* p : powers)
        list.Add(p);
    CSolver solver;
    solver.SetAnalysisProject(m_pProject);
    solver.SetModelData(m_pModel);
    solver.SetInputPowers(list);
    solver.SetShowProgress(0);
    solver.SetRpmRestriction(row);
    solver.SetBandRestriction(band);
    if (!solver.Calculate())
        return nullptr;
    return solver.TakeResult();
}

// Repeats up to kMaxRevisionPasses times: lower the coupling of the strongest inflow of the listed
// subsystems, solve the band again, and drop the subsystems whose power has settled. Row and band
// select the point looked at, m is its model band. False means that a solve failed, after which
// the callers stop revising; subsystems that do not settle are reported but still give true.
bool CInputPowerCalculator::ReviseBand(int row, int band, int m, std::vector<int> listed,
                                       const std::vector<CZuRpmFunc*>& powers, const Measured& measured,
                                       QStringList& messages)
{
    const QString label = BandLabel(band);
    const int n = m_subsystems.GetCount();
    const Case here{row, band};
    auto fail = [&] {
        messages << FormatResString(InputPowerIds::SolveFailed, {label});
        return false;
    };
    for (int pass = 0; pass < kMaxRevisionPasses && !listed.empty(); ++pass) {
        // The top inflow of each listed subsystem loses some of its coupling.
        std::unique_ptr<CZuData> response = Respond(powers, row, band);
        auto* data = dynamic_cast<CZuRpmResultData*>(response.get());
        // The solver was restricted to one RPM row, so its result is read at index 0, whatever row
        // is.
        CHSEAResultData* result = data ? data->GetResultData(0) : nullptr;
        if (!result)
            return fail();
        CUpdateLog log;
        for (int s : listed) {
            const QString& name = m_subsystems[s];
            CHSEAPowerContribution* pc = result->CalcPowerContribution(name, band, TRUE);
            if (!pc)
                continue;
            const int top = pc->GetInflowSubsystem(band, 0);
            if (top < 0 || top >= pc->GetSubsystemCount())
                continue; // the input itself, or no inflow
            const QString from = pc->GetRowSubsystemName(top);
            const double clf = m_pModel->ExtractClf(from, name, static_cast<UINT>(m));
            if (clf == kZuNoValue || !std::isfinite(clf))
                continue;
            // The factors multiply up over the passes: with a rate of 0.8, a coupling of 0.01
            // becomes 0.008, then 0.0064 if the same inflow stays on top. The change is collected
            // in the log, so all subsystems of a pass are judged by the same response.
            log.AddUpdate(from, name, tagUPDATE::kDirectClf, m, clf * m_dReviseRate);
        }
        // This changes the model itself, so the matrix of band m no longer fits it and has to be
        // rebuilt before the next solve.
        m_pModel->ApplyUpdateLog(&log);

        // The system of the revised model at this row and band.
        std::vector<double> x;
        if (!BuildMatrix(m, false) || !SolveCases(m, {here}, measured, x))
            return fail();
        std::vector<double> previous(static_cast<std::size_t>(n));
        for (int s = 0; s < n; ++s) {
            // The old power is saved before it is overwritten, as the settling test below compares
            // the two.
            previous[static_cast<std::size_t>(s)] = powers[static_cast<std::size_t>(s)]->GetValue(row, band);
            // Every power of the row and band follows the revised model, so
            // that the check below weighs the balance it claims to.
            powers[static_cast<std::size_t>(s)]->DataValue(row, band) = x[static_cast<std::size_t>(s)];
        }
        // Runs backwards so that erasing an entry does not shift those still to be visited.
        for (int k = static_cast<int>(listed.size()) - 1; k >= 0; --k) {
            const int s = listed[static_cast<std::size_t>(k)];
            const double before = previous[static_cast<std::size_t>(s)];
            const double p = x[static_cast<std::size_t>(s)];
            // Settled means that both powers are positive and differ by less than the limit in
            // decibels; 1.0 W to 1.1 W is 0.41 dB. The sign test also keeps the logarithm defined.
            // A subsystem is listed because its power was not positive, so it cannot be accepted
            // before the second pass.
            if (!(before > 0.0 && p > 0.0 && std::fabs(10.0 * std::log10(p / before)) < kAcceptDecibels))
                continue;
            listed.erase(listed.begin() + k);
            // The energy check of the accepted power.
            std::unique_ptr<CZuData> check = Respond(powers, row, band);
            auto* checked = dynamic_cast<CZuRpmResultData*>(check.get());
            CHSEAResultData* r = checked ? checked->GetResultData(0) : nullptr;
            const double calculated = r ? r->GetSubsystemEnergy(m_subsystems[s], band, FALSE) : kZuNoValue;
            // Ratio of the energy the accepted powers produce to the measured one. With a
            // kCheckPercent of 10, for example, 0.9 to 1.1 would pass. The negated test also
            // reports a NaN ratio, as from 0 / 0. A failed check adds a message but does not put
            // the subsystem back on the list.
            const double ratio = std::fabs(calculated / measured(s, here));
            const double tolerance = kCheckPercent / 100.0;
            if (calculated == kZuNoValue || !(ratio >= 1.0 - tolerance && ratio <= 1.0 + tolerance))
                messages << FormatResString(InputPowerIds::CheckFailed, {kCheckPercent, m_subsystems[s], label, ratio});
        }
    }
    // What is still listed has used up its passes; its last solved power stays in the function.
    for (int s : listed)
        messages << FormatResString(InputPowerIds::NotConverged, {kMaxRevisionPasses, m_subsystems[s], label});
    return true;
}

void CInputPowerCalculator::ReviseRpm(const std::vector<CZuRpmFunc*>& powers)
{
    const int rows = powers.empty() ? 0 : powers[0]->GetRpmCount();
    if (rows < 1)
        return;
    // One row stands for the whole run when deciding on the couplings: row 4 of 10, row 5 of 11.
    const int middle = (rows - 1) / 2;
    const int bands = m_pBands->GetFreqCount();
    const int n = m_subsystems.GetCount();
    std::vector<const CZuRpmFunc*> energies;
    for (CMElement* e : m_inputEnergies)
        energies.push_back(static_cast<const CZuRpmFunc*>(e));
    const Measured measured = [&](int s, const Case& c) {
        return energies[static_cast<std::size_t>(s)]->GetValue(c.row, c.column);
    };
    // The 1 W responses of every subsystem are in the model's cache: the
    // matrix was built from them.
    CProgressDisplay progress(bands);
    QStringList messages;
    int lastRevised = -1;
    for (int j = 0; j < bands; ++j) {
        const int m = ModelBandOf(j);
        progress.SetText(FormatResString(kRevisingInputPower,
                                 {m >= 0 ? m_pModel->GetOctaveManager()->GetFreqAsString(m) : BandLabel(j)}));
        progress.Step();
        // A band that no model band holds was not identified.
        if (m < 0 || m == lastRevised)
            continue;
        std::vector<int> listed;
        for (int s = 0; s < n; ++s) {
            // Written as a negation so that a NaN power is listed too, along with zero and
            // negative ones.
            if (!(powers[static_cast<std::size_t>(s)]->GetValue(middle, j) > 0.0))
                listed.push_back(s);
        }
        if (listed.empty())
            continue;
        // A failure ends the revision of the remaining bands, but the messages gathered so far are
        // still shown below.
        if (!ReviseBand(middle, j, m, listed, powers, measured, messages))
            break;
        // Every RPM of the model band follows the revised model.
        std::vector<Case> cases;
        // ReviseBand updated the middle row of band j; the other rows and the other analysis bands
        // of this model band still hold powers of the old couplings, so all of them are solved
        // again.
        for (int i = 0; i < rows; ++i)
            for (int b = 0; b < bands; ++b)
                if (ModelBandOf(b) == m)
                    cases.push_back({i, b});
        std::vector<double> x;
        if (!SolveCases(m, cases, measured, x)) {
            messages << FormatResString(InputPowerIds::SolveFailed, {BandLabel(j)});
            break;
        }
        for (std::size_t k = 0; k < cases.size(); ++k)
            for (int s = 0; s < n; ++s)
                powers[static_cast<std::size_t>(s)]->DataValue(cases[k].row, cases[k].column) =
                    x[k * static_cast<std::size_t>(n) + static_cast<std::size_t>(s)];
        lastRevised = m;
    }
    // Shown together in one box at the end, one message per line, so the run is not interrupted
    // band by band.
    if (!messages.isEmpty())
        AfxMessageBox(messages.join(QLatin1Char('\n')), MB_OK);
}

void CInputPowerCalculator::ReviseOrders(const std::vector<CZuRpmFunc*>& powers)
{
    const COrderList& orders = m_pProject->GetOrders();
    if (powers.empty() || orders.GetSize() == 0)
        return;
    const double order = orders[0];
    const int rows = powers[0]->GetRpmCount();
    const int n = m_subsystems.GetCount();
    std::vector<const CMultiVectorFunction*> energies;
    for (CMElement* e : m_inputEnergies)
        energies.push_back(static_cast<const CMultiVectorFunction*>(e));
    // Vector 0 of the energy function belongs to the first order, the one being revised.
    const Measured measured = [&](int s, const Case& c) {
        const CMultiVectorFunction* e = energies[static_cast<std::size_t>(s)];
        return e->GetSubsystemCount() > 0 ? e->DataValue(c.row, 0) : 0.0;
    };
    // The analysis band and model band of the order at each row.
    std::vector<int> bandOfRow(static_cast<std::size_t>(rows), -1), modelOfRow(static_cast<std::size_t>(rows), -1);
    for (int i = 0; i < rows; ++i) {
        const int b = FindOrderBandIndexInt(powers[0]->GetRpm(i), order, m_fGearFactor, m_pBands);
        bandOfRow[static_cast<std::size_t>(i)] = b;
        modelOfRow[static_cast<std::size_t>(i)] = b >= 0 ? ModelBandOf(b) : -1;
    }
    CProgressDisplay progress(rows);
    QStringList messages;
    for (int i = 0; i < rows; ++i) {
        progress.Step();
        const int b = bandOfRow[static_cast<std::size_t>(i)];
        const int m = modelOfRow[static_cast<std::size_t>(i)];
        if (b < 0 || m < 0)
            continue;
        progress.SetText(FormatResString(kRevisingInputPower,
                                 {m_pModel->GetOctaveManager()->GetFreqAsString(m)}));
        std::vector<int> listed;
        for (int s = 0; s < n; ++s) {
            // Reads the current power, which an earlier row's revision of the same model band may
            // already have made positive; such a row needs no revision of its own.
            if (!(powers[static_cast<std::size_t>(s)]->GetValue(i, b) > 0.0))
                listed.push_back(s);
        }
        if (listed.empty())
            continue;
        if (!ReviseBand(i, b, m, listed, powers, measured, messages))
            break;
        std::vector<Case> cases;
        // A coupling change in model band m affects the rows whose order frequency lies in it.
        // Each is solved again at its own analysis band, which may differ from b.
        for (int r = 0; r < rows; ++r)
            if (modelOfRow[static_cast<std::size_t>(r)] == m)
                cases.push_back({r, bandOfRow[static_cast<std::size_t>(r)]});
        std::vector<double> x;
        if (!SolveCases(m, cases, measured, x)) {
            messages << FormatResString(InputPowerIds::SolveFailed, {BandLabel(b)});
            break;
        }
        for (std::size_t k = 0; k < cases.size(); ++k)
            for (int s = 0; s < n; ++s)
                powers[static_cast<std::size_t>(s)]->DataValue(cases[k].row, cases[k].column) =
                    x[k * static_cast<std::size_t>(n) + static_cast<std::size_t>(s)];
    }
    if (!messages.isEmpty())
        AfxMessageBox(messages.join(QLatin1Char('\n')), MB_OK);
}
