/*
 * Copies and archives the identification options; the order of the fields in the stream is the
 * file format.
 */
#include "core/analysis/CalcIEOptions.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CCalcIEOptions, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
// Has to match the schema number given to IMPLEMENT_SERIAL.
constexpr UINT kCurrentSchema = 2;
} // namespace

void CCalcIEOptions::Copy(const CCalcIEOptions& other)
{
    m_bUseSymmetricSubsystem = other.m_bUseSymmetricSubsystem;
    m_fMovingAverageWidth = other.m_fMovingAverageWidth;
    m_dReserved = other.m_dReserved;
}

void CCalcIEOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bUseSymmetricSubsystem << m_fMovingAverageWidth << m_dReserved;
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = kCurrentSchema;
    ar >> m_bUseSymmetricSubsystem;
    // Schema 0 holds the flag alone, 1 adds the width, 2 the reserved real.
    if (schema >= 1)
        ar >> m_fMovingAverageWidth;
    if (schema >= 2)
        ar >> m_dReserved;
}
