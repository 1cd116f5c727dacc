#include "core/model/AnaDataFiles.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CHSEAAnalyticalDataFiles, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
constexpr UINT kCurrentSchema = 2;

BOOL ReadFlag(CArchive& ar)
{
    std::int32_t v = 0;
    ar >> v;
    return v != 0 ? TRUE : FALSE;
}

void WriteFlag(CArchive& ar, BOOL v) { ar << static_cast<std::int32_t>(v != 0 ? 1 : 0); }
} // namespace

QString CHSEAAnalyticalDataFiles::TypeCode(int type)
{
    static const char* const codes[kTypeCount] = {"BE", "FP", "SC", "DC", "CY", "DU", "CA", "SF"};
    return IsValidType(type) ? QString::fromLatin1(codes[type]) : QString();
}

CHSEAAnalyticalDataFiles::CHSEAAnalyticalDataFiles() = default;

CHSEAAnalyticalDataFiles::CHSEAAnalyticalDataFiles(const CHSEAAnalyticalDataFiles& other)
    : CObject(other), m_strEtaFile(other.m_strEtaFile), m_bReserved4(other.m_bReserved4)
{
    for (int i = 0; i < kTypeCount; ++i) {
        m_strReserved[i] = other.m_strReserved[i];
        m_strModalDensity[i] = other.m_strModalDensity[i];
        m_strWaveNumber[i] = other.m_strWaveNumber[i];
        m_strMassVolume[i] = other.m_strMassVolume[i];
        m_bTypePresent[i] = other.m_bTypePresent[i];
    }
}

QString CHSEAAnalyticalDataFiles::GetEtaFile() const { return m_strEtaFile; }

void CHSEAAnalyticalDataFiles::SetEtaFile(const QString& path) { m_strEtaFile = path; }

QString CHSEAAnalyticalDataFiles::GetModalDensityFile(int type) const
{
    return IsValidType(type) ? m_strModalDensity[type] : QString();
}

void CHSEAAnalyticalDataFiles::SetModalDensityFile(int type, const QString& path)
{
    if (IsValidType(type))
        m_strModalDensity[type] = m_bTypePresent[type] ? path : QString();
}

QString CHSEAAnalyticalDataFiles::GetWaveNumberFile(int type) const
{
    return IsValidType(type) ? m_strWaveNumber[type] : QString();
}

void CHSEAAnalyticalDataFiles::SetWaveNumberFile(int type, const QString& path)
{
    if (IsValidType(type))
        m_strWaveNumber[type] = m_bTypePresent[type] ? path : QString();
}

QString CHSEAAnalyticalDataFiles::GetReservedName(int type) const
{
    return IsValidType(type) ? m_strReserved[type] : QString();
}

void CHSEAAnalyticalDataFiles::SetReservedName(int type, const QString& text)
{
    if (IsValidType(type))
        m_strReserved[type] = m_bTypePresent[type] ? text : QString();
}

QString CHSEAAnalyticalDataFiles::GetMassVolumeFile(int type) const
{
    return IsValidType(type) ? m_strMassVolume[type] : QString();
}

void CHSEAAnalyticalDataFiles::SetMassVolumeFile(int type, const QString& path)
{
    if (IsValidType(type))
        m_strMassVolume[type] = m_bTypePresent[type] ? path : QString();
}

BOOL CHSEAAnalyticalDataFiles::IsTypePresent(int type) const
{
    return IsValidType(type) ? m_bTypePresent[type] : FALSE;
}

void CHSEAAnalyticalDataFiles::SetTypePresent(int type, BOOL present)
{
    if (IsValidType(type))
        m_bTypePresent[type] = present;
}

void CHSEAAnalyticalDataFiles::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteFlag(ar, m_bReserved4);
        WriteFlag(ar, m_bReserved1);
        WriteFlag(ar, m_bReserved2);
        WriteFlag(ar, m_bReserved3);
        ar << m_strEtaFile;
        for (int i = 0; i < kTypeCount; ++i) {
            ar << m_strWaveNumber[i] << m_strReserved[i] << m_strModalDensity[i];
            WriteFlag(ar, m_bTypePresent[i]);
        }
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = kCurrentSchema;
    if (schema == 2) {
        m_bReserved4 = ReadFlag(ar);
        m_bReserved1 = ReadFlag(ar);
        m_bReserved2 = ReadFlag(ar);
        m_bReserved3 = ReadFlag(ar);
    } else if (schema == 1) {
        m_bReserved4 = ReadFlag(ar);
        m_bReserved1 = ReadFlag(ar);
        m_bReserved2 = ReadFlag(ar);
        m_bReserved3 = TRUE;
    } else {
        m_bReserved1 = m_bReserved2 = m_bReserved3 = m_bReserved4 = TRUE;
    }
    ar >> m_strEtaFile;
    for (int i = 0; i < kTypeCount; ++i) {
        ar >> m_strWaveNumber[i] >> m_strReserved[i] >> m_strModalDensity[i];
        m_bTypePresent[i] = ReadFlag(ar);
        m_strMassVolume[i].clear();
    }
}
