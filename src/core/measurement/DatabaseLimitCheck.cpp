/*
 * Compares measured spectra at one check RPM with the minimum and maximum that MARLO gives at the
 * same frequencies, and keeps the three columns in a result function under the experiment. Run
 * opens the database and passes the experiments of the project's groups to CheckExperiment, which
 * picks the RPM row, has GetCheckFunction fill column 0 and FillLimits columns 1 and 2. The state
 * before each change goes into m_changes, which Undo plays back on a cancel and Run reads at the
 * end to see whether anything differs. Run sets m_project and m_marlo, which the other steps rely
 * on.
 */
#include "core/measurement/DatabaseLimitCheck.h"

#include "core/elements/MElement.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/office/DispatchClient.h"
#include "core/projectbase/BaseProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The texts this file shows.
constexpr UINT kCheckingData = 7461; // "Checking Experimental Data..."
} // namespace

namespace {
CDatabaseLimitCheck::MarloAccess& Access()
{
    static CDatabaseLimitCheck::MarloAccess access;
    return access;
}
// Whether the result holds the values kept before the check, column by column.
bool SameValues(const CMultiVectorFunction& result, const std::vector<double>& values)
{
    // The index v runs on across the columns, in the order in which CheckExperiment stored the
    // values. A NaN counts as different, since it does not equal itself.
    std::size_t v = 0;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < result.GetDataCount(); ++k, ++v)
            if (v >= values.size() || !(result.DataValue(k, c) == values[v]))
                return false;
    // Fewer values now than were kept is a difference too.
    return v == values.size();
}

} // namespace

CDatabaseLimitCheck::MarloAccess CDatabaseLimitCheck::SetMarloAccess(MarloAccess access)
{
    // The access installed before goes back to the caller, who can install it again later.
    return std::exchange(Access(), std::move(access));
}

const CDatabaseLimitCheck::MarloAccess& CDatabaseLimitCheck::GetMarloAccess()
{
    return Access();
}

QString CDatabaseLimitCheck::CheckFunctionName(const QString& subsystem)
{
    return QStringLiteral("Data Check [%1]").arg(subsystem);
}

CoreStatus CDatabaseLimitCheck::Run(CDaqProject& project)
{
    m_project = &project;
    m_changes.clear();
    m_cancelled = false;
    m_changed = false;
    m_compared = 0;
    IProgressSink& progress = Progress();
    progress.SetText(ResString(kCheckingData));
    progress.SetRange(0, project.GetChildCount(), 1);
    progress.Show();
    CoreStatus opened;
    m_marlo = Access().open ? Access().open(project.GetDBCheckFile(), FALSE, opened) : nullptr;
    // An open that gives null without an error, or no installed access, must still end as a
    // failure.
    if (!m_marlo)
        return opened.ok() ? CoreStatus::Failed() : opened;
    const std::vector<std::int32_t>& mapping = project.GetDBCheckItems();
    // An entry below 0 stands for a subsystem without a common name: {-1, -1} or an empty mapping
    // ends here, {-1, 4} goes on.
    if (std::none_of(mapping.begin(), mapping.end(), [](std::int32_t index) { return index >= 0; }))
        return CoreStatus::Done(DatabaseCheckIds::NothingMapped).WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    try {
        for (int i = 0; i < project.GetChildCount(); ++i) {
            if (auto* group = dynamic_cast<CVARNOExp*>(project.GetChild(i))) {
                progress.SetText(group->GetFirstSubsystemName());
                // The cancel is polled once per group, so a group already begun is finished first.
                if (progress.IsCancelled()) {
                    m_cancelled = true;
                    Undo();
                    m_compared = 0;
                    return CoreStatus::Failed();
                }
                for (int j = 0; j < group->GetChildCount(); ++j) {
                    if (auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(j)))
                        CheckExperiment(*experiment);
                }
            }
            progress.Step();
        }
    } catch (const COleException& e) {
        // The user cancelled the wait for MARLO's answer: the check stops
        // as at its own cancel, and what it changed so far is put back.
        if (e.GetSCode() != RPC_E_CALL_CANCELED)
            throw;
        m_cancelled = true;
        Undo();
        m_compared = 0;
        return CoreStatus::Failed(DatabaseCheckIds::Cancelled).WithBoxType(MB_OK | MB_ICONINFORMATION);
    }
    // The records are compared with the present state, so a function rewritten with equal values
    // is no change. An experiment without a matching row still counts if its axis mode was not 0
    // before.
    for (const Change& change : m_changes)
        if (change.made || change.function->GetAxisMode() != change.axisMode ||
            change.function->GetAverageWidth() != change.averageWidth || (change.result && !SameValues(*change.result, change.values)))
            m_changed = true;
    m_changes.clear();
    if (m_compared == 0)
        return CoreStatus::Done(DatabaseCheckIds::NothingCompared, {Sprintf(QStringLiteral("%g"), {project.GetDBCheckRpm()})});
    return CoreStatus();
}

// Takes the first match by name and type, as GetCheckFunction does. The two searches must agree,
// or the values kept for Undo would belong to another function than the one overwritten.
CMultiVectorFunction* CDatabaseLimitCheck::FindCheckFunction(CDAQExperiment& experiment, const QString& subsystem) const
{
    CMElementList found;
    experiment.Find(CheckFunctionName(subsystem), found, TRUE);
    for (int i = 0; i < found.GetSize(); ++i)
        if (auto* result = dynamic_cast<CMultiVectorFunction*>(found[i]))
            return result;
    return nullptr;
}

void CDatabaseLimitCheck::Undo()
{
    // Newest first: if two records name the same function, the oldest state is written last and
    // wins.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        if (it->made) {
            if (CBaseProject* project = CBaseProject::Holding(it->result))
                project->DeleteElement(it->result);
            else
                it->experiment->DeleteChild(it->result);
        } else if (it->result) {
            // Relies on the data count being the same as when the values were kept.
            std::size_t v = 0;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < it->result->GetDataCount(); ++k)
                    it->result->DataValue(k, c) = it->values[v++];
        }
        it->function->SetAverageWidth(it->averageWidth);
        it->function->SetAxisMode(it->axisMode);
    }
    m_changes.clear();
}

void CDatabaseLimitCheck::Close()
{
    Progress().Hide();
    if (Access().close)
        Access().close();
    m_marlo = nullptr;
}

// Goes from the name to its position in the model subsystem table, then to the mapping entry at
// that position. With a mapping of {4, -1, 7}, position 2 gives 7, and position 1 or 3 gives -1.
int CDatabaseLimitCheck::GetCommonNameIndex(const QString& subsystem) const
{
    if (!m_project || !m_project->GetRoot())
        return -1;
    const CZuSubsystemTable* table = m_project->GetRoot()->GetModelSubsystemTable();
    const int i = table ? table->GetIndex(subsystem) : -1;
    if (i < 0)
        return -1;
    const std::vector<std::int32_t>& items = m_project->GetDBCheckItems();
    return i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : -1;
}

void CDatabaseLimitCheck::CheckExperiment(CDAQExperiment& experiment)
{
    const QString name = experiment.GetFirstSubsystemName();
    const int index = GetCommonNameIndex(name);
    if (index < 0)
        return;
    CZuRpmFunc* function = experiment.GetFirstSubsystemRpmFunc();
    if (!function)
        return;
    Change change;
    change.experiment = &experiment;
    change.function = function;
    change.axisMode = function->GetAxisMode();
    change.averageWidth = function->GetAverageWidth();
    // Recorded before the first setter runs, so that a cancel thrown further down finds the old
    // settings.
    m_changes.push_back(std::move(change));
    function->SetAxisMode(0);
    const int step = m_project->GetDAQConfig()->GetRpmStep();
    const double rpm = m_project->GetDBCheckRpm();
    int row = -1;
    for (int r = 0; r < function->GetRpmCount(); ++r) {
        const double value = function->GetRpm(r);
        // The window includes its lower end but not its upper: for 3000 RPM and a step of 50, a
        // row at 2950 fits and one at 3050 does not. The first fitting row is taken.
        if (value >= rpm - step && value < rpm + step) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return;
    // Has to precede GetCheckFunction, whose averaged values depend on this width.
    function->SetAverageWidth(AveragingWidthRows(m_project->GetDBCheckValue(), step));
    {
        // This is the stored record; the outer variable of the same name has been moved from.
        Change& change = m_changes.back();
        change.result = FindCheckFunction(experiment, name);
        if (CMultiVectorFunction* before = change.result)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < before->GetDataCount(); ++k)
                    change.values.push_back(before->DataValue(k, c));
    }
    CMultiVectorFunction* result = GetCheckFunction(experiment, *function, name, row);
    // No function was found before, so this one is new and Undo must delete it.
    if (result && !m_changes.back().result) {
        m_changes.back().result = result;
        m_changes.back().made = true;
    }
    if (result) {
        FillLimits(*result, index);
        ++m_compared;
    }
}

CMultiVectorFunction* CDatabaseLimitCheck::GetCheckFunction(CDAQExperiment& experiment, CZuRpmFunc& function, const QString& subsystem,
                                                            int row)
{
    const QString title = CheckFunctionName(subsystem);
    CMultiVectorFunction* result = nullptr;
    CMElementList found;
    experiment.Find(title, found, TRUE);
    for (int i = 0; i < found.GetSize() && !result; ++i)
        result = dynamic_cast<CMultiVectorFunction*>(found[i]);
    if (!result) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("Current"));
        columns->Add(QStringLiteral("Min(Database)"));
        columns->Add(QStringLiteral("Max(Database)"));
        result = new CMultiVectorFunction(title, columns, function.GetFreqCount(), &experiment, kKind);
        result->SetSubsystemName(subsystem);
        for (int k = 0; k < function.GetFreqCount() && k < result->GetDataCount(); ++k)
            result->DataIndex(k) = function.GetFreq(k);
        if (CBaseProject* project = CBaseProject::Holding(result))
            project->AddElement(&experiment, result);
        else
            experiment.AddChild(result);
    }
    // The check's column is stored with the project: a row without a full
    // averaging window keeps the 0 it always held there.
    for (int k = 0; k < result->GetDataCount() && k < function.GetFreqCount(); ++k) {
        const double v = function.GetAveragedValue(row, k);
        result->DataValue(k, 0) = v == kNoAveragedValue ? 0.0 : v;
    }
    return result;
}

void CDatabaseLimitCheck::FillLimits(CMultiVectorFunction& function, int index)
{
    if (!m_marlo)
        return;
    try {
        for (int k = 0; k < function.GetDataCount(); ++k) {
            const double frequency = function.DataIndex(k);
            // Both limits are fetched before either is stored, so a failing point keeps its old
            // pair.
            const double low = m_marlo->GetMinPvValue(index, frequency, FALSE);
            const double high = m_marlo->GetMaxPvValue(index, frequency, FALSE);
            function.DataValue(k, 1) = low;
            function.DataValue(k, 2) = high;
        }
    } catch (const COleException& e) {
        // A cancel by the user ends the whole check.
        if (e.GetSCode() == RPC_E_CALL_CANCELED)
            throw;
    } catch (const CException&) {
        // The remaining points keep their values.
    }
}

int AveragingWidthRows(double range, int step)
{
    if (step <= 0 || std::isnan(range))
        return 0;
    // A range of 99 with a step of 25 gives 3.96 and so 3 rows; -60 gives -2.
    const double rows = std::trunc(range / step);
    constexpr double kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    // Clamped before the cast, because converting a double outside the int range is undefined.
    return static_cast<int>(std::clamp(rows, kLowest, kHighest));
}
