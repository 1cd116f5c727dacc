/*
 * Checks measured and modelled source-to-target energy ratios against the energy measured directly
 * at the target. SetData must come first: it resolves the projects, maps model bands to DAQ bands
 * and averages the measurements into m_sources and m_pTarget. Compute then fills the parallel
 * vectors m_x, m_exp, m_spk and m_model, either over the bands at one RPM or over the RPMs in one
 * band, by summing source energy times ratio. GetTableText and the vector getters show the result
 * of the last Compute. A null m_pTarget means SetData has not succeeded, and Compute then leaves
 * the vectors empty.
 */
#include "core/analysis/DaqERComparison.h"

#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <cmath>
#include <limits>

CDaqERComparison::CDaqERComparison() = default;

CDaqERComparison::~CDaqERComparison() = default;

// The returned function belongs to the caller; null is how SetData learns that a name has no
// measurement.
std::unique_ptr<CZuRpmFunc> CDaqERComparison::Average(const QString& name) const
{
    CAveExpData average;
    average.SetProject(m_pProject);
    return std::unique_ptr<CZuRpmFunc>(average.AverageRpmFunctions(name, nullptr, FALSE, nullptr));
}

BOOL CDaqERComparison::SetData(CDaqProject* project)
{
    m_pProject = project;
    m_pRoot = project ? project->GetRoot() : nullptr;
    // The model project is the root's first child.
    m_pModel = m_pRoot ? dynamic_cast<CModelProject*>(m_pRoot->GetProjectAt(0)) : nullptr;
    // Old sources, bands and points go before anything can fail, so a FALSE return leaves no
    // points of an earlier project behind.
    m_sources.clear();
    m_pTarget.reset();
    m_bandMap.clear();
    m_pModelBands.reset();
    m_pDaqBands = nullptr;
    m_x.clear();
    m_exp.clear();
    m_spk.clear();
    m_model.clear();
    m_nChoice = -1;
    if (!m_pRoot || !m_pModel)
        return FALSE;
    m_strTarget = m_pRoot->GetTargetSubsystem();

    int bandType = -1;
    double start = 0.0, end = 0.0;
    m_pModel->GetModelFreqInfo(bandType, start, end);
    m_pModelBands = std::make_unique<COctaveManagerEx>(bandType, start, end);
    m_pDaqBands = project->GetOctaveManagerEx();
    // One entry per model band, -1 included, because Compute indexes the map by model band without
    // a size check.
    for (int i = 0; i < m_pModelBands->GetFreqCount(); ++i)
        m_bandMap.push_back(m_pDaqBands ? m_pDaqBands->GetIndex(m_pModelBands->GetFreq(i)) : -1);

    const CZuSubsystemTable* table = m_pRoot->GetSubsystemTable();
    for (int i = 0; table && i < table->GetCount(); ++i) {
        const QString name = (*table)[i];
        std::unique_ptr<CZuRpmFunc> f = Average(name);
        if (!f) {
            QString mirrored = name;
            if (CGfxUtil::GetSymmetricSubsystem(mirrored))
                f = Average(mirrored);
        }
        if (!f) {
            AfxMessageBox(FormatResString(ERComparisonIds::NoMeasuredData, {name}), MB_OK | MB_ICONEXCLAMATION);
            m_sources.clear();
            return FALSE;
        }
        // Kept under the table's name even when the mirrored one was averaged, since the energy
        // ratios and the energy factor are looked up by this name.
        m_sources.push_back({name, std::move(f)});
    }
    // Averaged last: a source that fails above returns with m_pTarget still null, which stops
    // Compute.
    m_pTarget = Average(m_strTarget);
    if (!m_pTarget) {
        AfxMessageBox(FormatResString(ERComparisonIds::NoMeasuredData, {m_strTarget}), MB_OK | MB_ICONEXCLAMATION);
        m_sources.clear();
        return FALSE;
    }
    return TRUE;
}

double CDaqERComparison::EnergyFactor(const QString& name) const
{
    return m_pModel ? CAveExpData::EnergyFactor(m_pModel->GetModelSubsystem(name, FALSE, TRUE)) : 0.0;
}

double CDaqERComparison::Energy(const CZuRpmFunc& f, int row, int daqBand, double factor)
{
    if (row < 0 || row >= f.GetRpmCount() || daqBand < 0 || daqBand >= f.GetFreqCount())
        return 0.0;
    // The measured value enters squared: a factor of 2 and a value of 3 give 18.
    const double v = f.GetValue(row, daqBand);
    return factor * v * v;
}

double CDaqERComparison::DifferenceDb(double value, double exp)
{
    // Tested before the zero value, so that 0 against 0 is no point rather than 0 dB. A value of 2
    // against 1 gives about 3.01 dB.
    if (exp == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (value == 0.0)
        return 0.0;
    return 10.0 * std::log10(value / exp);
}

std::vector<double> CDaqERComparison::MeasuredER(const QString& source) const
{
    const int n = m_pModelBands ? m_pModelBands->GetFreqCount() : 0;
    std::vector<double> er(static_cast<std::size_t>(n), 0.0);
    const CZuFunc* f = m_pModel ? m_pModel->GetExpTargetER(source, m_strTarget) : nullptr;
    if (!f) {
        AfxMessageBox(FormatResString(ERComparisonIds::NoMeasuredER, {source, m_strTarget}), MB_OK | MB_ICONEXCLAMATION);
        return er;
    }
    // Bands beyond the end of a shorter function keep the ratio 0 and so add nothing to the sums.
    for (int i = 0; i < n && i < f->GetDataCount(); ++i)
        er[static_cast<std::size_t>(i)] = f->DataValue(i);
    return er;
}

bool CDaqERComparison::TransmissionER(const QString& source, std::vector<double>& er) const
{
    const QString from = source + QStringLiteral("-");
    const QString to = m_strTarget + QStringLiteral("-");
    const CZuClfFunc* clf = m_pModel->GetTransmissionClf(from, to);
    CHSEAModelData* hybrid = m_pModel->GetHSEAModelData();
    if (!clf || !hybrid)
        return false;
    // The position of the source's name in the function selects which of its values is read below.
    const int k = clf->GetIndex(from);
    if (k < 0)
        return false;
    for (std::size_t i = 0; i < er.size(); ++i) {
        const int band = static_cast<int>(i);
        if (band >= clf->GetDataCount())
            return false;
        // The ratio is the coupling loss factor over the target's total loss factor: 0.002 over
        // 0.01 gives 0.2. The negated test also turns away a NaN total.
        const double total = hybrid->ExtractTotalDlf(to, static_cast<UINT>(band));
        if (!(total > 0.0))
            return false;
        er[i] = clf->DataValue(band, k) / total;
    }
    return true;
}

std::vector<double> CDaqERComparison::ModelER(const QString& source) const
{
    const int n = m_pModelBands ? m_pModelBands->GetFreqCount() : 0;
    std::vector<double> er(static_cast<std::size_t>(n), 0.0);
    if (!m_pModel)
        return er;
    // The transmission path is tried only when neither end is a structure; if it fails, the
    // model's stored ratio is used instead.
    if (!m_pRoot->IsStructure(source) && !m_pRoot->IsStructure(m_strTarget) && TransmissionER(source, er))
        return er;
    // TransmissionER may have filled some bands before it gave up, so they are zeroed again.
    std::fill(er.begin(), er.end(), 0.0);
    const CZuFunc* f = m_pModel->GetModelTargetER(source, m_strTarget);
    if (!f) {
        AfxMessageBox(FormatResString(ERComparisonIds::NoModelER, {source, m_strTarget}), MB_OK | MB_ICONEXCLAMATION);
        return er;
    }
    for (int i = 0; i < n && i < f->GetDataCount(); ++i)
        er[static_cast<std::size_t>(i)] = f->DataValue(i);
    return er;
}

void CDaqERComparison::Compute(int mode, int choice)
{
    // A mode other than kByBand is taken as kByRpm.
    m_nMode = mode == kByBand ? kByBand : kByRpm;
    m_nChoice = choice;
    m_x.clear();
    m_exp.clear();
    m_spk.clear();
    m_model.clear();
    if (!m_pTarget || !m_pModelBands)
        return;
    const int bands = m_pModelBands->GetFreqCount();
    const double targetFactor = EnergyFactor(m_strTarget);

    if (m_nMode == kByRpm) {
        if (choice < 0 || choice >= m_pTarget->GetRpmCount())
            return;
        const double rpm = m_pTarget->GetRpm(choice);
        std::vector<int> points; // the model bands with a DAQ band
        for (int i = 0; i < bands; ++i) {
            // A model band without a DAQ band is left out, so point p and band i can differ: with
            // a map of {-1, 0, 1}, point 0 is band 1.
            const int j = m_bandMap[static_cast<std::size_t>(i)];
            if (j < 0)
                continue;
            points.push_back(i);
            m_x.push_back(m_pModelBands->GetFreq(i));
            m_exp.push_back(Energy(*m_pTarget, choice, j, targetFactor));
        }
        m_spk.assign(points.size(), 0.0);
        m_model.assign(points.size(), 0.0);
        for (const Source& s : m_sources) {
            // Fetched once per source and for all bands, so a missing ratio is reported once and
            // not at each point.
            const std::vector<double> spk = MeasuredER(s.name);
            const std::vector<double> model = ModelER(s.name);
            // Looked up by RPM value, because the source's rows need not line up with the
            // target's.
            const int row = s.function->GetRpmIndex(rpm);
            if (row < 0)
                continue;
            const double factor = EnergyFactor(s.name);
            for (std::size_t p = 0; p < points.size(); ++p) {
                const auto i = static_cast<std::size_t>(points[p]);
                const double e = Energy(*s.function, row, m_bandMap[i], factor);
                // Each source adds its share: a ratio of 0.1 and an energy of 5 add 0.5 to the
                // point.
                m_spk[p] += spk[i] * e;
                m_model[p] += model[i] * e;
            }
        }
        return;
    }

    if (choice < 0 || choice >= bands)
        return;
    // The choice is a model band; the measured functions are read at the DAQ band it maps to.
    const int j = m_bandMap[static_cast<std::size_t>(choice)];
    if (j < 0)
        return;
    const int rows = m_pTarget->GetRpmCount();
    for (int r = 0; r < rows; ++r) {
        m_x.push_back(m_pTarget->GetRpm(r));
        m_exp.push_back(Energy(*m_pTarget, r, j, targetFactor));
    }
    m_spk.assign(m_x.size(), 0.0);
    m_model.assign(m_x.size(), 0.0);
    const auto b = static_cast<std::size_t>(choice);
    for (const Source& s : m_sources) {
        // Index b is valid even when the ratio is missing, as the returned vector has one entry
        // per model band.
        const double spk = MeasuredER(s.name)[b];
        const double model = ModelER(s.name)[b];
        const double factor = EnergyFactor(s.name);
        for (int r = 0; r < rows; ++r) {
            const int row = s.function->GetRpmIndex(m_pTarget->GetRpm(r));
            if (row < 0)
                continue;
            const double e = Energy(*s.function, row, j, factor);
            m_spk[static_cast<std::size_t>(r)] += spk * e;
            m_model[static_cast<std::size_t>(r)] += model * e;
        }
    }
}

double CDaqERComparison::GetChoiceValue() const
{
    // The choice is checked again here because Compute stores it before testing its range.
    if (m_nMode == kByRpm)
        return m_pTarget && m_nChoice >= 0 && m_nChoice < m_pTarget->GetRpmCount() ? m_pTarget->GetRpm(m_nChoice) : 0.0;
    return m_pModelBands ? m_pModelBands->GetFreq(m_nChoice) : 0.0;
}

QString CDaqERComparison::GetTableText() const
{
    QString text;
    if (m_nMode == kByRpm) {
        text += Sprintf(QStringLiteral("Target Energy [%s]\tRPM: %s\n"), {m_strTarget, number_text::GridText(GetChoiceValue())});
        text += QStringLiteral("Freq.[Hz]\tby Exp\tby Speaker/Tapping ER\tby Model ER\n");
    } else {
        text += Sprintf(QStringLiteral("Target Energy [%s]\tFreq.: %g\n"), {m_strTarget, GetChoiceValue()});
        text += QStringLiteral("RPM\tby Exp\tby Speaker/Tapping ER\tby Model ER\n");
    }
    // The first column is a frequency in RPM mode and an RPM in band mode, hence the two number
    // formats.
    for (std::size_t p = 0; p < m_x.size(); ++p)
        text += Sprintf(QStringLiteral("%s\t%g\t%g\t%g\n"),
                        {m_nMode == kByRpm ? Sprintf(QStringLiteral("%g"), {m_x[p]}) : number_text::GridText(m_x[p]), m_exp[p],
                         m_spk[p], m_model[p]});
    return text;
}
