/*
 * Turns measured samples into band and order values at one RPM and averages them upward through a
 * three-level tree. A channel's steps build on each other: LoadRawData fills m_raw, CalcFFT
 * derives the line arrays from it, Integrate rewrites those in place, and CalcBandValues and
 * CalcOrderValues read them. Data sets and excitations pass each step down and drop the channel's
 * return code, so a failure in one channel is not reported upward. The averages come last, per
 * local point and then per subsystem, because the second reads the table of the first. Channel
 * values use kMissing for "no value"; in the averages 0 takes that role.
 */
#include "core/measurement/CalcData.h"

#include "core/bands/OctaveManager.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/BandMapping.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/SpectralCore.h"
#include "platform/Format.h"

#include <cmath>
#include <optional>

IMPLEMENT_DYNAMIC(CCalcData, CMElement)
IMPLEMENT_DYNAMIC(CCalcDataSet, CMElement)
IMPLEMENT_DYNAMIC(CCalcExcit, CMElement)

using CalcValues::kMissing;

namespace {
// The reference bands a narrow band is widened to.
constexpr double kReferenceLowest = 2.0;
constexpr double kReferenceHighest = 16000.0;
// The nUnitCode a channel must have for Integrate to touch its spectrum.
constexpr int kAccelerationCode = 7;
} // namespace

// ================================================================ CCalcData

CCalcData::CCalcData(CExpData* source, CMElement* owner)
    : CMElement(source ? source->GetName() : QString(), owner, source ? source->GetKind() : ElementKind::None),
      m_pSource(source)
{
}

CCalcData::~CCalcData() = default;

// Climbs channel, data set, excitation, project. Null when a level is absent or the top one is not
// a CCalcProject, so callers must test it before reading settings.
CCalcProject* CCalcData::GetCalcProject() const
{
    const CMElement* set = GetOwner();
    const CMElement* excitation = set ? set->GetOwner() : nullptr;
    return excitation ? dynamic_cast<CCalcProject*>(excitation->GetOwner()) : nullptr;
}

// 0 without a source. ForEachData runs the steps only for exactly 1, while CalcLPValues accepts
// every non-zero value.
int CCalcData::IsLocalPointEnabled() const
{
    return m_pSource ? m_pSource->IsLocalPointEnabled() : 0;
}

// Refills m_raw according to the project's RPM mode. The spectrum arrays keep their old content
// until CalcFFT runs; only the state flag tells that they are out of date.
BOOL CCalcData::LoadRawData()
{
    const CCalcProject* calc = GetCalcProject();
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    if (!m_pSource || !project)
        return FALSE;
    switch (project->GetRpmMode()) {
    case 0: {
        // Only the stretch of samples belonging to this calculation's RPM is taken.
        if (!m_pSource->CopyRpmSegment(calc->GetRpm(), m_raw))
            return FALSE;
        break;
    }
    case 1: {
        int n = m_pSource->GetDataCount();
        const float* samples = m_pSource->GetDataIfAttached();
        if (!samples)
            return FALSE;
        // Block mode 0 keeps just the first block: with a block size of 4096, a channel of 10000
        // samples gives its first 4096, and one of 3000 fails. Other block modes take the whole
        // recording.
        if (project->GetBlockMode() == 0) {
            const int length = project->GetBlockSize(m_pSource->GetSamplingFrequency(), 0.0f, 0.0f);
            if (length <= 0 || n < length)
                return FALSE;
            n = length;
        }
        // Copies the samples, so ClearResults can free m_raw without touching the source.
        m_raw.assign(samples, samples + n);
        break;
    }
    // Other RPM modes leave m_raw as it was, yet still succeed and mark the spectrum as out of
    // date.
    default:
        break;
    }
    // Without this reset CalcFFT would return early and keep the spectrum of the previous samples.
    m_nSpectrumState = 0;
    return TRUE;
}

// Transforms m_raw into m_part1 and m_part2 with the project's window and high-pass settings.
// State 1 means the arrays already match m_raw, and the call then does nothing. Without a project
// it falls back to a rectangular window and a high-pass frequency of 0.
BOOL CCalcData::CalcFFT()
{
    if (m_nSpectrumState == 1)
        return TRUE;
    const CCalcProject* calc = GetCalcProject();
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    CFFT fft;
    fft.SetData(m_raw.data(), static_cast<int>(m_raw.size()));
    fft.SetSamplingFrequency(m_pSource ? m_pSource->GetSamplingFrequency() : 0.0f);
    fft.SetHighPassFrequency(project ? project->GetHighPassFrequency() : 0.0f);
    fft.SetWindowType(project ? project->GetWindowType() : kWindowRectangular);
    fft.Calculate(m_part1, m_part2);
    m_nLineCount = fft.GetLineCount();
    m_fLineSpacing = fft.GetLineSpacing();
    m_nSpectrumState = 1;
    return TRUE;
}

// Turns acceleration into velocity by dividing each line by j x 2 pi f, taking part 1 as real and
// part 2 as imaginary. At 10 Hz the divisor is about 62.83j, so (62.83, 0) becomes (0, -1). FALSE,
// with the spectrum unchanged, for a channel of another unit or with nGFlag set. Each call divides
// again, so call it once per CalcFFT.
BOOL CCalcData::Integrate()
{
    CHANNELINFO channel;
    if (!m_pSource || !m_pSource->GetChannelInfo(channel) || channel.nUnitCode != kAccelerationCode ||
        channel.nGFlag != 0)
        return FALSE;
    const int n = std::min<int>(m_nLineCount, static_cast<int>(std::min(m_part1.size(), m_part2.size())));
    for (int i = 1; i < n; ++i) {
        const std::complex<double> x(m_part1[static_cast<std::size_t>(i)], m_part2[static_cast<std::size_t>(i)]);
        const std::complex<double> v = x / std::complex<double>(0.0, spectral::kTwoPi * i * m_fLineSpacing);
        m_part1[static_cast<std::size_t>(i)] = static_cast<float>(v.real());
        m_part2[static_cast<std::size_t>(i)] = static_cast<float>(v.imag());
    }
    // The lines no longer are the plain transform of m_raw. The next CalcFFT therefore recomputes
    // them and discards the integration.
    m_nSpectrumState = 0;
    return TRUE;
}

std::complex<double> CCalcData::GetLine(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_part1.size() || static_cast<std::size_t>(i) >= m_part2.size())
        return {};
    return {m_part1[static_cast<std::size_t>(i)], m_part2[static_cast<std::size_t>(i)]};
}

// An index outside either array is ignored. The state flag is not touched, so after CalcFFT a
// repeated CalcFFT returns early and keeps the changed line.
void CCalcData::SetLine(int i, std::complex<double> value)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_part1.size() || static_cast<std::size_t>(i) >= m_part2.size())
        return;
    m_part1[static_cast<std::size_t>(i)] = static_cast<float>(value.real());
    m_part2[static_cast<std::size_t>(i)] = static_cast<float>(value.imag());
}

// lineCount is not compared with the array sizes here; GetBandValue and Integrate check against
// both. State 0 means that a later CalcFFT replaces this spectrum with the transform of m_raw.
void CCalcData::SetSpectrum(std::vector<float> part1, std::vector<float> part2, int lineCount, float spacing)
{
    m_part1 = std::move(part1);
    m_part2 = std::move(part2);
    m_nLineCount = lineCount;
    m_fLineSpacing = spacing;
    m_nSpectrumState = 0;
}

float CCalcData::GetBandValue(int first, int count) const
{
    // Also catches the band records without lines (first -1 or count 0), and rules out negative
    // numbers before the casts to an unsigned type below.
    if (first < 0 || count <= 0 || first >= m_nLineCount || count >= m_nLineCount)
        return kMissing;
    // Every line of the run must be held.
    const std::size_t end = static_cast<std::size_t>(first) + static_cast<std::size_t>(count);
    if (end > static_cast<std::size_t>(m_nLineCount) || end > m_part1.size() || end > m_part2.size())
        return kMissing;
    // Squares of large floats can exceed the float range, hence the wider sum. A single line (3,
    // 4) gives 9 + 16 = 25 and a result of sqrt(50), about 7.07.
    long double sum = 0.0L;
    for (std::size_t i = static_cast<std::size_t>(first); i < end; ++i) {
        const long double a = m_part1[i];
        const long double b = m_part2[i];
        sum += a * a + b * b;
    }
    return static_cast<float>(std::sqrt(2.0L * sum));
}

// Gives one value per analysis band, kMissing where the band holds no usable lines. A user-defined
// band is scaled up to the width of the reference band around its centre, as if its mean line
// power filled that whole band. FALSE only when there is no analysis band set; if the line records
// cannot be built, all values stay kMissing and the result is TRUE.
BOOL CCalcData::CalcBandValues()
{
    const CCalcProject* calc = GetCalcProject();
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    const COctaveManagerEx* analysis = project ? project->GetOctaveManagerEx() : nullptr;
    if (!analysis)
        return FALSE;
    // The reference bands a user-defined band is widened to, made when the
    // first such band needs them (most band sets have none).
    std::optional<COctaveManager> reference;
    // Declared after reference because it keeps a pointer to that band set without owning it.
    CBandInfoManager referenceBands;
    const auto referenceList = [&]() -> const CBandInfoManager& {
        if (!reference) {
            const COctaveManager* definition = project->GetOctaveManager();
            // Uses the band type of the project's own band set, or third octaves when it has none.
            reference.emplace(definition ? definition->GetDomainType() : BandType::kThirdOctave, kReferenceLowest,
                              kReferenceHighest);
            referenceBands.SetOctaveManager(&*reference);
            referenceBands.SetLineSpacing(m_fLineSpacing);
            referenceBands.SetLineCount(m_nLineCount);
            referenceBands.Build();
        }
        return referenceBands;
    };
    CBandInfoManager bands;
    bands.SetOctaveManager(analysis);
    bands.SetLineSpacing(m_fLineSpacing);
    bands.SetLineCount(m_nLineCount);
    bands.Build();
    const CBandInfoList& records = *bands.GetBandInfoList();
    const int count = analysis->GetFreqCount();
    m_bandValues.assign(static_cast<std::size_t>(count), kMissing);
    for (int k = 0; k < count && k < records.GetSize(); ++k) {
        const tagBandInfo& b = records[k];
        const float v = GetBandValue(b.firstLine, b.lineCount);
        if (v <= kMissing)
            continue;
        // Starting from the band's own count makes the factor 1 unless a wider reference is found.
        // The double type also keeps the division below from being an integer one.
        double ref = b.lineCount;
        const CFreqInfo* info = analysis->GetFreqInfo(k);
        if (info && info->GetDomainType() == BandType::kUserDefined) {
            const CBandInfoManager& widened = referenceList();
            // -1 when the centre lies in no reference band; the value then stays unscaled.
            const int r = widened.FindBandIndex(b.centre);
            if (r >= 0 && r < widened.GetBandInfoList()->GetSize())
                ref = (*widened.GetBandInfoList())[r].lineCount;
        }
        // The count cannot be 0 here, since GetBandValue gives kMissing for such a band. Power
        // grows with the number of lines, so the RMS value grows with its root: 4 lines widened to
        // 16 give a factor of sqrt(16 / 4) = 2.
        m_bandValues[static_cast<std::size_t>(k)] = static_cast<float>(v * std::sqrt(ref / b.lineCount));
    }
    return TRUE;
}

// Gives one value and one width factor per order of the project's list. At 3000 RPM, order 2 with
// a gear count of 1 is centred on 3000 x 2 x 1 / 60 = 100 Hz.
BOOL CCalcData::CalcOrderValues()
{
    const CCalcProject* calc = GetCalcProject();
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    if (!project || !m_pSource)
        return FALSE;
    const COrderList* orders = project->GetOrderList();
    const int n = orders ? orders->GetSize() : 0;
    m_orderValues.assign(static_cast<std::size_t>(n), 0.0f);
    m_orderWidths.assign(static_cast<std::size_t>(n), 0.0f);
    COTBandMgr lines;
    lines.SetLineSpacing(m_fLineSpacing);
    lines.SetLineCount(m_nLineCount);
    for (int i = 0; i < n; ++i) {
        int first = 0, count = 0;
        const double k = lines.FindOrderLines(orders->GetAt(i), m_pSource->GetGearCount(), calc->GetRpm(),
                                              project->GetOTBandWidth(), &first, &count);
        // 0 means an argument out of range, and the entry keeps value and width 0. When no width
        // holds a line, k is 100 with count 0, so GetBandValue stores kMissing beside a width of
        // 100.
        if (k == 0.0)
            continue;
        m_orderValues[static_cast<std::size_t>(i)] = GetBandValue(first, count);
        m_orderWidths[static_cast<std::size_t>(i)] = static_cast<float>(k);
    }
    return TRUE;
}

// Swapping with an empty vector frees the memory, which clear() need not do. With the raw and line
// counts at 0, the data set skips this channel's later steps until LoadRawData fills it again.
BOOL CCalcData::ClearResults()
{
    m_nLineCount = 0;
    m_fLineSpacing = 0.0f;
    m_nSpectrumState = 0;
    std::vector<float>().swap(m_raw);
    std::vector<float>().swap(m_part1);
    std::vector<float>().swap(m_part2);
    std::vector<float>().swap(m_bandValues);
    std::vector<float>().swap(m_orderValues);
    std::vector<float>().swap(m_orderWidths);
    return TRUE;
}

// Dumps the channel's stages as text; the option is ignored. Returns 0 without a file, else 1.
int CCalcData::WriteData(CStdioFile* file, const QString& /*option*/)
{
    if (!file)
        return 0;
    const CMElement* set = GetOwner();
    const CMElement* excitation = set ? set->GetOwner() : nullptr;
    file->WriteString(Sprintf(QStringLiteral("[%s]-[%s]-[%s]\n"),
                              {excitation ? excitation->GetName() : QString(), set ? set->GetName() : QString(),
                               GetName()}));
    file->WriteString(QStringLiteral("\n##### Raw Data #####\n\n"));
    for (std::size_t i = 0; i < m_raw.size(); ++i)
        file->WriteString(Sprintf(QStringLiteral("%d\t%e\n"), {static_cast<int>(i), static_cast<double>(m_raw[i])}));
    file->WriteString(QStringLiteral("\n##### FFT Data #####\n\n"));
    file->WriteString(Sprintf(QStringLiteral("DeltaF:%e\n"), {static_cast<double>(m_fLineSpacing)}));
    file->WriteString(Sprintf(QStringLiteral("FFT Lines:%d\n"), {m_nLineCount}));
    for (std::size_t i = 0; i < m_part1.size() && i < m_part2.size(); ++i)
        file->WriteString(Sprintf(QStringLiteral("%d\t%e\t%e\n"), {static_cast<int>(i), static_cast<double>(m_part1[i]),
                                                                    static_cast<double>(m_part2[i])}));
    file->WriteString(QStringLiteral("\n##### BAND INFO LIST #####\n\n"));
    const CCalcProject* calc = GetCalcProject();
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    if (const COctaveManager* definition = project ? project->GetOctaveManager() : nullptr) {
        CBandInfoManager bands;
        // Lists the bands of GetOctaveManager, whereas the amplitudes below follow
        // GetOctaveManagerEx. Match rows of the two sections only where both sets have the same
        // bands.
        bands.SetOctaveManager(definition);
        bands.SetLineSpacing(m_fLineSpacing);
        bands.SetLineCount(m_nLineCount);
        bands.Build();
        for (const tagBandInfo& b : *bands.GetBandInfoList())
            file->WriteString(Sprintf(QStringLiteral("%g\t%d\t%d\n"), {b.centre, b.firstLine, b.lineCount}));
    }
    file->WriteString(QStringLiteral("\n##### BAND AVE AMP #####\n\n"));
    // A kMissing band appears as -3.402823e+38.
    for (std::size_t i = 0; i < m_bandValues.size(); ++i)
        file->WriteString(
            Sprintf(QStringLiteral("%d\t%e\n"), {static_cast<int>(i), static_cast<double>(m_bandValues[i])}));
    return 1;
}

// ================================================================ CCalcDataSet

CCalcDataSet::CCalcDataSet(CExpDataSet* source, CMElement* owner)
    : CMElement(source ? source->GetName() : QString(), owner, source ? source->GetKind() : ElementKind::None),
      m_pSource(source)
{
}

// Mirrors only children that are CExpData, so indices can differ from those of the source. Nothing
// here removes earlier children; call it once per set.
BOOL CCalcDataSet::CreateData()
{
    if (!m_pSource)
        return TRUE;
    for (int i = 0; i < m_pSource->GetChildCount(); ++i)
        if (auto* d = dynamic_cast<CExpData*>(m_pSource->GetChild(i)))
            AddChild(new CCalcData(d, this));
    return TRUE;
}

CCalcData* CCalcDataSet::GetData(int i) const
{
    return dynamic_cast<CCalcData*>(GetChild(i));
}

namespace {
// Applies step to the channels whose local-point flag is exactly 1. Whatever step returns is lost,
// so the data set methods built on it report TRUE regardless.
template <class Step>
void ForEachData(const CCalcDataSet& set, Step step)
{
    for (int i = 0; i < set.GetChildCount(); ++i)
        if (CCalcData* d = set.GetData(i); d && d->IsLocalPointEnabled() == 1)
            step(*d);
}
} // namespace

BOOL CCalcDataSet::LoadRawData()
{
    ForEachData(*this, [](CCalcData& d) { d.LoadRawData(); });
    return TRUE;
}

BOOL CCalcDataSet::CalcFFT()
{
    // A channel without samples, for instance after a failed first load, is skipped. Its line
    // count then stays 0, which makes the later steps pass over it too.
    ForEachData(*this, [](CCalcData& d) {
        if (d.GetRawCount() > 0)
            d.CalcFFT();
    });
    return TRUE;
}

BOOL CCalcDataSet::Integrate()
{
    ForEachData(*this, [](CCalcData& d) {
        if (d.GetLineCount() > 0)
            d.Integrate();
    });
    return TRUE;
}

BOOL CCalcDataSet::CalcBandValues()
{
    ForEachData(*this, [](CCalcData& d) {
        if (d.GetLineCount() > 0)
            d.CalcBandValues();
    });
    return TRUE;
}

BOOL CCalcDataSet::CalcOrderValues()
{
    ForEachData(*this, [](CCalcData& d) {
        if (d.GetLineCount() > 0)
            d.CalcOrderValues();
    });
    return TRUE;
}

// Visits all channels, not just the enabled ones, so a channel disabled after a calculation does
// not keep old results.
BOOL CCalcDataSet::ClearResults()
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (CCalcData* d = GetData(i))
            d->ClearResults();
    return TRUE;
}

// ================================================================ CCalcExcit

CCalcExcit::CCalcExcit(CExcitation* source, CMElement* owner)
    : CMElement(source ? source->GetName() : QString(), owner, source ? source->GetKind() : ElementKind::None),
      m_pSource(source)
{
}

// Builds the two lower levels of the tree. Each set is added before CreateData fills it; children
// of other types are left out.
BOOL CCalcExcit::CreateDataSets()
{
    if (!m_pSource)
        return TRUE;
    for (int i = 0; i < m_pSource->GetChildCount(); ++i) {
        if (auto* s = dynamic_cast<CExpDataSet*>(m_pSource->GetChild(i))) {
            auto* set = new CCalcDataSet(s, this);
            AddChild(set);
            set->CreateData();
        }
    }
    return TRUE;
}

// Hands step each child that is a CCalcDataSet and returns TRUE whatever happens inside. Being
// defined here, the template can be used only from this source file.
template <class Step>
BOOL CCalcExcit::ForEachSet(Step step)
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* set = dynamic_cast<CCalcDataSet*>(GetChild(i)))
            step(*set);
    return TRUE;
}

// The steps must run in the order load, FFT, integration, then band or order values, as each works
// on what the previous one left in the channels.
BOOL CCalcExcit::LoadRawData() { return ForEachSet([](CCalcDataSet& s) { s.LoadRawData(); }); }
BOOL CCalcExcit::CalcFFT() { return ForEachSet([](CCalcDataSet& s) { s.CalcFFT(); }); }
BOOL CCalcExcit::Integrate() { return ForEachSet([](CCalcDataSet& s) { s.Integrate(); }); }
BOOL CCalcExcit::CalcBandValues() { return ForEachSet([](CCalcDataSet& s) { s.CalcBandValues(); }); }
BOOL CCalcExcit::CalcOrderValues() { return ForEachSet([](CCalcDataSet& s) { s.CalcOrderValues(); }); }

// Clears the channels as well as the averages, so no average outlives the values it came from.
BOOL CCalcExcit::ClearResults()
{
    ForEachSet([](CCalcDataSet& s) { s.ClearResults(); });
    Table().swap(m_lpBandValues);
    std::vector<float>().swap(m_ssBandValues);
    Table().swap(m_lpOrderValues);
    std::vector<float>().swap(m_ssOrderValues);
    std::vector<float>().swap(m_orderWidths);
    return TRUE;
}

// Appends to out without emptying it, and includes channels that are not enabled.
void CCalcExcit::CollectData(std::vector<CCalcData*>& out) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* set = dynamic_cast<CCalcDataSet*>(GetChild(i)))
            for (int j = 0; j < set->GetChildCount(); ++j)
                if (CCalcData* d = set->GetData(j))
                    out.push_back(d);
}

// Averages one kind of channel value over the repeats. The first data set fixes the points and
// their row order; for each point, the channels of the same name below this excitation are its
// repeats. Every row has count entries, 0 where no repeat had a value. FALSE, with out unchanged,
// when the first child is not a data set.
BOOL CCalcExcit::CalcLPValues(Table& out, int count, const std::vector<float>& (CCalcData::*values)() const)
{
    auto* firstSet = dynamic_cast<CCalcDataSet*>(GetChild(0));
    if (!firstSet)
        return FALSE;
    CMElementList points;
    if (CMElement* first = firstSet->GetChild(0))
        firstSet->Find(first->GetKind(), points, TRUE);
    out.assign(static_cast<std::size_t>(points.GetSize()), std::vector<float>(static_cast<std::size_t>(std::max(count, 0)), 0.0f));
    for (int p = 0; p < points.GetSize(); ++p) {
        CMElementList same;
        Find(points[p]->GetName(), same, TRUE);
        std::vector<double> sum(out[static_cast<std::size_t>(p)].size(), 0.0);
        // Counted per column, because a repeat may lack one band and still have the others.
        std::vector<int> n(sum.size(), 0);
        for (CMElement* e : same) {
            auto* d = dynamic_cast<CCalcData*>(e);
            if (!d || !d->IsLocalPointEnabled())
                continue;
            const std::vector<float>& v = (d->*values)();
            // A channel that was skipped has an empty or shorter array and adds nothing to the
            // columns it lacks.
            for (std::size_t j = 0; j < sum.size() && j < v.size(); ++j) {
                // Repeats of 2, kMissing and 4 give (2 + 4) / 2 = 3; adding kMissing would swamp
                // the sum.
                if (v[j] > kMissing) {
                    sum[j] += v[j];
                    ++n[j];
                }
            }
        }
        for (std::size_t j = 0; j < sum.size(); ++j)
            out[static_cast<std::size_t>(p)][j] = n[j] > 0 ? static_cast<float>(sum[j] / n[j]) : 0.0f;
    }
    return TRUE;
}

// Averages each column over the local points. CalcLPValues writes 0 for "no value", so only
// entries above 0 count: points with 3, 0 and 5 give 4, not 2.67.
void CCalcExcit::CalcSubsystemValues(const Table& lp, std::vector<float>& out, int count)
{
    out.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
    for (std::size_t j = 0; j < out.size(); ++j) {
        double sum = 0.0;
        int n = 0;
        for (const std::vector<float>& point : lp) {
            if (j < point.size() && point[j] > 0.0f) {
                sum += point[j];
                ++n;
            }
        }
        out[j] = n > 0 ? static_cast<float>(sum / n) : 0.0f;
    }
}

namespace {
// Takes the excitation itself, whose direct owner is the calculation project. It must count the
// same band set that CalcBandValues uses, or the table columns would not line up with the channel
// values. 0 when a link is missing, which gives empty rows.
int BandCountOf(const CMElement& e)
{
    const auto* calc = dynamic_cast<const CCalcProject*>(e.GetOwner());
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    const COctaveManagerEx* bands = project ? project->GetOctaveManagerEx() : nullptr;
    return bands ? bands->GetFreqCount() : 0;
}

// Reads the same order list as CalcOrderValues, so column i is order i in both.
int OrderCountOf(const CMElement& e)
{
    const auto* calc = dynamic_cast<const CCalcProject*>(e.GetOwner());
    const CExpProject* project = calc ? calc->GetExpProject() : nullptr;
    const COrderList* orders = project ? project->GetOrderList() : nullptr;
    return orders ? orders->GetSize() : 0;
}
} // namespace

BOOL CCalcExcit::CalcLPBandValues()
{
    return CalcLPValues(m_lpBandValues, BandCountOf(*this), &CCalcData::GetBandValues);
}

// Needs CalcLPBandValues first; with an empty table every subsystem value becomes 0.
BOOL CCalcExcit::CalcSubsystemBandValues()
{
    CalcSubsystemValues(m_lpBandValues, m_ssBandValues, BandCountOf(*this));
    return TRUE;
}

BOOL CCalcExcit::CalcLPOrderValues()
{
    return CalcLPValues(m_lpOrderValues, OrderCountOf(*this), &CCalcData::GetOrderValues);
}

// Needs CalcLPOrderValues first. The width factors are not averaged but copied from the first
// channel of the first data set; entries it does not have stay 0.
BOOL CCalcExcit::CalcSubsystemOrderValues()
{
    const int count = OrderCountOf(*this);
    CalcSubsystemValues(m_lpOrderValues, m_ssOrderValues, count);
    m_orderWidths.assign(static_cast<std::size_t>(count), 0.0f);
    const auto* firstSet = dynamic_cast<CCalcDataSet*>(GetChild(0));
    const CCalcData* first = firstSet ? firstSet->GetData(0) : nullptr;
    if (first)
        for (std::size_t i = 0; i < m_orderWidths.size() && i < first->GetOrderWidthFactors().size(); ++i)
            m_orderWidths[i] = first->GetOrderWidthFactors()[i];
    return TRUE;
}

// Writes the local-point band means only, as point index, band index and value. Returns 0 without
// a file, else 1.
int CCalcExcit::WriteData(CStdioFile* file, const QString& /*option*/)
{
    if (!file)
        return 0;
    const CMElement* project = GetOwner();
    file->WriteString(Sprintf(QStringLiteral("[%s]-[%s]\n"), {project ? project->GetName() : QString(), GetName()}));
    for (std::size_t p = 0; p < m_lpBandValues.size(); ++p)
        for (std::size_t j = 0; j < m_lpBandValues[p].size(); ++j)
            file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%e\n"),
                                      {static_cast<int>(p), static_cast<int>(j), static_cast<double>(m_lpBandValues[p][j])}));
    return 1;
}
