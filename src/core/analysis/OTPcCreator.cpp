/*
 * Builds tables of levels over RPM, one per engine order, and writes them as text. Each
 * WriteTextFile hands WriteBlocks its titled blocks and a callback to its own CreateSection. For
 * every title and order index that call refills m_columns, and WriteSection prints the list before
 * the next call clears it. The number of orders comes from the analysis project, the values from
 * the source function at the same index. The cavity creator keeps the target name, result data and
 * SPL it has looked up in members, so later sections reuse them.
 */
#include "core/analysis/OTPcCreator.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisValues.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/UnitResponse.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStringList.h"
#include "core/model/ModelProject.h"
#include "core/model/SEAModelData.h"
#include "core/modeldb/ModelData.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The texts this file shows.
constexpr UINT kFileNotOpened = 7441; // "Faile to open file."
} // namespace

namespace {

using analysis_values::kMissing;
// The value of a share whose rate is not positive.
constexpr double kNoShare = 1e-10;

// Tests for a finite number instead of comparing with kMissing, so an infinity or a NaN from a
// calculation is also printed as "----" and left out of the sums.
bool IsMissing(double value)
{
    return !std::isfinite(value);
}

// The analysis project of an element: itself or the nearest one above it.
CAnalysisProject* ProjectOf(const CMElement* element)
{
    return CAnalysisProject::FindOwningProject(element);
}

// The order's frequency moves with the RPM, so callers look the band up again for each row. They
// treat a negative index as no band.
int OTOrderBand(const CAnalysisProject& project, double rpm, double order)
{
    return FindOrderBandIndexInt(rpm, order, project.GetGearFactor(), project.GetOctaveManager());
}

// The column belongs to nobody until it is added to a COTDataList, so each one made here has to
// reach Add. SetSize fills it with 0.0, which the total columns rely on as the start of their
// sums.
COTData* NewColumn(const QString& name, int type, int orderIndex, CZuRpmSelFunc* source, int rows)
{
    auto* column = new COTData(name, static_cast<BYTE>(type), static_cast<short>(orderIndex));
    column->SetSource(source);
    column->SetSize(rows);
    return column;
}

// Writes one section from the columns.
void WriteSection(CStdioFile& file, const COTDataList& columns, int orderIndex)
{
    // The type comes from the first column, so the list must not be empty; WriteBlocks checks
    // that. In a section of ST, AC and total the line says TYPE:2, although the total column
    // itself has type 1.
    QString line = Sprintf(QStringLiteral("TYPE:%d, ORDER:%d"), {static_cast<int>(columns[0]->GetType()), orderIndex});
    for (int c = 0; c < columns.GetSize(); ++c)
        line += Sprintf(QStringLiteral("\t%s"), {columns[c]->GetName()});
    file.WriteString(line + QLatin1Char('\n'));
    // The first column's source gives the rows for the whole section, which works because all
    // columns of a section are made with the same source. Without a source only the header line
    // and the empty line are written.
    const CZuRpmSelFunc* rows = columns[0]->GetSource();
    for (int i = 0; rows && i < rows->GetRpmCount(); ++i) {
        line = number_text::GridText(rows->GetRpm(i));
        for (int c = 0; c < columns.GetSize(); ++c) {
            const double v = columns[c]->GetValue(i);
            // A share of kNoShare prints as "0.00", so a contributor without a share can still be
            // told from a cell without a value.
            line += IsMissing(v) ? QStringLiteral("\t----") : Sprintf(QStringLiteral("\t%.2f"), {v});
        }
        file.WriteString(line + QLatin1Char('\n'));
    }
    file.WriteString(QStringLiteral("\n"));
}

// Writes the blocks: each title, then the section made for every order
// index that can be made.
template <class MakeSection>
BOOL WriteBlocks(const QString& path, const std::vector<std::pair<const char*, int>>& blocks, int orderCount,
                 const COTDataList& columns, MakeSection&& make)
{
    // A write error (a full disk) leaves the old file as it was. A file
    // that cannot be opened is told under its own headline, with the file
    // and the system's reason below it; any later failure in the writer's
    // words.
    const CoreStatus written = WriteFileWith(
        path,
        [&](CStdioFile& file) {
            for (const auto& [title, kind] : blocks) {
                // The title is written before any section is tried, so it stands in the file even
                // when no order gives a section.
                file.WriteString(QString::fromLatin1(title) + QLatin1Char('\n'));
                for (int a = 0; a < orderCount; ++a) {
                    // The call to make has to come first, because it refills the very list that
                    // columns refers to. An order that fails is left out and the others keep their
                    // index: if index 1 fails, ORDER:0 is followed by ORDER:2.
                    if (make(kind, a) && columns.GetSize() > 0)
                        WriteSection(file, columns, a);
                }
            }
            return CoreStatus();
        },
        [&](const WriteFailure& failure) {
            // Only a failure to open gets the headline and detail made here; the detail is also
            // what later selects the message box with two texts.
            if (failure.step != FileStep::Open)
                return failure.own;
            return CoreStatus::Failed(kFileNotOpened)
                .WithDetail(QDir::toNativeSeparators(path) + QLatin1Char('\n') + failure.reason);
        });
    if (!written.ok()) {
        if (written.Detail().isEmpty())
            AfxMessageBox(written.Text(), MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(written.Text(), written.Detail(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// The slot of a contributor in a power-contribution table; -1 when absent.
int SlotOf(const CHSEAPowerContribution* table, const QString& name)
{
    const CZuSubsystemTable* names = table ? table->GetSubsystemTable() : nullptr;
    const int slot = names ? names->GetIndex(name) : -1;
    // The name table may give an index beyond the table's own subsystem count, so both ends are
    // checked. A null table has already led to -1, which stops the test before the table is used.
    return slot >= 0 && slot < table->GetSubsystemCount() ? slot : -1;
}

// The energetic sum of levels in dB back to a level; non-positive sums stay 0.
double SumToLevel(double sum)
{
    // Two inputs of 60 dB give 1e6 + 1e6 = 2e6, which is 63.01 dB. A sum of 0.0 is kept away from
    // the logarithm, which would give minus infinity.
    return sum != 0.0 ? 10.0 * std::log10(sum) : 0.0;
}

} // namespace

// ---------------------------------------------------------------- columns

void COTData::SetSize(int n)
{
    // A negative count gives an empty column. Growing keeps the values already there, and
    // shrinking drops those at the end.
    m_values.resize(static_cast<std::size_t>(std::max(n, 0)), 0.0);
}

void COTData::Fill(double value, int n)
{
    if (n > 0)
        SetSize(n);
    std::fill(m_values.begin(), m_values.end(), value);
}

void COTData::SetValue(int i, double value)
{
    // An index out of range is ignored and does not grow the column, so SetSize or Fill has to
    // come before the values.
    if (i >= 0 && i < GetSize())
        m_values[static_cast<std::size_t>(i)] = value;
}

double COTData::GetValue(int i) const
{
    return i >= 0 && i < GetSize() ? m_values[static_cast<std::size_t>(i)] : 0.0;
}

// ---------------------------------------------------------------- contributions into a cavity

BOOL COTCavPcCreator::WriteTextFile(const QString& path)
{
    const CAnalysisProject* project = ProjectOf(m_pSource);
    // Without a project the order count is 0, and the file then holds just the block titles.
    const int orders = project ? project->GetOrders().GetSize() : 0;
    return WriteBlocks(path,
                       {{"##### AREA [dB] #####", 1}, {"##### AREA [%] #####", 2}, {"##### LINE [dB] #####", 3}},
                       orders, m_columns, [&](int type, int a) { return CreateSection(type, a); });
}

BOOL COTCavPcCreator::CreateSection(int type, int orderIndex)
{
    // Clearing first means that a failed call leaves an empty list and never the columns of the
    // section before. It also destroys those columns, so pointers taken from GetColumns end here.
    m_columns.Clear();
    if (!m_pSource)
        return FALSE;
    if (m_strTarget.isEmpty())
        m_strTarget = m_pSource->GetSubsystemName();
    if (m_strTarget.isEmpty())
        return FALSE;
    if (!m_pResultData) {
        // The search starts at the owner of the source and climbs until the first order-tracking
        // result data, so the nearest one wins.
        for (CMElement* e = m_pSource->GetOwner(); e && !m_pResultData; e = e->GetOwner())
            m_pResultData = dynamic_cast<CZuOTResultData*>(e);
        if (!m_pResultData)
            return FALSE;
    }
    if (!m_pSpl) {
        // An SPL already stored under the name built for this target is used first, and the
        // project calculates one only when that fails. An element of that name but of another
        // class counts as absent.
        m_pSpl = dynamic_cast<CZuOTFunc*>(m_pResultData->FindOne(FormatResString(RpmResultIds::SplName, {m_strTarget})));
        CAnalysisProject* project = ProjectOf(m_pResultData);
        if (!m_pSpl && project)
            m_pSpl = project->CalcSPLOT(m_pResultData, m_strTarget, 1, 1);
        if (!m_pSpl)
            return FALSE;
    }
    if (type == 1 || type == 2)
        return CreateAreaSection(type, orderIndex);
    if (type == 3)
        return CreateLineSection(orderIndex);
    return FALSE;
}

// Gathers the names over all RPM entries and bands of the order, in the order they are first met,
// which becomes the column order. One non-zero power anywhere is enough, even in a band the order
// never falls into, so a column may end up with no level at all.
bool COTCavPcCreator::CollectContributors(int orderIndex, std::vector<QString>& names) const
{
    names.clear();
    const CZuRpmPcFunc* perOrder = m_pSource->GetRpmPcFunc(orderIndex);
    for (int i = 0; perOrder && i < perOrder->GetRpmCount(); ++i) {
        const CHSEAPowerContribution* table = perOrder->GetContribution(i);
        for (int band = 0; table && band < table->GetBandCount(); ++band) {
            if (table->GetTableRowCount(band) <= 2)
                continue;
            for (int k = 0; k < table->GetSubsystemCount(); ++k) {
                const QString name = table->GetRowSubsystemName(k);
                if (table->GetValue(band, k, CHSEAPowerContribution::kPower) != 0.0 && !name.isEmpty()
                    && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
    }
    return !names.empty();
}

// Needs m_pResultData and m_pSpl, which CreateSection sets before it calls this. Fails before any
// column is made when the order has no contributors.
BOOL COTCavPcCreator::CreateAreaSection(int type, int orderIndex)
{
    const CAnalysisProject* project = ProjectOf(m_pResultData);
    CZuRpmPcFunc* perOrder = m_pSource->GetRpmPcFunc(orderIndex);
    std::vector<QString> contributors;
    if (!project || !perOrder || !CollectContributors(orderIndex, contributors))
        return FALSE;
    const double order = m_pSource->GetOrder(orderIndex);
    const CZuRpmFunc* spl = m_pSpl->GetRpmFunc(orderIndex);
    const int rows = perOrder->GetRpmCount();
    for (const QString& name : contributors) {
        COTData* column = NewColumn(name, type, orderIndex, perOrder, rows);
        for (int i = 0; i < rows; ++i) {
            const CHSEAPowerContribution* table = perOrder->GetContribution(i);
            const int band = OTOrderBand(*project, perOrder->GetRpm(i), order);
            const int slot = table ? SlotOf(table, name) : -1;
            // A slot of 0 or more implies that there is a table, so the slot has to be tested
            // before the table's band count is read.
            if (slot < 0 || band < 0 || band >= table->GetBandCount()) {
                column->SetValue(i, kMissing);
                continue;
            }
            // The rate is a percentage. Type 2 stores it as it is; type 1 takes that part of the
            // dB value itself, so 80 dB at a rate of 25 gives 80 * 25 * 0.01 = 20. Rates that add
            // up to 100 thus give parts that add up to the SPL. A row or band outside the SPL
            // function is marked missing.
            const double rate = table->GetValue(band, slot, CHSEAPowerContribution::kRate);
            // Written as a negated comparison so that a NaN rate also takes this branch.
            if (!(rate > 0.0))
                column->SetValue(i, kNoShare);
            else if (type == 2)
                column->SetValue(i, rate);
            else if (spl && i < spl->GetRpmCount() && band < spl->GetFreqCount())
                column->SetValue(i, spl->GetValue(i, band) * rate * 0.01);
            else
                column->SetValue(i, kMissing);
        }
        m_columns.Add(column);
    }
    return TRUE;
}

// Turns each contributor's power into the level it would cause alone in the cavity, then adds the
// total. A missing volume, loss factor or frequency does not fail the section; it only leaves the
// cells that need it as "----".
BOOL COTCavPcCreator::CreateLineSection(int orderIndex)
{
    CAnalysisProject* project = ProjectOf(m_pResultData);
    CZuRpmPcFunc* perOrder = m_pSource->GetRpmPcFunc(orderIndex);
    std::vector<QString> contributors;
    if (!project || !perOrder || !CollectContributors(orderIndex, contributors))
        return FALSE;
    const CZuRpmResultData* results = m_pResultData->GetResultData(orderIndex);
    const double order = m_pSource->GetOrder(orderIndex);
    const int rows = perOrder->GetRpmCount();

    // The cavity: its volume and its name in the model's tables.
    QString bare = m_strTarget;
    const CModelProject* model = project->GetModelProject();
    // The target is tried under its full name first, and the wave sign is removed only when the
    // model does not know that name. The look-up below then uses whichever form is left.
    if (model && !model->GetModelSubsystem(bare, FALSE, FALSE))
        CGfxUtil::RemoveWaveSign(bare);
    const auto* cavity = model ? dynamic_cast<const CModelCavity*>(model->GetModelSubsystem(bare, FALSE, FALSE)) : nullptr;
    // A target that is not a cavity in the model gets volume 0.0, which later leaves every cell
    // with a positive power as missing.
    const double volume = cavity ? cavity->m_dVolume : 0.0;
    QString modelName = bare;
    // The name is passed as a copy because the call can add the wave suffix to it. The result is
    // the key for the loss factor; if the type is not found, the target name is used unchanged.
    if (!model || model->GetSubsystemType(modelName, TRUE) < 0)
        modelName = m_strTarget;
    const std::vector<int>& bandMap = project->GetBandIndexMap();
    const double rhoC2 = CHSEAResultData::kSoundSpeed * CHSEAResultData::kSoundSpeed * CHSEAResultData::kAirDensity;

    // Holds sums of mean square pressure, one per row, because levels in dB cannot be added
    // directly.
    std::vector<double> total(static_cast<std::size_t>(rows), 0.0);
    for (const QString& name : contributors) {
        COTData* column = NewColumn(name, 3, orderIndex, perOrder, rows);
        for (int i = 0; i < rows; ++i) {
            const CHSEAPowerContribution* table = perOrder->GetContribution(i);
            const int band = OTOrderBand(*project, perOrder->GetRpm(i), order);
            const int slot = table ? SlotOf(table, name) : -1;
            // Set before the checks, so that each continue below leaves the cell as "----" unless
            // it has written another value.
            column->SetValue(i, kMissing);
            if (slot < 0 || band < 0 || band >= table->GetBandCount())
                continue;
            const double power = table->GetValue(band, slot, CHSEAPowerContribution::kPower);
            // No positive power is a known result and not a gap, so the cell gets 0.0, printed as
            // "0.00", and adds nothing to the total.
            if (!(power > 0.0)) {
                column->SetValue(i, 0.0);
                continue;
            }
            // The energy the power keeps in the cavity, E = W / (omega eta),
            // gives the mean square pressure p^2 = E rho c^2 / V.
            const CHSEAResultData* result = results ? results->GetResultData(i) : nullptr;
            CSEAModelData* data = result ? result->GetModelData(FALSE) : nullptr;
            // Translates the analysis band into the model's band for the loss factor. A band
            // beyond the map gives -1, then a loss factor of 0.0, and so a missing cell.
            const int modelBand = band < static_cast<int>(bandMap.size()) ? bandMap[static_cast<std::size_t>(band)] : -1;
            const double eta = data && modelBand >= 0 ? data->ExtractIntrinsicDlf(modelName, static_cast<UINT>(modelBand))
                                                      : 0.0;
            const double f = table->DataIndex(band);
            if (!(volume > 0.0) || !(eta > 0.0) || !(f > 0.0))
                continue;
            // The level follows the power: twice the power gives 3.01 dB more, while twice the
            // loss factor, volume or frequency gives 3.01 dB less. The checks above keep all three
            // divisors positive.
            const double p2 = power / (f * UnitResponse::kTwoPi) / eta * rhoC2 / volume;
            column->SetValue(i, 10.0 * std::log10(p2 * CHSEAResultData::kInversePressureRefSquared));
            total[static_cast<std::size_t>(i)] += p2;
        }
        m_columns.Add(column);
    }
    COTData* sum = NewColumn(ResString(OTPcIds::TotalTitle), 3, orderIndex, perOrder, rows);
    for (int i = 0; i < rows; ++i) {
        const double t = total[static_cast<std::size_t>(i)];
        // A row in which no contributor had a level shows 0.0 here and not "----".
        sum->SetValue(i, t != 0.0 ? 10.0 * std::log10(t * CHSEAResultData::kInversePressureRefSquared) : 0.0);
    }
    m_columns.Add(sum);
    return TRUE;
}

// ---------------------------------------------------------------- SPL by single input

BOOL COTInPcCreator::WriteTextFile(int variant, const QString& path)
{
    const CAnalysisProject* project = ProjectOf(m_pSource);
    const int orders = project ? project->GetOrders().GetSize() : 0;
    // There is a single block, and the variant travels as its kind, so it comes back as the first
    // argument of CreateSection.
    return WriteBlocks(path, {{"##### LINE [dB] #####", variant}}, orders, m_columns,
                       [&](int v, int a) { return CreateSection(v, a); });
}

BOOL COTInPcCreator::CreateSection(int variant, int orderIndex)
{
    m_columns.Clear();
    if (!m_pSource)
        return FALSE;
    if (m_strTarget.isEmpty())
        m_strTarget = m_pSource->GetSubsystemName();
    if (m_strTarget.isEmpty() || (variant != 1 && variant != 2))
        return FALSE;
    // The inputs: the columns of the first RPM entry of the first order.
    QStringList inputs;
    // Taking the inputs from the first order gives the sections of all orders the same columns in
    // the same sequence. An input that another order or RPM lacks shows as "----" there.
    const CZuRpmSelFunc* firstOrder = m_pSource->GetOrderCount() > 0 ? m_pSource->GetRpmSelFunc(0) : nullptr;
    if (firstOrder && firstOrder->GetRpmCount() > 0) {
        if (const auto* first = dynamic_cast<const CMultiVectorFunction*>(firstOrder->GetRpmData(0)))
            inputs = first->GetSubsystemTable()->Names();
    }
    CZuRpmSelFunc* perOrder = m_pSource->GetRpmSelFunc(orderIndex);
    const CAnalysisProject* project = ProjectOf(m_pSource);
    if (inputs.isEmpty() || !perOrder || !project)
        return FALSE;
    const double order = m_pSource->GetOrder(orderIndex);
    const int rows = perOrder->GetRpmCount();

    // L(k, i): the level of input k at RPM i in the band of the order
    // frequency; missing when there is no such band or input.
    auto level = [&](int k, int i) {
        const auto* vector = dynamic_cast<const CMultiVectorFunction*>(perOrder->GetRpmData(i));
        const int band = OTOrderBand(*project, perOrder->GetRpm(i), order);
        // The column is looked up by name for each RPM, so the entries need not hold their inputs
        // in the same order. An entry of another class gives -1, which stops the test below before
        // the null pointer is used.
        const int column = vector ? vector->GetIndex(inputs[k]) : -1;
        if (column < 0 || band < 0 || band >= vector->GetDataCount())
            return kMissing;
        return vector->DataValue(band, column);
    };
    // The energy a level stands for; a missing or a 0.0 level counts nothing.
    auto energy = [](double l) { return IsMissing(l) || l == 0.0 ? 0.0 : std::pow(10.0, 0.1 * l); };

    const QString totalTitle = ResString(OTPcIds::TotalTitle);
    if (variant == 1) {
        // This column collects energies while the inputs are read and is turned into levels only
        // afterwards. Inputs of 70 and 60 dB add up to 1e7 + 1e6 = 1.1e7, which becomes 70.41 dB.
        COTData* total = NewColumn(totalTitle, 1, orderIndex, perOrder, rows);
        for (int k = 0; k < inputs.size(); ++k) {
            COTData* column = NewColumn(inputs[k], 1, orderIndex, perOrder, rows);
            for (int i = 0; i < rows; ++i) {
                const double l = level(k, i);
                column->SetValue(i, l);
                total->SetValue(i, total->GetValue(i) + energy(l));
            }
            m_columns.Add(column);
        }
        for (int i = 0; i < rows; ++i)
            total->SetValue(i, SumToLevel(total->GetValue(i)));
        // Added after the inputs so that the total is the last column.
        m_columns.Add(total);
        return TRUE;
    }
    COTData* structure = NewColumn(QStringLiteral("ST"), 2, orderIndex, perOrder, rows);
    COTData* airborne = NewColumn(QStringLiteral("AC"), 2, orderIndex, perOrder, rows);
    COTData* total = NewColumn(totalTitle, 1, orderIndex, perOrder, rows);
    // The list takes ownership at once, but the three pointers stay valid for the sums below,
    // because it stores pointers and not the columns themselves.
    m_columns.Add(structure);
    m_columns.Add(airborne);
    m_columns.Add(total);
    for (int k = 0; k < inputs.size(); ++k) {
        // Every input the project does not class as a structure counts as airborne, so each input
        // goes into exactly one group and the two groups together make up the total.
        COTData* group = project->IsStructure(inputs[k]) ? structure : airborne;
        for (int i = 0; i < rows; ++i) {
            const double q = energy(level(k, i));
            group->SetValue(i, group->GetValue(i) + q);
            total->SetValue(i, total->GetValue(i) + q);
        }
    }
    // Must wait until all inputs are summed, since the cells hold energies up to here. A group
    // without inputs ends as 0.0 in every row.
    for (COTData* column : {structure, airborne, total})
        for (int i = 0; i < rows; ++i)
            column->SetValue(i, SumToLevel(column->GetValue(i)));
    return TRUE;
}
