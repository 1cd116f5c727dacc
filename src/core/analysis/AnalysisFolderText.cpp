// Taking new results into the input-energy and input-power folders, and
// their text blocks: the analysis bands (or the order bands), the
// subsystems the model knows, and an "[Input powers]" section of one row
// per subsystem, the form in which the model reads input powers back.
#include "core/analysis/AnalysisFolders.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/AnalysisValues.h"
#include "core/bands/FreqInfo.h"
#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/AveExpData.h"
#include "core/model/ModelProject.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Format.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using analysis_values::kKindEnergy;
using analysis_values::kKindPower;
constexpr int kKindPressure = 64;
constexpr int kKindVelocity = 66;
// The domain type of an order band that has no band type of its own.
constexpr int kNoDomainType = 255;
const QString kOutOfRange = QStringLiteral("!!OUT_OF_FREQUENCY_RANGE!!");

using Predicate = bool (*)(const CMElement*);

bool IsEnergyFunction(const CMElement* e)
{
    return dynamic_cast<const CZuRpmFunc*>(e) || dynamic_cast<const CMultiVectorFunction*>(e);
}

bool IsPowerFunction(const CMElement* e)
{
    return dynamic_cast<const CZuRpmFunc*>(e) || dynamic_cast<const CZuOTFunc*>(e);
}

int AddFunctions(CMElement& folder, CMElementList& list, Predicate isFunction)
{
    auto* project = dynamic_cast<CBaseProject*>(folder.GetOwner());
    for (CMElement* f : list) {
        const QString name = FolderFunctionSubsystem(f);
        for (int i = 0; i < folder.GetChildCount(); ++i) {
            CMElement* old = folder.GetChild(i);
            if (old != f && isFunction(old) && FolderFunctionSubsystem(old) == name) {
                if (project)
                    project->DeleteElement(old);
                else
                    folder.DeleteChild(old, TRUE);
                break;
            }
        }
        if (project)
            project->AddElement(&folder, f);
        else if (folder.GetChildIndex(f) < 0)
            folder.AddChild(f);
    }
    return list.GetSize();
}

QString G(double v)
{
    return FormatNumber("%g", v);
}

// A frequency truncated toward zero to whole hertz.
int WholeHertz(double f)
{
    if (!(f > INT_MIN && f < INT_MAX))
        return f > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(f);
}

// What the blocks of a folder are written with: the analysis project that
// owns the folder, its model project and its band set.
struct Context {
    CAnalysisProject* project = nullptr;
    CModelProject* model = nullptr;
    const COctaveManagerEx* bands = nullptr;

    explicit Context(const CMElement& folder)
        : project(CAnalysisProject::FindOwningProject(&folder)),
          model(project ? project->GetModelProject() : nullptr),
          bands(project ? project->GetOctaveManager() : nullptr)
    {
    }
    // The name with its wave suffix; false when the model does not know it.
    bool Complete(QString& name) const { return model && model->GetSubsystemType(name, TRUE) >= 0; }
    // Whether the model classes it as an acoustic space, and its energy
    // factor (mass, or volume / rho c^2).
    bool IsAcoustic(const QString& name) const
    {
        QString n = name;
        return model && model->GetSubsystemType(n, FALSE) >= 5;
    }
    double EnergyFactor(const QString& name) const
    {
        return model ? CAveExpData::EnergyFactor(model->GetModelSubsystem(name, FALSE, TRUE)) : 0.0;
    }
};

QString BandDomain(const COctaveManager& bands)
{
    const int n = bands.GetFreqCount();
    QString text = QStringLiteral("USER_DEFINED_FREQUENCY_DOMAIN\n");
    text += G(bands.GetFreq(0)) + QLatin1Char('\n') + G(bands.GetFreq(n - 1)) + QLatin1Char('\n');
    for (int b = 0; b < n; ++b)
        text += G(bands.GetFreq(b)) + QLatin1Char('\t') + G(bands.GetLowerFreq(b)) + QLatin1Char('\t')
                + G(bands.GetUpperFreq(b)) + QLatin1Char('\n');
    return text;
}

QString SubsystemList(const CMElement& folder, const Context& c)
{
    QString text;
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        QString name = folder.GetChild(i)->GetName();
        if (c.Complete(name))
            text += name + QLatin1Char('\n');
    }
    return text;
}

// The RPM points of an all-RPM block with the text of each: the listed RPMs,
// or the range accumulated in single precision.
struct RpmPoint {
    double rpm;
    QString text;
};

std::vector<RpmPoint> RpmStrings(const CRPMOptions& options)
{
    std::vector<float> values;
    if (options.GetMode() == CRPMOptions::kListMode)
        values = options.GetRpmList().Vector();
    else if (options.GetMode() == CRPMOptions::kRangeMode && options.GetStartRpm() > 0.0f
             && options.GetEndRpm() > 0.0f && options.GetRpmStep() > 0.0f)
        options.GetRpmPointsFloat(values);
    std::vector<RpmPoint> points;
    for (float v : values)
        points.push_back({v, number_text::FloatText(v)});
    return points;
}

// A value cell: an all-RPM block writes 0 as 1e-20.
QString Cell(double v, bool allRpms)
{
    return allRpms && v == 0.0 ? QStringLiteral("\t1e-20") : QLatin1Char('\t') + G(v);
}

// The rows of data kind kind at one RPM: every RPM function child with a row
// at exactly that RPM whose subsystem the model knows.
QString RpmRows(const CMElement& folder, const Context& c, double rpm, int kind, bool allRpms)
{
    QString text;
    const int bands = c.bands->GetFreqCount();
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        auto* f = dynamic_cast<const CZuRpmFunc*>(folder.GetChild(i));
        const CZuFunc* row = f ? f->FindRpmData(rpm) : nullptr;
        QString name = f ? f->GetSubsystemName() : QString();
        if (!row || !c.Complete(name))
            continue;
        text += Sprintf(QStringLiteral("[%s]\t%d\n"), {name, kind}) + name;
        for (int b = 0; b < bands; ++b)
            text += Cell(b < row->GetDataCount() ? row->DataValue(b) : 0.0, allRpms);
        text += QLatin1Char('\n');
    }
    return text;
}

// The RMS sound pressure or velocity of an energy: sqrt(E / k), 0 when that
// is not a positive number.
double Level(double energy, double k)
{
    const double q = k > 0.0 ? energy / k : 0.0;
    return q > 0.0 ? std::sqrt(q) : 0.0;
}

QString LevelRows(const CMElement& folder, const Context& c, double rpm, bool allRpms)
{
    QString text;
    const int bands = c.bands->GetFreqCount();
    for (int i = 0; i < folder.GetChildCount(); ++i) {
        auto* f = dynamic_cast<const CZuRpmFunc*>(folder.GetChild(i));
        const CZuFunc* row = f ? f->FindRpmData(rpm) : nullptr;
        const QString subsystem = f ? f->GetSubsystemName() : QString();
        QString name = subsystem;
        if (!row || !c.Complete(name))
            continue;
        const double k = c.EnergyFactor(subsystem);
        text += Sprintf(QStringLiteral("[%s]\t%d\n"), {name, c.IsAcoustic(subsystem) ? kKindPressure : kKindVelocity})
                + name;
        for (int b = 0; b < bands; ++b)
            text += Cell(Level(b < row->GetDataCount() ? row->DataValue(b) : 0.0, k), allRpms);
        text += QLatin1Char('\n');
    }
    return text;
}

// The RPM block of a folder: rows(rpm, allRpms) gives the section rows.
template <class Rows>
int WriteRpmBlock(CStdioFile& file, const CMElement& folder, const Context& c, const QString& prefix, double rpm,
                  bool allRpms, Rows rows)
{
    QString text = QLatin1Char('[') + prefix + c.project->GetName() + QLatin1Char('-')
                   + (allRpms ? QStringLiteral("All ") : number_text::GridText(rpm)) + QStringLiteral("RPM]\n");
    text += BandDomain(*c.bands) + SubsystemList(folder, c) + QLatin1Char('\n');
    if (!allRpms) {
        // An RPM that is not a point of the analysis has no rows: the block
        // is written as far as it goes, and the export fails.
        const QString rowText = rows(rpm, false);
        text += QStringLiteral("\n[Input powers]\n") + rowText;
        file.WriteString(text);
        return rowText.isEmpty() ? 0 : 1;
    }
    file.WriteString(text);
    // The rows of a section are those at the RPM point itself, not at the
    // value its text reads back as.
    for (const RpmPoint& p : RpmStrings(c.project->GetRPMOptions()))
        file.WriteString(QStringLiteral("\n[Input powers]\tRPM\t") + p.text + QLatin1Char('\n') + rows(p.rpm, true));
    return 1;
}

// The order bands of one order (one per RPM point) and the model band range
// they are written within.
struct OrderBands {
    CFreqInfoList entries;
    double lowest = 0.0;
    double highest = -1.0;

    bool Within(double f) const { return f >= lowest && f <= highest; }
    // The factor that turns a value of the reference order band width into
    // one of the entry's band width.
    double Factor(const CFreqInfo& entry, float referenceWidth) const
    {
        if (entry.GetDomainType() == kNoDomainType || !(referenceWidth > 0.0f))
            return 1.0;
        return entry.GetBandWidth() / referenceWidth;
    }
};

// Writes the title and the order band domain; false (after the out-of-range
// marker and the warning) when no band lies in the model's range.
bool WriteOrderHead(CStdioFile& file, const Context& c, const QString& prefix, double order, int mode,
                    double bandValue, OrderBands& bands)
{
    std::vector<double> points;
    c.project->GetRPMOptions().GetRpmPoints(points);
    BuildOrderBandList(bands.entries, mode, bandValue, order, c.project->GetGearFactor(), points);
    if (const COctaveManager* model = c.project->GetModelOctaveManager()) {
        for (int b = 0; b < model->GetFreqCount(); ++b) {
            const double f = model->GetFreq(b);
            if (b == 0 || f < bands.lowest)
                bands.lowest = f;
            if (b == 0 || f > bands.highest)
                bands.highest = f;
        }
    }
    QString text = QLatin1Char('[') + prefix + c.project->GetName() + QStringLiteral("-OT") + number_text::DoubleText(order)
                   + QStringLiteral("]\nUSER_DEFINED_FREQUENCY_DOMAIN\n");
    const int count = bands.entries.GetCount();
    int written = 0;
    if (count > 0) {
        text += Sprintf(QStringLiteral("%d\n%d\n"),
                        {WholeHertz(bands.entries[0].GetFreq()), WholeHertz(bands.entries[count - 1].GetFreq())});
        for (int j = 0; j < count; ++j) {
            const CFreqInfo& e = bands.entries[j];
            const int centre = WholeHertz(e.GetFreq());
            if (!bands.Within(centre))
                continue;
            text += Sprintf(QStringLiteral("%d\t%d\t%d\n"), {centre, WholeHertz(e.GetLowerFreq()), WholeHertz(e.GetUpperFreq())});
            ++written;
        }
    }
    if (written == 0) {
        file.WriteString(text + kOutOfRange + QLatin1Char('\n'));
        AfxMessageBox(kOutOfRange, MB_OK | MB_ICONWARNING);
        return false;
    }
    file.WriteString(text);
    return true;
}

// The position of the order in the list (exact comparison), or -1.
int OrderPosition(const COrderList& orders, double order)
{
    for (int i = 0; i < orders.GetSize(); ++i) {
        if (orders[i] == order)
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- input energies

int CInputEnergyFolder::AddResults(CMElementList& list)
{
    return AddFunctions(*this, list, IsEnergyFunction);
}

int CInputEnergyFolder::ExportText(CStdioFile& file, double value, int mode, double bandValue, BOOL levels,
                                   BOOL allRpms)
{
    const Context c(*this);
    if (GetChildCount() == 0 || !c.project)
        return 0;
    if (c.project->GetProjectType() != CAnalysisProject::kOrderTracking) {
        if (!c.bands || c.bands->GetFreqCount() == 0)
            return 0;
        const QString prefix = levels ? QStringLiteral("IPV_") : QStringLiteral("IE_");
        return WriteRpmBlock(file, *this, c, prefix, value, allRpms != FALSE, [&](double rpm, bool all) {
            return levels ? LevelRows(*this, c, rpm, all) : RpmRows(*this, c, rpm, kKindEnergy, all);
        });
    }

    const double order = value;
    OrderBands bands;
    if (!WriteOrderHead(file, c, levels ? QStringLiteral("IPV_") : QStringLiteral("IE_"), order, mode, bandValue,
                        bands))
        return 0;
    QString text = SubsystemList(*this, c) + QStringLiteral("\n\n[Input powers]\n");
    const float reference = c.project->GetOrderBandWidth();
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* f = dynamic_cast<const COTMultiVecFunc*>(GetChild(i));
        if (!f)
            continue;
        const int column = OrderPosition(f->GetOrderList(), order);
        const QString subsystem = f->GetSubsystemName();
        QString name = levels ? subsystem : f->GetName();
        if (column < 0 || !c.Complete(name))
            continue;
        const double k = c.EnergyFactor(subsystem);
        const int kind = !levels ? kKindEnergy : c.IsAcoustic(subsystem) ? kKindPressure : kKindVelocity;
        text += Sprintf(QStringLiteral("[%s]\t%d\n"), {name, kind}) + name;
        for (int j = 0; j < bands.entries.GetCount(); ++j) {
            const CFreqInfo& e = bands.entries[j];
            if (!bands.Within(e.GetFreq()))
                continue;
            if (j >= f->GetDataCount() || column >= f->GetSubsystemCount()) {
                text += QLatin1Char('\t');
                continue;
            }
            const double v = bands.Factor(e, reference) * f->DataValue(j, column);
            text += QLatin1Char('\t') + G(levels ? Level(v, k) : v);
        }
        text += QLatin1Char('\n');
    }
    file.WriteString(text);
    return 1;
}

// ---------------------------------------------------------------- input powers

int CInputPowerFolder::AddResults(CMElementList& list)
{
    return AddFunctions(*this, list, IsPowerFunction);
}

int CInputPowerFolder::ExportText(CStdioFile& file, double value, int mode, double bandValue, BOOL allRpms)
{
    const Context c(*this);
    if (GetChildCount() == 0 || !c.project)
        return 0;
    if (c.project->GetProjectType() != CAnalysisProject::kOrderTracking) {
        if (!c.bands || c.bands->GetFreqCount() == 0)
            return 0;
        return WriteRpmBlock(file, *this, c, QStringLiteral("IP_"), value, allRpms != FALSE,
                             [&](double rpm, bool all) { return RpmRows(*this, c, rpm, kKindPower, all); });
    }

    const double order = value;
    OrderBands bands;
    if (!WriteOrderHead(file, c, QStringLiteral("IP_"), order, mode, bandValue, bands))
        return 0;
    QString text = SubsystemList(*this, c) + QStringLiteral("\n\n[Input powers]\n");
    const float reference = c.project->GetOrderBandWidth();
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* f = dynamic_cast<const CZuOTFunc*>(GetChild(i));
        QString name = f ? f->GetSubsystemName() : QString();
        const CZuRpmFunc* table = f ? f->FindRpmFunc(order) : nullptr;
        if (!table || !c.Complete(name))
            continue;
        text += Sprintf(QStringLiteral("[%s]\t%d\n"), {name, kKindPower}) + name;
        // The function's bands are those of the analysis above it.
        const COctaveManager* functionBands = f->GetBandSet() ? f->GetBandSet() : c.bands;
        for (int j = 0; j < bands.entries.GetCount(); ++j) {
            const CFreqInfo& e = bands.entries[j];
            if (!bands.Within(e.GetFreq()))
                continue;
            const int b = j < table->GetRpmCount()
                              ? FindOrderBandIndexInt(table->GetRpm(j), order, f->GetGearFactor(), functionBands)
                              : -1;
            if (b < 0) {
                text += QLatin1Char('\t');
                continue;
            }
            text += QLatin1Char('\t') + G(table->GetValue(j, b) * bands.Factor(e, reference));
        }
        text += QLatin1Char('\n');
    }
    file.WriteString(text);
    return 1;
}
