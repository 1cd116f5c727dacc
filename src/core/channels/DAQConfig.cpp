#include "core/channels/DAQConfig.h"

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
    const float block = static_cast<float>(n) / samplingFrequency;
    const float q = length / block;
    const float whole_q = std::ceil(q);
    return q != whole_q ? block * whole_q : block * q;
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
    ar >> m_fSamplingFrequency >> m_fLimitFrequency >> m_nPulseChannel >> m_fDetectionLevel >> m_fPulseCount
        >> m_fEngineCount >> m_nStartRpm >> m_nEndRpm >> m_nRpmStep >> m_fRecordLength >> m_fFixedRpm
        >> m_fRoundedRecordLength >> m_nRpmMode >> m_fGearCount >> m_fMaxFrequency;
    if (version > 4)
        ar >> m_nBlockMode;
}
