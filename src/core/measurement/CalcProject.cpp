/*
 * Calculates the band and order values of an experiment project one RPM point after the other and
 * turns them into result functions. Calculate has BuildProjects make a CCalcProject per RPM point,
 * runs the channel, local-point and subsystem steps on it, and copies the values into tables
 * indexed by the position in m_rpms. The Make functions read these tables instead of the
 * calculation projects, so a point's channel data may be gone by then. They need a Calculate run
 * before them; CollectResults calls them for all experiments.
 */
#include "core/measurement/CalcProject.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/CalcData.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/results/RPMOptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <algorithm>
#include <atomic>
#include <thread>

IMPLEMENT_DYNAMIC(CCalcProject, CMElement)
IMPLEMENT_DYNAMIC(CCalcProjectManager, CMElement)

using namespace MeasurementIds;

// ================================================================ CCalcProject

CCalcProject::CCalcProject(int rpm, CMElement* manager, CExpProject* project)
    : CMElement(Sprintf(QStringLiteral("%d RPM"), {rpm}), manager, project ? project->GetKind() : ElementKind::Project),
      m_nRpm(rpm), m_pExpProject(project)
{
}

// Has to run before the Copy functions, which index the tables sized here without a bounds check.
// Without an experiment project no children are made.
BOOL CCalcProject::CreateExcitations()
{
    if (m_pExpProject) {
        for (int i = 0; i < m_pExpProject->GetChildCount(); ++i) {
            // Children of another type are skipped, so index e counts the excitations alone: with
            // one other child followed by two excitations, these get 0 and 1.
            if (auto* source = dynamic_cast<CExcitation*>(m_pExpProject->GetChild(i))) {
                auto* e = new CCalcExcit(source, this);
                AddChild(e);
                e->CreateDataSets();
            }
        }
    }
    const std::size_t n = static_cast<std::size_t>(GetChildCount());
    m_ssBand.assign(n, {});
    m_lpBand.assign(n, {});
    m_ssOrder.assign(n, {});
    m_lpOrder.assign(n, {});
    m_orderWidth.assign(n, {});
    return TRUE;
}

// Gives null when the child is no CCalcExcit, so callers have to test the result as ForSelected
// does.
CCalcExcit* CCalcProject::GetCalcExcit(int e) const
{
    return dynamic_cast<CCalcExcit*>(GetChild(e));
}

// Runs the step on each CCalcExcit whose source is the filter, or on each one for a null filter.
// The step also gets the child index, which the Copy functions use as row number, so a filtered
// run fills the same row as a full one. TRUE comes back even when nothing matched.
template <class Step>
BOOL CCalcProject::ForSelected(const CExcitation* filter, Step step)
{
    for (int e = 0; e < GetChildCount(); ++e)
        if (CCalcExcit* x = GetCalcExcit(e); x && (!filter || x->GetSource() == filter))
            step(*x, static_cast<std::size_t>(e));
    return TRUE;
}

// None of these wrappers checks that the earlier steps have run. The order to keep is raw data,
// transform, integration, channel values, then local-point and subsystem values.
BOOL CCalcProject::LoadRawData(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.LoadRawData(); }); }
BOOL CCalcProject::CalcFFT(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcFFT(); }); }
BOOL CCalcProject::Integrate(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.Integrate(); }); }
BOOL CCalcProject::CalcBandValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcBandValues(); }); }
BOOL CCalcProject::CalcLPBandValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcLPBandValues(); }); }
BOOL CCalcProject::CalcSubsystemBandValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcSubsystemBandValues(); }); }
BOOL CCalcProject::CalcOrderValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcOrderValues(); }); }
BOOL CCalcProject::CalcLPOrderValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcLPOrderValues(); }); }
BOOL CCalcProject::CalcSubsystemOrderValues(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.CalcSubsystemOrderValues(); }); }
// Reaches only the CCalcExcit objects; the tables filled by the Copy functions stay, which lets
// Calculate read them after a release.
BOOL CCalcProject::ClearResults(const CExcitation* f) { return ForSelected(f, [](CCalcExcit& x, std::size_t) { x.ClearResults(); }); }

// Takes each channel through its whole chain of steps before the next one, instead of one step
// over all channels. It returns only when every channel is done, so the local-point steps can
// follow directly.
void CCalcProject::RunChannelSteps(const CExcitation* filter, bool orders, int threads)
{
    // The channels that take part, in tree order; each one's steps touch
    // only its own arrays, so channels may run side by side.
    std::vector<CCalcData*> all;
    ForSelected(filter, [&](CCalcExcit& x, std::size_t) { x.CollectData(all); });
    // Channels that are switched off drop out before the threads are counted, so no thread is
    // started on their account.
    std::vector<CCalcData*> data;
    for (CCalcData* d : all)
        if (d->IsLocalPointEnabled() == 1)
            data.push_back(d);
    auto run = [orders](CCalcData& d) {
        d.LoadRawData();
        if (d.GetRawCount() > 0)
            d.CalcFFT();
        // Tested apart from the raw count: what decides about integration and band values is
        // whether the channel has lines, not whether this call loaded samples.
        if (d.GetLineCount() > 0) {
            d.Integrate();
            d.CalcBandValues();
            if (orders)
                d.CalcOrderValues();
        }
    };
    const int n = static_cast<int>(data.size());
    // No more threads than channels: 8 threads for 3 channels become 3. Without channels this
    // gives 0, and the plain loop below does nothing.
    threads = std::min(threads, n);
    if (threads <= 1) {
        for (CCalcData* d : data)
            run(*d);
        return;
    }
    // Hands out the channel indices. Each next++ gives a different number, so no channel runs
    // twice: with three channels and two threads, one may take 0 and 2 and the other 1, and the
    // numbers 3 and 4 end them.
    std::atomic<int> next{0};
    auto worker = [&]() {
        for (int i = next++; i < n; i = next++)
            run(*data[static_cast<std::size_t>(i)]);
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works as well: threads = 4 starts three here, and
    // the worker() call below is the fourth.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    // The workers hold next, data and run by reference, so they must be joined before these locals
    // go. Destroying a thread that is still joinable would also end the program.
    for (std::thread& t : pool)
        t.join();
}

// Takes the values out of the CCalcExcit objects so that they outlast ClearResults. Rows the
// filter leaves out are not touched.
void CCalcProject::CopyBandResults(const CExcitation* filter)
{
    ForSelected(filter, [this](CCalcExcit& x, std::size_t e) {
        m_ssBand[e] = x.GetSubsystemBandValues();
        m_lpBand[e] = x.GetLPBandValues();
    });
}

void CCalcProject::CopyOrderResults(const CExcitation* filter)
{
    ForSelected(filter, [this](CCalcExcit& x, std::size_t e) {
        m_ssOrder[e] = x.GetSubsystemOrderValues();
        m_lpOrder[e] = x.GetLPOrderValues();
        m_orderWidth[e] = x.GetOrderWidthFactors();
    });
}

// Writes band values only, as indices and value separated by tabs; the second block has the
// local-point index between subsystem and frequency. Gives 0 for a null file, else 1.
int CCalcProject::WriteData(CStdioFile* file, const QString& /*option*/)
{
    if (!file)
        return 0;
    file->WriteString(Sprintf(QStringLiteral("[%s]\n"), {GetName()}));
    file->WriteString(QStringLiteral("##### m_SSData #####\n\n"));
    for (std::size_t e = 0; e < m_ssBand.size(); ++e)
        for (std::size_t j = 0; j < m_ssBand[e].size(); ++j)
            file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%e\n"),
                                      {static_cast<int>(e), static_cast<int>(j), static_cast<double>(m_ssBand[e][j])}));
    file->WriteString(QStringLiteral("\n##### m_SSLPData #####\n\n"));
    for (std::size_t e = 0; e < m_lpBand.size(); ++e)
        for (std::size_t p = 0; p < m_lpBand[e].size(); ++p)
            for (std::size_t j = 0; j < m_lpBand[e][p].size(); ++j)
                file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%d\t%e\n"),
                                          {static_cast<int>(e), static_cast<int>(p), static_cast<int>(j),
                                           static_cast<double>(m_lpBand[e][p][j])}));
    return 1;
}

// ================================================================ CCalcProjectManager

CCalcProjectManager::CCalcProjectManager(CExpProject* project)
    : CMElement(QStringLiteral("CCalcProjectManager"), project, ElementKind::Project), m_pExpProject(project)
{
}

namespace {
// Atomic, so that a manager made on one thread can read it while another thread sets it.
std::atomic<int> g_defaultThreads{1};
} // namespace

// Reaches only managers made afterwards, since each takes its own copy into m_nThreads when it is
// constructed.
void CCalcProjectManager::SetDefaultThreadCount(int threads)
{
    g_defaultThreads = threads;
}

int CCalcProjectManager::GetDefaultThreadCount()
{
    return g_defaultThreads;
}

int OrderTrackingOptionFor(const CDaqProject* project)
{
    int value = 0;
    // A value that is set wins even when it is 0, so order tracking switched off stays off
    // although the project holds order results.
    if (ReadOptionInt(OrderTrackingOption, &value))
        return value;
    return project && project->HoldsOrderResults() ? 1 : 0;
}

// Decides whether Calculate fills the order tables at all; in an RPM mode other than 0 they keep
// empty rows.
bool CCalcProjectManager::IsOrderTrackingOn() const
{
    return m_pExpProject && m_pExpProject->GetRpmMode() == 0 &&
           OrderTrackingOptionFor(m_pExpProject->GetDaqProject()) != 0;
}

// Unlike IsOrderTrackingOn this does not look at the RPM mode, but asks for at least one order.
// True also promises a non-null order list, which the Make functions dereference without a test of
// their own.
bool CCalcProjectManager::OrdersWanted() const
{
    const COrderList* orders = m_pExpProject ? m_pExpProject->GetOrderList() : nullptr;
    return orders && orders->GetSize() > 0 && OrderTrackingOptionFor(m_pExpProject->GetDaqProject()) != 0;
}

// Drops the points and children of the last run and sets up new ones, with one empty table row per
// point. RPM mode 1 takes the fixed RPM whatever the options say; otherwise the options decide, or
// the experiment project's own sweep when there are none. Options in a mode not handled here give
// no points.
int CCalcProjectManager::BuildProjects(const CRPMOptions* options)
{
    m_rpms.clear();
    RemoveAll(TRUE);
    if (!m_pExpProject)
        return 0;
    // The end counts when a step lands on it: 1000 to 3000 by 1000 gives three points, 1000 to
    // 2500 only 1000 and 2000. A start above the end gives none.
    auto sweep = [this](int start, int end, int step) {
        if (step <= 0) {
            // A step that does not advance gives the start point alone.
            if (start <= end)
                m_rpms.push_back(start);
            return;
        }
        // The wider type keeps rpm += step from overflowing when the end lies near the int limit;
        // an int could overflow before the condition turned false.
        for (long long rpm = start; rpm <= end; rpm += step)
            m_rpms.push_back(static_cast<int>(rpm));
    };
    if (m_pExpProject->GetRpmMode() == 1) {
        m_rpms.push_back(m_pExpProject->GetFixedRpm());
    } else if (!options) {
        sweep(m_pExpProject->GetStartRpm(), m_pExpProject->GetEndRpm(), m_pExpProject->GetRpmStep());
    } else if (options->GetMode() == CRPMOptions::kRangeMode) {
        // The sweep counts in whole numbers, so a fraction is cut off here. A step between 0 and 1
        // becomes 0 and gives the start point alone.
        sweep(static_cast<int>(options->GetStartRpm()), static_cast<int>(options->GetEndRpm()),
              static_cast<int>(options->GetRpmStep()));
    } else if (options->GetMode() == CRPMOptions::kListMode) {
        // 1500.7 becomes 1500. The list's order and its duplicates are kept, and each entry gets a
        // project of its own.
        for (float rpm : options->GetRpmList())
            m_rpms.push_back(static_cast<int>(rpm));
    }
    // Children are added in the order of m_rpms, so child r belongs to m_rpms[r]; Calculate relies
    // on that.
    for (int rpm : m_rpms) {
        auto* p = new CCalcProject(rpm, this, m_pExpProject);
        AddChild(p);
        p->CreateExcitations();
    }
    // Rows start empty, so whatever Calculate leaves out is later read as zeros through Entry and
    // ValueAt, not as values of an earlier run.
    const std::size_t n = m_rpms.size();
    m_band.assign(n, {});
    m_lpBand.assign(n, {});
    m_order.assign(n, {});
    m_lpOrder.assign(n, {});
    m_orderWidth.assign(n, {});

    // The pulse signals' RPM points, found once before the channels need them.
    if (CRPMSignalData* pulse = m_pExpProject->FindRpmSignalData()) {
        // Must stay ahead of the loop in Calculate, where RunChannelSteps may put several threads
        // to work at once.
        CMElementList pulses;
        pulse->Find(ElementKind::PulseData, pulses, TRUE);
        for (CMElement* e : pulses)
            if (auto* d = dynamic_cast<CExpData*>(e))
                d->BuildRpmInfoList(nullptr);
    }
    return static_cast<int>(n);
}

int CCalcProjectManager::Calculate(const QString* subsystem, const CRPMOptions* options, int clear)
{
    // Read once, so that all points of a run are treated alike.
    const bool orders = IsOrderTrackingOn();
    // A null filter means all subsystems. That holds for a null name and also when FindExcitation
    // gives null for the one asked for.
    const CExcitation* filter = subsystem && m_pExpProject ? m_pExpProject->FindExcitation(*subsystem) : nullptr;
    m_strCalculatedOnly = filter ? *subsystem : QString();
    const int n = BuildProjects(options);
    int threads = m_nThreads;
    // hardware_concurrency may give 0 when the number is not known; that counts as 1.
    if (threads <= 0)
        threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int r = 0; r < n; ++r) {
        auto* p = dynamic_cast<CCalcProject*>(GetChild(r));
        if (!p)
            continue;
        p->RunChannelSteps(filter, orders, threads);
        // From here on the calling thread works alone, on channels that are all finished. Copying
        // comes last because it takes what these two steps made.
        p->CalcLPBandValues(filter);
        p->CalcSubsystemBandValues(filter);
        p->CopyBandResults(filter);
        if (orders) {
            p->CalcLPOrderValues(filter);
            p->CalcSubsystemOrderValues(filter);
            p->CopyOrderResults(filter);
        }
        // Has to follow the Copy calls. Releasing inside the loop means that the channel data of
        // one point, not of all n, is held at a time.
        if (clear == 1)
            p->ClearResults(filter);
        const std::size_t i = static_cast<std::size_t>(r);
        m_band[i] = p->GetSSBandData();
        m_lpBand[i] = p->GetLPBandData();
        if (orders) {
            m_order[i] = p->GetSSOrderData();
            m_lpOrder[i] = p->GetLPOrderData();
            m_orderWidth[i] = p->GetOrderWidthData();
        }
    }
    return n;
}

// The same run as CalculateOrderResults: IsOrderTrackingOn decides whether orders are calculated,
// not the choice between the two.
int CCalcProjectManager::CalculateBandResults(const QString& subsystem, const CRPMOptions* options, int clear)
{
    return Calculate(&subsystem, options, clear);
}

int CCalcProjectManager::CalculateOrderResults(const QString& subsystem, const CRPMOptions* options, int clear)
{
    return Calculate(&subsystem, options, clear);
}

// ---------------------------------------------------------------- result functions

namespace {
const COctaveManagerEx* BandsOf(const CExpProject* project)
{
    return project ? project->GetOctaveManagerEx() : nullptr;
}

// Column names count from 1 while the values are indexed from 0: n = 2 with "LP#%d" gives LP#1 for
// column 0 and LP#2 for column 1. n = 0 gives a table without columns.
CZuSubsystemTable* ColumnTable(const QString& format, int n)
{
    auto* table = new CZuSubsystemTable;
    for (int p = 1; p <= n; ++p)
        table->Add(Sprintf(format, {p}));
    return table;
}

// %g drops trailing zeros, so order 2.0 is named Order#2 and 1.5 is named Order#1.5.
CZuSubsystemTable* OrderTable(const COrderList& orders)
{
    auto* table = new CZuSubsystemTable;
    for (int j = 0; j < orders.GetSize(); ++j)
        table->Add(Sprintf(QStringLiteral("Order#%g"), {orders.GetAt(j)}));
    return table;
}

// Null for an index past the end. The pointer goes into v itself and is good only while v is not
// resized.
template <class T>
const T* Entry(const std::vector<T>& v, std::size_t i)
{
    return i < v.size() ? &v[i] : nullptr;
}

// A missing row or one that is too short reads as 0, so the Make functions can fill their full
// size without checks of their own.
float ValueAt(const std::vector<float>* v, std::size_t i)
{
    return v && i < v->size() ? (*v)[i] : 0.0f;
}
} // namespace

CZuRpmFunc* CCalcProjectManager::MakeRpmFunc(const QString& subsystem) const
{
    // This index is used as row number in the tables, so experiments have to be counted in the
    // same order as the excitations in CreateExcitations.
    const int e = m_pExpProject ? m_pExpProject->FindExperiment(subsystem) : -1;
    const COctaveManagerEx* bands = BandsOf(m_pExpProject);
    if (e < 0 || !bands)
        return nullptr;
    const int count = bands->GetFreqCount();
    auto* f = new CZuRpmFunc(FormatResString(RpmFuncName, {subsystem}), count, nullptr, ElementKind::BandResponse);
    f->SetSubsystemName(subsystem);
    f->SetAxisMode(0);
    for (int i = 0; i < count; ++i)
        f->IndexValue(i) = bands->GetFreq(i);
    for (std::size_t r = 0; r < m_rpms.size(); ++r) {
        auto* row = new CZuFunc(Sprintf(QStringLiteral("%d"), {m_rpms[r]}), count, nullptr, ElementKind::None);
        const std::vector<float>* values = Entry(m_band[r], static_cast<std::size_t>(e));
        for (int i = 0; i < count; ++i) {
            row->DataIndex(i) = bands->GetFreq(i);
            row->DataValue(i) = ValueAt(values, static_cast<std::size_t>(i));
        }
        f->AddRpmData(m_rpms[r], row);
    }
    return f;
}

bool CCalcProjectManager::WasCalculated(const QString& subsystem) const
{
    return m_strCalculatedOnly.isEmpty() || m_strCalculatedOnly == subsystem;
}

CZuRpmMultiVecFunc* CCalcProjectManager::MakeRpmMultiVecFunc(const QString& subsystem) const
{
    const int e = m_pExpProject ? m_pExpProject->FindExperiment(subsystem) : -1;
    const COctaveManagerEx* bands = BandsOf(m_pExpProject);
    if (e < 0 || !bands || m_rpms.empty())
        return nullptr;
    // The first RPM point sets the number of local points for all rows, so that they share the
    // same columns. A later point with fewer gets zeros in the rest.
    const CCalcProject::Table2* first = Entry(m_lpBand[0], static_cast<std::size_t>(e));
    const int n = first ? static_cast<int>(first->size()) : 0;
    // No columns can mean two things: a subsystem calculated without local points, which goes on,
    // or one the filter left out, which gets no function at all.
    if (n == 0 && !WasCalculated(subsystem))
        return nullptr;
    // Without local points the function has rows without columns, so that
    // it replaces a stored one of an earlier calculation.
    const int count = bands->GetFreqCount();
    auto* f = new CZuRpmMultiVecFunc(FormatResString(LocalPointDataName, {subsystem}), nullptr,
                                     ElementKind::LocalPointBandResponse);
    f->SetSubsystemName(subsystem);
    for (std::size_t r = 0; r < m_rpms.size(); ++r) {
        auto* row = new CMultiVectorFunction(Sprintf(QStringLiteral("%d"), {m_rpms[r]}),
                                             ColumnTable(QStringLiteral("LP#%d"), n), count, f, -1);
        const CCalcProject::Table2* lp = Entry(m_lpBand[r], static_cast<std::size_t>(e));
        for (int i = 0; i < count; ++i) {
            row->DataIndex(i) = bands->GetFreq(i);
            for (int p = 0; p < n; ++p)
                row->DataValue(i, p) =
                    ValueAt(lp ? Entry(*lp, static_cast<std::size_t>(p)) : nullptr, static_cast<std::size_t>(i));
        }
        f->AddRpmData(m_rpms[r], row);
    }
    return f;
}

// One table with the RPM points as rows and the orders as columns; MakeOrderMultiVecFunc has one
// entry per order instead.
COTMultiVecFunc* CCalcProjectManager::MakeOrderFunc(const QString& subsystem) const
{
    const int e = m_pExpProject ? m_pExpProject->FindExperiment(subsystem) : -1;
    if (e < 0 || !OrdersWanted())
        return nullptr;
    const COrderList& orders = *m_pExpProject->GetOrderList();
    const int rows = static_cast<int>(m_rpms.size());
    auto* f = new COTMultiVecFunc(Sprintf(ResString(OrderDataName), {subsystem}), OrderTable(orders), rows, nullptr,
                                  ElementKind::OrderResponse);
    f->SetSubsystemName(subsystem);
    f->SetOrderList(orders);
    for (int r = 0; r < rows; ++r) {
        const std::size_t ri = static_cast<std::size_t>(r);
        f->DataIndex(r) = m_rpms[ri];
        const std::vector<float>* values = Entry(m_order[ri], static_cast<std::size_t>(e));
        for (int j = 0; j < orders.GetSize(); ++j)
            f->DataValue(r, j) = ValueAt(values, static_cast<std::size_t>(j));
    }
    return f;
}

// Turns the stored tables round. They run by point, subsystem, local point and order, while the
// function has an entry per order with points as rows and local points as columns: entry j, row r,
// column p is m_lpOrder[r][e][p][j]. The order stands where MakeRpmMultiVecFunc passes the RPM.
CZuRpmMultiVecFunc* CCalcProjectManager::MakeOrderMultiVecFunc(const QString& subsystem) const
{
    const int e = m_pExpProject ? m_pExpProject->FindExperiment(subsystem) : -1;
    if (e < 0 || !OrdersWanted() || m_rpms.empty())
        return nullptr;
    const COrderList& orders = *m_pExpProject->GetOrderList();
    const CCalcProject::Table2* first = Entry(m_lpOrder[0], static_cast<std::size_t>(e));
    const int n = first ? static_cast<int>(first->size()) : 0;
    if (n == 0 && !WasCalculated(subsystem))
        return nullptr;
    const int rows = static_cast<int>(m_rpms.size());
    auto* f = new CZuRpmMultiVecFunc(FormatResString(LocalPointOrderName, {subsystem}), nullptr,
                                     ElementKind::LocalPointOrderResponse);
    f->SetSubsystemName(subsystem);
    for (int j = 0; j < orders.GetSize(); ++j) {
        auto* row = new CMultiVectorFunction(Sprintf(QStringLiteral("%g"), {orders.GetAt(j)}),
                                             ColumnTable(QStringLiteral("LP#%d"), n), rows, f,
                                             ElementKind::LocalPointOrderResponse);
        row->SetSubsystemName(subsystem);
        for (int r = 0; r < rows; ++r) {
            const std::size_t ri = static_cast<std::size_t>(r);
            row->DataIndex(r) = m_rpms[ri];
            const CCalcProject::Table2* lp = Entry(m_lpOrder[ri], static_cast<std::size_t>(e));
            for (int p = 0; p < n; ++p)
                row->DataValue(r, p) =
                    ValueAt(lp ? Entry(*lp, static_cast<std::size_t>(p)) : nullptr, static_cast<std::size_t>(j));
        }
        f->AddRpmData(orders.GetAt(j), row);
    }
    return f;
}

COTMultiVecFunc* CCalcProjectManager::MakeOrderWidthFunc() const
{
    if (!m_pExpProject || !OrdersWanted())
        return nullptr;
    const COrderList& orders = *m_pExpProject->GetOrderList();
    const int rows = static_cast<int>(m_rpms.size());
    auto* f = new COTMultiVecFunc(ResString(RpmCountName), OrderTable(orders), rows, nullptr,
                                  ElementKind::CountPerRpmStep);
    f->SetOrderList(orders);
    for (int r = 0; r < rows; ++r) {
        const std::size_t ri = static_cast<std::size_t>(r);
        f->DataIndex(r) = m_rpms[ri];
        // Row 0, the widths of the first subsystem, stands for the whole project, so the function
        // gets no subsystem name.
        const std::vector<float>* values = Entry(m_orderWidth[ri], 0);
        for (int j = 0; j < orders.GetSize(); ++j)
            f->DataValue(r, j) = ValueAt(values, static_cast<std::size_t>(j));
    }
    return f;
}

// Lists the functions kind by kind, and within a kind in experiment order; a null from a Make
// function is left out.
int CCalcProjectManager::CollectResults(CMElementList& list) const
{
    // FALSE empties the list without deleting its elements, which may still be in use elsewhere.
    list.Clear(FALSE);
    const bool orders = IsOrderTrackingOn();
    const int count = m_pExpProject ? m_pExpProject->GetExperimentCount() : 0;
    for (int i = 0; i < count; ++i)
        if (CMElement* f = MakeRpmFunc(m_pExpProject->GetExperimentLabel(i)))
            list.Add(f);
    for (int i = 0; i < count; ++i)
        if (CMElement* f = MakeRpmMultiVecFunc(m_pExpProject->GetExperimentLabel(i)))
            list.Add(f);
    if (orders) {
        for (int i = 0; i < count; ++i)
            if (CMElement* f = MakeOrderFunc(m_pExpProject->GetExperimentLabel(i)))
                list.Add(f);
        for (int i = 0; i < count; ++i)
            if (CMElement* f = MakeOrderMultiVecFunc(m_pExpProject->GetExperimentLabel(i)))
                list.Add(f);
        if (CMElement* f = MakeOrderWidthFunc())
            list.Add(f);
    }
    return 1;
}

// The first column is the position in the RPM list, not the RPM: values of m_rpms[0] stand under
// 0. Empty rows write nothing.
int CCalcProjectManager::WriteData(CStdioFile* file, const QString& /*option*/)
{
    if (!file)
        return 0;
    file->WriteString(QStringLiteral("##### [rpm][ss][freq] #####\n"));
    file->WriteString(QStringLiteral("[rpm]\t[ss]\t[freq]\t[value]\n"));
    for (std::size_t r = 0; r < m_band.size(); ++r)
        for (std::size_t e = 0; e < m_band[r].size(); ++e)
            for (std::size_t j = 0; j < m_band[r][e].size(); ++j)
                file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%d\t%e\n"),
                                          {static_cast<int>(r), static_cast<int>(e), static_cast<int>(j),
                                           static_cast<double>(m_band[r][e][j])}));
    file->WriteString(QStringLiteral("\n##### [rpm][ss][lp][freq] #####\n"));
    for (std::size_t r = 0; r < m_lpBand.size(); ++r)
        for (std::size_t e = 0; e < m_lpBand[r].size(); ++e)
            for (std::size_t p = 0; p < m_lpBand[r][e].size(); ++p)
                for (std::size_t j = 0; j < m_lpBand[r][e][p].size(); ++j)
                    file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%d\t%d\t%e\n"),
                                              {static_cast<int>(r), static_cast<int>(e), static_cast<int>(p),
                                               static_cast<int>(j), static_cast<double>(m_lpBand[r][e][p][j])}));
    return 1;
}
