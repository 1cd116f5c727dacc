/*
 * Compares the same kind of result across several experiments, as level tables, a difference table
 * and curves. BuildExpCompDataInfos collects the functions to compare, with the target at index 0
 * and the groups after it. MakeExpCompFixedValues then lists the values of the axis that is not
 * drawn, and an index into that list picks the cut shown by the tables and series. Columns and
 * curves follow the order of the functions, and the first function sets the x points for all. The
 * ExpCompFunc helpers hide which of two function classes is behind an element.
 */
#include "core/experiment/ExpDataComp.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuFunc.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"

#include <cmath>
#include <set>

namespace {

// 20 micropascals, the usual zero point of sound pressure levels in air.
constexpr double kPressureReference = 2e-5;
const char* const kDateFormat = "%m/%d/%Y";

// Elements that are no experiment, or have no info, all share the stamp 0, so
// DropRepeatedTimeStamps keeps only the first of them.
std::int64_t TimeStampOf(const CMElement* e)
{
    const auto* x = dynamic_cast<const CDAQExperiment*>(e);
    return x && x->GetExpInfo() ? x->GetExpInfo()->GetDate().GetTime() : 0;
}

QString DateOf(const CDAQExperiment* x)
{
    return x && x->GetExpInfo() ? x->GetExpInfo()->GetDate().Format(kDateFormat) : QString();
}

QString CornerText(int axisMode)
{
    return axisMode == 1 ? QStringLiteral("RPM") : QStringLiteral("Freq. [Hz]");
}

// The RPM row and band of x point j at fixed index k.
void CellOf(int axisMode, int fixedIndex, int j, int& row, int& band)
{
    // With fixedIndex 2 and j 5, mode 0 reads row 2, band 5 (a spectrum at one RPM); any other
    // mode reads row 5, band 2 (one band over RPM).
    row = axisMode == 0 ? fixedIndex : j;
    band = axisMode == 0 ? j : fixedIndex;
}

// The level table's frame: shape, corner and row headers; false (an invalid
// table) when there is nothing to show.
bool TableFrame(const CExpCompDataInfo* info, const std::vector<double>& fixed, int fixedIndex, int axisMode,
                int cols, ExpCompTable& table)
{
    // The index is checked against the fixed values because CellOf later uses it as a row or band
    // number; fixed must therefore come from the same info and axis mode.
    if (!info || info->functions.empty() || fixedIndex < 0 || fixedIndex >= static_cast<int>(fixed.size()))
        return false;
    const std::vector<double> x = ExpCompXPoints(*info, axisMode);
    // One row more than there are x points, for the headers: 30 points give 31 rows.
    table.Resize(static_cast<int>(x.size()) + 1, cols);
    table.Set(0, 0, CornerText(axisMode));
    for (std::size_t j = 0; j < x.size(); ++j)
        table.Set(static_cast<int>(j) + 1, 0, Sprintf(QStringLiteral("%g"), {x[j]}));
    table.valid = true;
    return true;
}

} // namespace

// ---------------------------------------------------------------- data infos

void DropRepeatedTimeStamps(CMElementList& experiments)
{
    CMElementList kept;
    std::set<std::int64_t> seen;
    // The first element with a stamp stays and the order is kept; insert reports false for a stamp
    // seen before.
    for (CMElement* e : experiments)
        if (seen.insert(TimeStampOf(e)).second)
            kept.Add(e);
    // kept refers to the same elements and puts them back in the next step, so this clearing must
    // not delete them.
    experiments.Clear(FALSE);
    experiments.Append(kept);
}

void GatherExpCompFunctions(CExpCompDataInfo& info, ExpCompFlavour flavour)
{
    // Starting empty lets the info be gathered again without doubling. Name and experiments must
    // be filled in beforehand.
    info.functions.clear();
    for (CMElement* e : info.experiments) {
        auto* x = dynamic_cast<CDAQExperiment*>(e);
        if (!x)
            continue;
        CMElement* f = nullptr;
        if (flavour == ExpCompFlavour::Subsystem)
            f = x->FindRpmFunc(info.name);
        else
            f = dynamic_cast<CZuRpmMultiVecFunc*>(x->FindResult(info.name, ElementKind::LocalPointBandResponse));
        // Experiments without the result are left out, so an index into functions is no index into
        // experiments; ExpCompExperiment finds the experiment through the function's owner
        // instead.
        if (f)
            info.functions.push_back(f);
    }
}

CExpCompDataInfoList BuildExpCompDataInfos(CDaqProject* daq, const CMElementList& groups, ExpCompFlavour flavour)
{
    CExpCompDataInfoList infos;
    auto* first = groups.IsEmpty() ? nullptr : dynamic_cast<CVARNOExp*>(groups.At(0));
    if (!first)
        return infos;
    CMElementList checked;
    // The first group must have a checked experiment, as the target's name is read from the first
    // one; otherwise there is nothing to compare and the list stays empty.
    if (first->GetCheckedExperiments(checked) == 0)
        return infos;
    CExpCompDataInfo target;
    target.kind = 0;
    if (auto* x = dynamic_cast<CDAQExperiment*>(checked.At(0)))
        target.name = x->GetSecondSubsystemName();
    target.element = daq;
    // The target's experiments come from the whole project, not just from the groups passed in.
    if (daq)
        daq->GetCheckedExperiments(target.experiments);
    // Done before the functions are gathered, so that a time stamp gives one function at most. The
    // group infos below are not thinned out.
    if (flavour == ExpCompFlavour::Subsystem)
        DropRepeatedTimeStamps(target.experiments);
    GatherExpCompFunctions(target, flavour);
    // The target has to be first: MakeExpCompSelectionLists treats index 0 as the target.
    infos.push_back(target);
    for (CMElement* e : groups) {
        auto* g = dynamic_cast<CVARNOExp*>(e);
        // A group of another class adds no info, so later infos move up by one against the groups.
        if (!g)
            continue;
        CExpCompDataInfo info;
        info.kind = 1;
        info.name = g->GetFirstSubsystemName();
        info.element = g;
        g->GetCheckedExperiments(info.experiments);
        GatherExpCompFunctions(info, flavour);
        infos.push_back(info);
    }
    return infos;
}

CDAQExperiment* ExpCompExperiment(const CExpCompDataInfo& info, int i)
{
    if (i < 0 || i >= static_cast<int>(info.functions.size()))
        return nullptr;
    // Null as well when the function's owner is not an experiment; the callers check for it.
    return dynamic_cast<CDAQExperiment*>(info.functions[static_cast<std::size_t>(i)]->GetOwner());
}

// ---------------------------------------------------------------- functions

namespace ExpCompFunc {

int RpmCount(const CMElement* f)
{
    if (auto* r = dynamic_cast<const CZuRpmFunc*>(f))
        return r->GetRpmCount();
    if (auto* m = dynamic_cast<const CZuRpmMultiVecFunc*>(f))
        return m->GetRpmCount();
    return 0;
}

double Rpm(const CMElement* f, int row)
{
    // RpmCount is 0 for null and for other classes, so once this check has passed, one of the two
    // casts below must succeed and the last one needs no test of its own.
    if (row < 0 || row >= RpmCount(f))
        return 0.0;
    if (auto* r = dynamic_cast<const CZuRpmFunc*>(f))
        return r->GetRpm(row);
    return dynamic_cast<const CZuRpmMultiVecFunc*>(f)->GetRpm(row);
}

int BandCount(const CMElement* f)
{
    if (auto* r = dynamic_cast<const CZuRpmFunc*>(f))
        return r->GetFreqCount();
    if (auto* m = dynamic_cast<const CZuRpmMultiVecFunc*>(f))
        return m->GetFreqCount();
    return 0;
}

double Band(const CMElement* f, int band)
{
    // The same check as in Rpm, and it protects the last cast in the same way.
    if (band < 0 || band >= BandCount(f))
        return 0.0;
    if (auto* r = dynamic_cast<const CZuRpmFunc*>(f))
        return r->GetFreq(band);
    return dynamic_cast<const CZuRpmMultiVecFunc*>(f)->GetFreq(band);
}

double Value(const CMElement* f, int row, int band, int localPoint)
{
    if (row < 0 || band < 0)
        return 0.0;
    if (auto* r = dynamic_cast<const CZuRpmFunc*>(f)) {
        const CZuFunc* data = r->GetRpmData(row);
        // A row may hold fewer values than the function has bands, so both counts are checked.
        // Every miss gives 0.0, which ExpCompLevel later turns into "no level".
        if (!data || band >= r->GetFreqCount() || band >= data->GetDataCount())
            return 0.0;
        return data->DataValue(band);
    }
    if (auto* m = dynamic_cast<const CZuRpmMultiVecFunc*>(f)) {
        const CZuVecFunc* v = row < m->GetRpmCount() ? m->GetVecFunc(row) : nullptr;
        // Only this class has local points; for a CZuRpmFunc the argument is ignored.
        if (!v || localPoint < 0 || band >= v->GetDataCount() || localPoint >= v->GetSubsystemCount())
            return 0.0;
        return v->DataValue(band, localPoint);
    }
    return 0.0;
}

int LocalPointCount(const CMElement* f)
{
    auto* m = dynamic_cast<const CZuRpmMultiVecFunc*>(f);
    // The first RPM row stands for the whole function; without rows the count is 0.
    const CZuVecFunc* v = m && m->GetRpmCount() > 0 ? m->GetVecFunc(0) : nullptr;
    return v ? v->GetSubsystemCount() : 0;
}

} // namespace ExpCompFunc

int ExpCompLocalPoints(const CExpCompDataInfo& info, bool& agree)
{
    agree = true;
    if (info.functions.empty())
        return 0;
    // The count of the first function is returned even when the others differ; agree then tells
    // the caller so.
    const int n = ExpCompFunc::LocalPointCount(info.functions.front());
    for (const CMElement* f : info.functions)
        if (ExpCompFunc::LocalPointCount(f) != n)
            agree = false;
    return n;
}

std::vector<double> ExpCompXPoints(const CExpCompDataInfo& info, int axisMode)
{
    std::vector<double> x;
    if (info.functions.empty())
        return x;
    // Only the first function is asked. Whether the others share its points is for
    // ExpCompAxesAgree to say.
    const CMElement* f = info.functions.front();
    const int n = axisMode == 0 ? ExpCompFunc::BandCount(f) : ExpCompFunc::RpmCount(f);
    for (int i = 0; i < n; ++i)
        x.push_back(axisMode == 0 ? ExpCompFunc::Band(f, i) : ExpCompFunc::Rpm(f, i));
    return x;
}

bool ExpCompAxesAgree(const CExpCompDataInfo& info, int axisMode)
{
    const std::vector<double> first = ExpCompXPoints(info, axisMode);
    for (std::size_t i = 1; i < info.functions.size(); ++i) {
        // Each function is wrapped in an info of its own, so that ExpCompXPoints reads its axis.
        // The comparison is exact, in count and in every value, so a tiny deviation counts as
        // different.
        CExpCompDataInfo one;
        one.functions.push_back(info.functions[i]);
        if (ExpCompXPoints(one, axisMode) != first)
            return false;
    }
    return true;
}

ExpCompFixedResult MakeExpCompFixedValues(const CExpCompDataInfo* info, int axisMode, std::vector<double>& values)
{
    values.clear();
    if (!info || info->functions.empty())
        return ExpCompFixedResult::Empty;
    // The fixed axis is the other one.
    values = ExpCompXPoints(*info, axisMode == 0 ? 1 : 0);
    // A first function without points on the fixed axis counts as empty, too.
    if (values.empty())
        return ExpCompFixedResult::Empty;
    // It is the drawn axis that is compared here. The values stay filled in for AxesDiffer, so the
    // caller may still go on with them.
    return ExpCompAxesAgree(*info, axisMode) ? ExpCompFixedResult::Ok : ExpCompFixedResult::AxesDiffer;
}

// ---------------------------------------------------------------- levels

bool ExpCompLevel(double value, bool acoustic, double& level)
{
    // Written as a negation so that NaN is refused along with zero and negative values, which have
    // no logarithm; level is left untouched then.
    if (!(value > 0.0))
        return false;
    // An acoustic value of 0.02 is 1000 times the reference and gives 60 dB; taken against 1 it
    // gives about -34 dB.
    level = 20.0 * std::log10(value / (acoustic ? kPressureReference : 1.0));
    return true;
}

ExpCompMark ExpCompDifferenceMark(double difference)
{
    // Exactly 1.0 is still Yellow and exactly 0.5 already is; 0.49 gets no mark.
    if (difference > 1.0)
        return ExpCompMark::Red;
    if (difference >= 0.5)
        return ExpCompMark::Yellow;
    return ExpCompMark::None;
}

void ExpCompTable::Resize(int r, int c)
{
    rows = r;
    cols = c;
    // Cells lie row after row, and any earlier content is dropped.
    text.assign(static_cast<std::size_t>(r * c), QString());
    marks.assign(static_cast<std::size_t>(r * c), ExpCompMark::None);
}

void ExpCompTable::Set(int r, int c, const QString& t, ExpCompMark m)
{
    // Cells outside the table are ignored, which also covers a table that was never resized.
    if (r < 0 || r >= rows || c < 0 || c >= cols)
        return;
    // With 3 columns, row 2 and column 1 lie at index 7.
    text[static_cast<std::size_t>(r * cols + c)] = t;
    marks[static_cast<std::size_t>(r * cols + c)] = m;
}

std::vector<QStringList> ExpCompTable::Rows() const
{
    std::vector<QStringList> out;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << At(r, c);
        out.push_back(row);
    }
    return out;
}

QString ExpCompLabel(const CExpCompDataInfo& info, int i)
{
    const CDAQExperiment* x = ExpCompExperiment(info, i);
    if (!x)
        return QString();
    // Target entries are told apart by number and date, group entries by pair label and number:
    // number 7 is written as "SN#07-" and the date, or as the pair label and "-#07".
    if (info.kind == 0)
        return Sprintf(QStringLiteral("SN#%02d-%s"), {x->GetNumber(), DateOf(x)});
    const auto* g = dynamic_cast<const CVARNOExp*>(x->GetOwner());
    return Sprintf(QStringLiteral("%s-#%02d"), {g ? g->GetPairLabel() : QString(), x->GetNumber()});
}

ExpCompTable MakeExpCompLevelTable(const CExpCompDataInfo* info, const std::vector<double>& fixed, int fixedIndex,
                                   int axisMode, int localPoint, const ExpCompFormat& format)
{
    ExpCompTable table;
    if (!info || !TableFrame(info, fixed, fixedIndex, axisMode, static_cast<int>(info->functions.size()) + 1, table))
        return table;
    for (int i = 0; i < static_cast<int>(info->functions.size()); ++i) {
        const CMElement* f = info->functions[static_cast<std::size_t>(i)];
        table.Set(0, i + 1, ExpCompLabel(*info, i));
        // Row 0 holds the headers, so x point j goes to row j + 1.
        for (int j = 0; j + 1 < table.rows; ++j) {
            int row = 0, band = 0;
            CellOf(axisMode, fixedIndex, j, row, band);
            double level = 0.0;
            // Stands where there is no positive value, including x points beyond the end of a
            // function shorter than the first.
            QString text = QStringLiteral("---");
            if (ExpCompLevel(ExpCompFunc::Value(f, row, band, localPoint), format.acoustic, level))
                CGfxUtil::GenFormat(text, level, format.decimals);
            table.Set(j + 1, i + 1, text);
        }
    }
    return table;
}

ExpCompTable MakeExpCompDifferenceTable(const CExpCompDataInfo* info, const std::vector<double>& fixed,
                                        int fixedIndex, int axisMode, int localPoint)
{
    ExpCompTable table;
    // A difference needs exactly two functions; any other number returns the table still unfilled.
    if (!info || info->functions.size() != 2 || !TableFrame(info, fixed, fixedIndex, axisMode, 2, table))
        return table;
    QStringList parts;
    for (int i = 0; i < 2; ++i) {
        const CDAQExperiment* x = ExpCompExperiment(*info, i);
        const CMElement* g = x ? x->GetOwner() : nullptr;
        // Three texts per experiment, so 0 to 2 belong to the first and 3 to 5 to the second.
        // Missing ones are empty strings, which keeps these positions fixed.
        parts << (g ? g->GetName() : QString()) << (x ? x->GetName() : QString()) << DateOf(x);
    }
    table.Set(0, 1, Sprintf(QStringLiteral("Diff.[dB] - [%s - SN#%s (%s)]/[%s - SN#%s (%s)]"),
                            {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]}));
    for (int j = 0; j + 1 < table.rows; ++j) {
        int row = 0, band = 0;
        CellOf(axisMode, fixedIndex, j, row, band);
        double d1 = 0.0, d2 = 0.0;
        // Levels against 1: the reference drops out of the difference.
        if (!ExpCompLevel(ExpCompFunc::Value(info->functions[0], row, band, localPoint), false, d1) ||
            !ExpCompLevel(ExpCompFunc::Value(info->functions[1], row, band, localPoint), false, d2)) {
            table.Set(j + 1, 1, QStringLiteral("---"));
            continue;
        }
        // The sign is dropped, so swapping the functions changes only the header. Values of 0.2
        // and 0.1 differ by 6.02 dB and are marked Red.
        const double d = std::fabs(d1 - d2);
        QString text;
        // The mark is judged on the full difference, not on the formatted text.
        table.Set(j + 1, 1, CGfxUtil::GenFormat(text, d, 1), ExpCompDifferenceMark(d));
    }
    return table;
}

std::vector<ExpCompSeries> MakeExpCompSeries(const CExpCompDataInfo* info, const std::vector<double>& fixed,
                                             int fixedIndex, int axisMode, int localPoint, bool acoustic)
{
    std::vector<ExpCompSeries> out;
    if (!info || info->functions.empty() || fixedIndex < 0 || fixedIndex >= static_cast<int>(fixed.size()))
        return out;
    const std::vector<double> x = ExpCompXPoints(*info, axisMode);
    for (int i = 0; i < static_cast<int>(info->functions.size()); ++i) {
        const CMElement* f = info->functions[static_cast<std::size_t>(i)];
        ExpCompSeries s;
        s.label = ExpCompLabel(*info, i);
        const int own = axisMode == 0 ? ExpCompFunc::BandCount(f) : ExpCompFunc::RpmCount(f);
        for (int j = 0; j < static_cast<int>(x.size()); ++j) {
            int row = 0, band = 0;
            CellOf(axisMode, fixedIndex, j, row, band);
            double xv = x[static_cast<std::size_t>(j)];
            // Each curve uses its own axis values where it has them, so its points sit at their
            // true places even if the axes differ. Past its end it borrows those of the first
            // function.
            if (j < own)
                xv = axisMode == 0 ? ExpCompFunc::Band(f, j) : ExpCompFunc::Rpm(f, j);
            double level = 0.0;
            if (!ExpCompLevel(ExpCompFunc::Value(f, row, band, localPoint), acoustic, level))
                level = 0.0;
            s.x.push_back(xv);
            s.y.push_back(level);
        }
        out.push_back(std::move(s));
    }
    return out;
}

QByteArray MakeExpCompClipboardText(const QString& subsystem, const QString& fixedValue,
                                    const std::vector<QStringList>& rows)
{
    // Tabs between cells and CRLF after each line are what spreadsheets split pasted text by.
    QString text = QStringLiteral("Subsystem:\t") + subsystem + QStringLiteral("\r\n");
    text += QStringLiteral("RPM:\t") + fixedValue + QStringLiteral("\r\n");
    for (const QStringList& row : rows)
        text += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return text.toUtf8();
}

void MakeExpCompSelectionLists(CDaqProject* daq, const CMElementList& groups, int infoIndex, ExpCompFlavour flavour,
                               CMElementList& outGroups, CMElementList& outChecked)
{
    // groups must be another list than outGroups, which is emptied before groups is read.
    outGroups.Clear(FALSE);
    outChecked.Clear(FALSE);
    // A group info offers the groups passed in; the target offers every group of the project, just
    // as its experiments were collected project-wide.
    if (infoIndex != 0) {
        outGroups.Append(groups);
    } else if (daq) {
        for (int i = 0; i < daq->GetChildCount(); ++i)
            if (auto* g = dynamic_cast<CVARNOExp*>(daq->GetChild(i)))
                outGroups.Add(g);
    }
    // outGroups keeps the unchecked groups too; only those with check 1 are asked for their
    // experiments.
    for (CMElement* e : outGroups)
        if (auto* g = dynamic_cast<CVARNOExp*>(e); g && g->GetCheck() == 1)
            g->GetCheckedExperiments(outChecked);
    // Repeats the thinning done for the target in BuildExpCompDataInfos, so that the selection
    // shows the same experiments.
    if (infoIndex == 0 && flavour == ExpCompFlavour::Subsystem)
        DropRepeatedTimeStamps(outChecked);
}
