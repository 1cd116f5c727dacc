/*
 * Keeps the calculation settings, compares and sorts their order and local-point lists, and moves
 * them to and from an archive. CCalcOptions::Serialize writes its own numbers with the two lists
 * between and after them, and loading must read the fields in that same sequence. Which fields are
 * present depends on the schema, so the loading half branches on it and fills the gaps from fixed
 * or derived values. The default window type alone comes from the settings store, when an object
 * is constructed.
 */
#include "core/results/CalcOptions.h"

#include "platform/Archive.h"
#include "platform/Settings.h"

#include <cmath>

IMPLEMENT_DYNAMIC(COrderList, CObject)
IMPLEMENT_SERIAL(CSubsystemLPInfo, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CCalcOptions, CObject, VERSIONABLE_SCHEMA | 8)

// ---------------------------------------------------------------- COrderList

int COrderList::Find(double order) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (std::fabs(GetAt(i) - order) < kTolerance)
            return i;
    }
    return -1;
}

void COrderList::Sort()
{
    std::vector<double>& v = Vector();
    const std::size_t n = v.size();
    // The test i + 1 < n also holds for an empty list, where an unsigned n - 1 would wrap. For 3,
    // 1, 2 the first pass gives 1, 3, 2 and the second 1, 2, 3.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (v[i] > v[j])
                std::swap(v[i], v[j]);
        }
    }
}

bool COrderList::operator==(const COrderList& other) const
{
    if (GetSize() != other.GetSize())
        return false;
    for (int i = 0; i < GetSize(); ++i) {
        // Negated so that a NaN on either side counts as a difference.
        if (!(std::fabs(GetAt(i) - other.GetAt(i)) < kTolerance))
            return false;
    }
    return true;
}

void COrderList::Serialize(CArchive& ar)
{
    std::vector<double>& v = Vector();
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(0) << static_cast<std::int32_t>(v.size());
        if (!v.empty())
            ar.Write(v.data(), static_cast<qint64>(v.size() * sizeof(double)));
        return;
    }
    BYTE version = 0;
    std::int32_t count = 0;
    ar >> version >> count;
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("The order list has a negative count %1").arg(count));
    // Checked before the vector is sized, so a damaged count cannot ask for a huge allocation.
    ar.CheckCount(static_cast<quint64>(count), sizeof(double));
    std::vector<double> read(static_cast<std::size_t>(count));
    if (count)
        ar.Read(read.data(), static_cast<qint64>(read.size() * sizeof(double)));
    // The orders change only here, after the whole read, so a load that fails keeps the old ones.
    v.swap(read);
}

CArchive& operator<<(CArchive& ar, COrderList& list)
{
    list.Serialize(ar);
    return ar;
}

CArchive& operator>>(CArchive& ar, COrderList& list)
{
    list.Serialize(ar);
    return ar;
}

// ---------------------------------------------------------------- CSubsystemLPInfo

CSubsystemLPInfo::CSubsystemLPInfo(int n)
{
    if (n > 0)
        SetLPCount(n);
}

CSubsystemLPInfo& CSubsystemLPInfo::operator=(const CSubsystemLPInfo& other)
{
    m_strName = other.m_strName;
    m_flags = other.m_flags;
    return *this;
}

void CSubsystemLPInfo::SetLPCount(int n)
{
    // Points that were left out before take part again after a resize.
    m_flags.SetSize(n);
    SetAllLPFlags();
}

void CSubsystemLPInfo::SetAllLPFlags()
{
    for (int& f : m_flags)
        f = 1;
}

bool CSubsystemLPInfo::operator==(const CSubsystemLPInfo& other) const
{
    return m_strName == other.m_strName && m_flags.Vector() == other.m_flags.Vector();
}

void CSubsystemLPInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strName;
    else
        ar >> m_strName;
    m_flags.Serialize(ar);
}

int CSubsystemLPInfoList::FindByName(const QString& name) const
{
    // Qt compares a null string equal to an empty one, so without this test a null name would find
    // an entry that has an empty name.
    if (name.isNull())
        return -1;
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i).GetName() == name)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- CCalcOptions

namespace {
constexpr UINT kCurrentSchema = 8;
} // namespace

CCalcOptions::CCalcOptions() : m_nWindowType(GetDefaultWindowType()) {}

CCalcOptions::CCalcOptions(const CCalcOptions& other) : CObject(other)
{
    *this = other;
}

// The copy constructor relies on this too, so a new setting must be added here or copies lose it.
CCalcOptions& CCalcOptions::operator=(const CCalcOptions& other)
{
    m_fHighPassFrequency = other.m_fHighPassFrequency;
    m_nWindowType = other.m_nWindowType;
    m_fOTBandWidth = other.m_fOTBandWidth;
    m_fFrequencyStep = other.m_fFrequencyStep;
    m_fLineCount = other.m_fLineCount;
    m_orderList = other.m_orderList;
    m_lpInfoList = other.m_lpInfoList;
    return *this;
}

int CCalcOptions::GetDefaultWindowType()
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return 0;
    const int v = reg.GetDWord(kWindowTypeValue);
    // A stored -1 cannot be told from a missing value.
    return v == -1 ? 0 : v;
}

BOOL CCalcOptions::SaveDefaultWindowType() const
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return FALSE;
    return reg.SetDWord(kWindowTypeValue, m_nWindowType) ? TRUE : FALSE;
}

void CCalcOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_fHighPassFrequency << m_nWindowType;
        m_orderList.Serialize(ar);
        ar << m_fOTBandWidth << m_fLineCount << m_fFrequencyStep;
        m_lpInfoList.Serialize(ar);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = kCurrentSchema;

    ar >> m_fHighPassFrequency >> m_nWindowType;

    // Schema 0 holds no orders, and the list stays as it was. In schemas 1 and 2 a stored 4
    // becomes 1, 2, 3, 4; zero or less leaves the list empty.
    if (schema >= 3) {
        m_orderList.Serialize(ar);
    } else if (schema >= 1) {
        // Old archives keep only the number of orders: 1, 2, ..., n.
        std::int32_t n = 0;
        ar >> n;
        if (n > kMaxImplicitOrders)
            ar.Fail(CArchiveException::generic,
                    QStringLiteral("The calculation options ask for %1 orders").arg(n));
        m_orderList.RemoveAll();
        for (std::int32_t i = 1; i <= n; ++i)
            m_orderList.Add(static_cast<double>(i));
    }

    if (schema >= 2)
        ar >> m_fOTBandWidth;

    // Schema 4 has a line count that must be read to reach the next field, but 800 replaces it.
    // Before schema 4 the member keeps its value.
    if (schema >= 4) {
        ar >> m_fLineCount;
        if (schema == 4)
            m_fLineCount = 800.0f;
    }

    // The derived step needs the line count settled above: 5000 / 800 gives 6.25.
    if (schema >= 6)
        ar >> m_fFrequencyStep;
    else
        m_fFrequencyStep = 5000.0f / m_fLineCount;

    if (schema == 7) {
        // Eight bytes that only this schema carries; nothing reads them.
        char skipped[8];
        ar.Read(skipped, sizeof(skipped));
    }

    m_lpInfoList.Serialize(ar);
}
