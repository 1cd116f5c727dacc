#include "core/channels/DAQConfig.h"

#include "core/channels/WholeBlocks.h"

#include "platform/Archive.h"

#include <cmath>
#include <limits>

IMPLEMENT_SERIAL(CDAQConfig, CObject, VERSIONABLE_SCHEMA | 0)

CDAQConfig::CDAQConfig()
{
    SetRoundedRecordLength(m_fRecordLength);
}

float CDAQConfig::RoundRecordLength(float length, float samplingFrequency)
{
    if (!(samplingFrequency > 0.0f) || !std::isfinite(samplingFrequency))
        return length;
    // The smallest power of two not below the truncated frequency (counted
    // in double: a float frequency can exceed every integer type).
    const double whole = std::trunc(static_cast<double>(samplingFrequency));
    double n = 1.0;
    while (n < whole)
        n *= 2.0;
    // Counted in double and rounded to a float once: ten blocks of 1.024 s
    // are 10.24 s, as the set-up shows them, not 10.240001.
    const double block = n / static_cast<double>(samplingFrequency);
    return static_cast<float>(block * WholeBlocks(static_cast<double>(length) / block));
}

double WholeBlocks(double q)
{
    const double whole = std::round(q);
    if (std::fabs(q - whole) <= std::fabs(whole) * 4.0 * std::numeric_limits<float>::epsilon())
        return whole;
    return std::ceil(q);
}

void CDAQConfig::SetRoundedRecordLength(float length)
{
    m_fRoundedRecordLength = RoundRecordLength(length, m_fSamplingFrequency);
}

int CDAQConfig::GetFixedRpm() const
{
    // A value read from a file may lie outside the int range or be NaN.
    const float v = std::trunc(m_fFixedRpm);
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (v < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void CDAQConfig::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_fSamplingFrequency << m_fLimitFrequency << m_nPulseChannel << m_fDetectionLevel
           << m_fPulseCount << m_fEngineCount << m_nStartRpm << m_nEndRpm << m_nRpmStep << m_fRecordLength
           << m_fFixedRpm << m_fRoundedRecordLength << m_nRpmMode << m_fGearCount << m_fMaxFrequency << m_nBlockMode;
        return;
    }
    BYTE version = 0;
    ar >> version;
    if (version < kOldestVersion)
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("The acquisition settings have the version %1 that this program cannot read")
                    .arg(version));
    // Read into a copy (version 4 keeps this block mode), taken when usable.
    CDAQConfig r(*this);
    ar >> r.m_fSamplingFrequency >> r.m_fLimitFrequency >> r.m_nPulseChannel >> r.m_fDetectionLevel >> r.m_fPulseCount
        >> r.m_fEngineCount >> r.m_nStartRpm >> r.m_nEndRpm >> r.m_nRpmStep >> r.m_fRecordLength >> r.m_fFixedRpm
        >> r.m_fRoundedRecordLength >> r.m_nRpmMode >> r.m_fGearCount >> r.m_fMaxFrequency;
    if (version > 4)
        ar >> r.m_nBlockMode;
    const QString unusable = r.FindUnusableSetting();
    if (!unusable.isEmpty())
        ar.Fail(CArchiveException::generic, QStringLiteral("The acquisition settings hold an unusable %1").arg(unusable));
    *this = r;
}

QString CDAQConfig::FindUnusableSetting() const
{
    // The run truncates each count to an int: its whole part must be one.
    auto isIntCount = [](float v) {
        const double whole = std::trunc(static_cast<double>(v));
        return std::isfinite(whole) && whole >= -2147483648.0 && whole <= 2147483647.0;
    };
    auto isRpm = [](std::int32_t v) { return v >= -kMaxRpmSetting && v <= kMaxRpmSetting; };
    if (!(m_fSamplingFrequency > 0.0f && m_fSamplingFrequency <= kMaxSamplingFrequency))
        return QStringLiteral("sampling frequency");
    if (!isIntCount(m_fPulseCount))
        return QStringLiteral("pulse count");
    if (!isIntCount(m_fEngineCount))
        return QStringLiteral("engine count");
    if (!isRpm(m_nStartRpm))
        return QStringLiteral("start RPM");
    if (!isRpm(m_nEndRpm))
        return QStringLiteral("end RPM");
    if (!isRpm(m_nRpmStep))
        return QStringLiteral("RPM step");
    auto isLength = [](float v) { return v >= 0.0f && v <= kMaxRecordLength; };
    if (!isLength(m_fRecordLength))
        return QStringLiteral("record length");
    if (!isLength(m_fRoundedRecordLength))
        return QStringLiteral("rounded record length");
    return QString();
}
