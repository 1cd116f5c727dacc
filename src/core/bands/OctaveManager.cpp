#include "core/bands/OctaveManager.h"

#include "platform/Archive.h"
#include "platform/Format.h"

#include <cmath>
#include <utility>

IMPLEMENT_DYNAMIC(COctaveManager, CObject)
IMPLEMENT_SERIAL(COctaveManagerEx, COctaveManager, 1)

namespace {

// Third-octave indexes of the standard series (k = 0 is 1000 Hz).
constexpr int kFirstThirdOctave = -30; // 1 Hz
constexpr int kLastThirdOctave = 16;   // 40 kHz

// ISO 266 R10 mantissas, times 100.
constexpr int kMantissa[10] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800};

int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool InRange(double f, double lowest, double highest)
{
    // Nominal centres are matched with a small tolerance so that a range
    // given as single-precision values still finds its end bands.
    constexpr double tol = 1e-5;
    return f >= lowest - tol * std::fabs(lowest) && f <= highest + tol * std::fabs(highest);
}

} // namespace

// ---------------------------------------------------------------------------
// COctaveManager

COctaveManager::COctaveManager() : m_domainType(BandType::kNone) {}

COctaveManager::COctaveManager(int bandType, double lowestFreq, double highestFreq)
    : m_domainType(BandType::Normalize(bandType))
{
    BuildStandardBands(bandType, lowestFreq, highestFreq);
}

int COctaveManager::BandsPerOctave(int bandType)
{
    switch (BandType::Normalize(bandType)) {
    case BandType::kThirdOctave:
        return 3;
    case BandType::kOctave:
        return 1;
    default:
        return 0;
    }
}

double COctaveManager::NominalThirdOctaveFreq(int k)
{
    const int decade = FloorDiv(k, 10);
    const int m = kMantissa[k - decade * 10];
    // value = m / 100 * 1000 * 10^decade = m * 10^(decade + 1); each step is
    // exact until the one final division, so 31.5 and 3.15 come out as the
    // doubles nearest to those decimals.
    const int p = decade + 1;
    if (p >= 0)
        return m * std::pow(10.0, p);
    return m / std::pow(10.0, -p);
}

QString COctaveManager::FormatFreqLabel(double f)
{
    if (std::fabs(f) >= 1000.0)
        return Sprintf(QStringLiteral("%.0f"), {f});
    return Sprintf(QStringLiteral("%.4g"), {f});
}

void COctaveManager::BuildStandardBands(int bandType, double lowestFreq, double highestFreq)
{
    m_freqInfoList.RemoveAll();
    const int b = BandsPerOctave(bandType);
    if (b == 0 || !std::isfinite(lowestFreq) || !std::isfinite(highestFreq))
        return;
    const int type = BandType::Normalize(bandType);
    const int step = 3 / b; // third-octave indexes per band
    // Edge e lies half a band below the exact centre of band e:
    // 1000 * G^((2e - 1) / 2b) = 10^(3 + 0.15 (2e - 1) / b). Both neighbours
    // take a shared edge from this one expression, so no gap opens between them.
    const auto edge = [b](int e) { return std::pow(10.0, 3.0 + 0.15 * (2 * e - 1) / b); };
    for (int k = kFirstThirdOctave; k <= kLastThirdOctave; ++k) {
        if (k % step != 0)
            continue;
        const double nominal = NominalThirdOctaveFreq(k);
        if (!InRange(nominal, lowestFreq, highestFreq))
            continue;
        const int x = k / step; // band index in its own series
        m_freqInfoList.Add(CFreqInfo(nominal, edge(x), edge(x + 1), type));
    }
}

int COctaveManager::GetFreqCount() const
{
    return m_freqInfoList.GetCount();
}

QString COctaveManager::GetFreqAsString(int i) const
{
    const CFreqInfo* info = m_freqInfoList.At(i);
    return info ? FormatFreqLabel(info->GetFreq()) : QString();
}

double COctaveManager::GetFreq(int i) const
{
    const CFreqInfo* info = m_freqInfoList.At(i);
    return info ? info->GetFreq() : 0.0;
}

double COctaveManager::GetLowerFreq(int i) const
{
    const CFreqInfo* info = m_freqInfoList.At(i);
    return info ? info->GetLowerFreq() : 0.0;
}

double COctaveManager::GetUpperFreq(int i) const
{
    const CFreqInfo* info = m_freqInfoList.At(i);
    return info ? info->GetUpperFreq() : 0.0;
}

double COctaveManager::GetBandWidth(int i) const
{
    const CFreqInfo* info = m_freqInfoList.At(i);
    return info ? info->GetBandWidth() : 0.0;
}

int COctaveManager::GetIndex(double f) const
{
    for (int i = 0; i < m_freqInfoList.GetCount(); ++i) {
        if (m_freqInfoList[i].IsContains(f))
            return i;
    }
    return -1;
}

int COctaveManager::GetDomainType() const
{
    return m_domainType;
}

// ---------------------------------------------------------------------------
// COctaveManagerEx

COctaveManagerEx::COctaveManagerEx() = default;

COctaveManagerEx::COctaveManagerEx(int domainType)
{
    m_domainType = BandType::Normalize(domainType);
}

COctaveManagerEx::COctaveManagerEx(int bandType, double lowestFreq, double highestFreq)
    : COctaveManager(bandType, lowestFreq, highestFreq)
{
}

COctaveManagerEx::COctaveManagerEx(const COctaveManager& source) : COctaveManager(source) {}

COctaveManagerEx::COctaveManagerEx(const COctaveManagerEx& source) : COctaveManager(source) {}

COctaveManagerEx& COctaveManagerEx::operator=(const COctaveManagerEx& source)
{
    COctaveManager::operator=(source);
    return *this;
}

COctaveManagerEx& COctaveManagerEx::operator=(const COctaveManager& source)
{
    COctaveManager::operator=(source);
    return *this;
}

bool COctaveManagerEx::operator==(const COctaveManagerEx& other) const
{
    return m_domainType == other.m_domainType && m_freqInfoList == other.m_freqInfoList;
}

int COctaveManagerEx::AddFreqInfo(double centre, double lower, double upper, int domainType)
{
    return m_freqInfoList.Add(CFreqInfo(centre, lower, upper, domainType));
}

int COctaveManagerEx::AddFreqInfo(const CFreqInfo& info)
{
    return m_freqInfoList.Add(info);
}

BOOL COctaveManagerEx::RemoveFreqInfo(int i)
{
    return m_freqInfoList.RemoveAt(i) ? TRUE : FALSE;
}

void COctaveManagerEx::Serialize(CArchive& ar)
{
    constexpr quint64 kBytesPerBand = 3 * sizeof(double) + 1;
    if (ar.IsStoring()) {
        ar << kFormatVersion;
        ar << static_cast<BYTE>(m_domainType);
        ar.WriteCount(static_cast<DWORD>(m_freqInfoList.GetCount()));
        for (const CFreqInfo& info : m_freqInfoList) {
            ar << info.GetFreq() << info.GetLowerFreq() << info.GetUpperFreq();
            ar << static_cast<BYTE>(info.GetDomainType());
        }
        return;
    }
    WORD version = 0;
    ar >> version;
    if (version != kFormatVersion)
        ar.Fail(CArchiveException::badSchema,
                Sprintf(QStringLiteral("unknown band list format %u"), {static_cast<unsigned>(version)}));
    BYTE domainType = 0;
    ar >> domainType;
    const DWORD count = ar.ReadCount(kBytesPerBand);
    CFreqInfoList list;
    for (DWORD i = 0; i < count; ++i) {
        double centre = 0.0, lower = 0.0, upper = 0.0;
        BYTE type = 0;
        ar >> centre >> lower >> upper >> type;
        list.Add(CFreqInfo(centre, lower, upper, type));
    }
    m_domainType = domainType;
    m_freqInfoList = std::move(list);
}
