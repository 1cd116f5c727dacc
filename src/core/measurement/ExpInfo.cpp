/*
 * Keeps, copies and archives one experiment record: per-slot names, values, group indices and
 * sensor groups held in parallel arrays, plus a date, texts and a channel manager. The accessors
 * check the slot and then touch just one array, so the four arrays must keep the same length.
 * Sensor groups and the manager belong to the record, and copying duplicates their contents
 * instead of sharing them. Loading fills local variables first and replaces the members at the
 * end. The list at the bottom stores its own copies of records.
 */
#include "core/measurement/ExpInfo.h"

#include "core/channels/TlxConfig.h"
#include "core/channels/Sensor.h"
#include "platform/Archive.h"

IMPLEMENT_SERIAL(CExpInfo, CObject, 0)

CExpInfo::CExpInfo()
    : m_names(QStringList(kSlotCount, QString())),
      m_values(kSlotCount, 0.0),
      m_groups(kSlotCount, -1),
      m_pChMgr(std::make_unique<CTlxOmraChMgr>())
{
    // A separate group per slot, so that no slot starts with a null pointer.
    for (int i = 0; i < kSlotCount; ++i)
        m_sensorGroups.push_back(std::make_unique<CSensorGroup>());
}

CExpInfo::~CExpInfo() = default;

// Runs the default constructor first, so the manager exists before Copy fills it.
CExpInfo::CExpInfo(const CExpInfo& other) : CExpInfo()
{
    Copy(other);
}

CExpInfo& CExpInfo::operator=(const CExpInfo& other)
{
    return Copy(other);
}

CExpInfo& CExpInfo::Copy(const CExpInfo& other)
{
    // Without this test a self-copy would clear the sensor groups before cloning them.
    if (&other == this)
        return *this;
    // A record of another slot count takes the other's shape, so that no
    // slot of either record is read or written beyond its arrays.
    const int n = other.GetSlotCount();
    m_names = other.m_names;
    m_values = other.m_values;
    m_groups = other.m_groups;
    m_sensorGroups.clear();
    for (int i = 0; i < n; ++i) {
        const CSensorGroup* g = other.m_sensorGroups[static_cast<std::size_t>(i)].get();
        m_sensorGroups.push_back(g ? g->Clone() : std::make_unique<CSensorGroup>());
    }
    m_date = other.m_date;
    m_info = other.m_info;
    m_comment = other.m_comment;
    m_reserved = other.m_reserved;
    // Copies the contents into the manager already held, so a pointer to it stays valid.
    SetChMgr(other.m_pChMgr.get());
    return *this;
}

QString CExpInfo::GetSubsystemName(int slot) const
{
    return ValidSlot(slot) ? m_names[slot] : QString();
}

void CExpInfo::SetSubsystemName(int slot, const QString& name)
{
    if (ValidSlot(slot))
        m_names[slot] = name;
}

double CExpInfo::GetModelValue(int slot) const
{
    return ValidSlot(slot) ? m_values[static_cast<std::size_t>(slot)] : 0.0;
}

void CExpInfo::SetModelValue(int slot, double value)
{
    if (ValidSlot(slot))
        m_values[static_cast<std::size_t>(slot)] = value;
}

// The result -1 is ambiguous: a refused slot gives it, and so does a valid slot whose index was
// never set.
int CExpInfo::GetGroupIndex(int slot) const
{
    return ValidSlot(slot) ? m_groups[static_cast<std::size_t>(slot)] : -1;
}

void CExpInfo::SetGroupIndex(int slot, int index)
{
    if (ValidSlot(slot))
        m_groups[static_cast<std::size_t>(slot)] = index;
}

// The record keeps ownership. The pointer dangles once SetSensorGroup replaces that slot, or Copy
// or a load replaces them all.
CSensorGroup* CExpInfo::GetSensorGroup(int slot) const
{
    return ValidSlot(slot) ? m_sensorGroups[static_cast<std::size_t>(slot)].get() : nullptr;
}

void CExpInfo::SetSensorGroup(int slot, const CSensorGroup* group)
{
    if (!ValidSlot(slot))
        return;
    // The clone is made before the old group is released, so a slot's own group may be passed in.
    // Null stores an empty group.
    m_sensorGroups[static_cast<std::size_t>(slot)] = group ? group->Clone() : std::make_unique<CSensorGroup>();
}

QString CExpInfo::GetReserved(int i) const
{
    return i >= 0 && i < kReservedCount ? m_reserved[static_cast<std::size_t>(i)] : QString();
}

void CExpInfo::SetReserved(int i, const QString& text)
{
    if (i >= 0 && i < kReservedCount)
        m_reserved[static_cast<std::size_t>(i)] = text;
}

// Null empties the manager but keeps the object.
void CExpInfo::SetChMgr(const CTlxOmraChMgr* manager)
{
    if (!m_pChMgr)
        m_pChMgr = std::make_unique<CTlxOmraChMgr>();
    if (manager == m_pChMgr.get())
        return;
    if (manager)
        m_pChMgr->CopyFrom(*manager);
    else
        m_pChMgr->Clear();
}

void CExpInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << static_cast<DWORD>(m_names.size());
        for (const QString& name : m_names)
            ar << name;
        ar << static_cast<DWORD>(m_values.size());
        for (double v : m_values)
            ar << v;
        ar << static_cast<DWORD>(m_groups.size());
        for (std::int32_t g : m_groups)
            ar << g;
        ar << static_cast<DWORD>(m_sensorGroups.size());
        for (const auto& g : m_sensorGroups)
            ar.WriteObject(g.get());
        // The info and reserved texts are written without a count, so changing either array's size
        // changes the archive format.
        ar << m_date;
        for (const QString& t : m_info)
            ar << t;
        ar << m_comment;
        for (const QString& t : m_reserved)
            ar << t;
        ar.WriteObject(m_pChMgr.get());
        return;
    }

    BYTE version = 0;
    ar >> version;
    if (version < 2)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("An experiment record is too old"));

    // Every count is checked against the bytes left before anything is
    // allocated; the four per-slot arrays must agree and hold two slots at least.
    DWORD n = 0;
    ar >> n;
    // The second argument is the least number of bytes one element takes. For the doubles below,
    // 80 remaining bytes allow at most 10 values.
    ar.CheckCount(n, 1);
    QStringList names;
    for (DWORD i = 0; i < n; ++i)
        names.append(ar.ReadString());
    DWORD nValues = 0;
    ar >> nValues;
    ar.CheckCount(nValues, sizeof(double));
    std::vector<double> values(nValues);
    for (double& v : values)
        ar >> v;
    DWORD nGroups = 0;
    ar >> nGroups;
    ar.CheckCount(nGroups, sizeof(std::int32_t));
    std::vector<std::int32_t> groups(nGroups);
    for (std::int32_t& g : groups)
        ar >> g;
    DWORD nSensorGroups = 0;
    ar >> nSensorGroups;
    ar.CheckCount(nSensorGroups, 2);
    // Counts above kSlotCount are accepted as long as all four agree.
    if (n < static_cast<DWORD>(kSlotCount) || nValues != n || nGroups != n || nSensorGroups != n)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("An experiment record has inconsistent slots"));
    std::vector<std::unique_ptr<CSensorGroup>> sensorGroups;
    for (DWORD i = 0; i < nSensorGroups; ++i) {
        std::unique_ptr<CSensorGroup> g = ar.ReadOwned<CSensorGroup>();
        if (!g)
            ar.Fail(CArchiveException::badIndex, QStringLiteral("An experiment record lacks a sensor group"));
        sensorGroups.push_back(std::move(g));
    }
    CTime date;
    ar >> date;
    std::array<QString, 3> info;
    for (QString& t : info)
        ar >> t;
    QString comment;
    ar >> comment;
    std::array<QString, kReservedCount> reserved;
    for (QString& t : reserved)
        ar >> t;
    std::unique_ptr<CTlxOmraChMgr> manager;
    // Version 2 records end before the manager, so the local pointer stays null for them.
    if (version >= 3) {
        manager = ar.ReadOwned<CTlxOmraChMgr>();
        if (!manager)
            ar.Fail(CArchiveException::badIndex, QStringLiteral("An experiment record lacks its channel manager"));
    }

    // The members change only from here on, so an exception during the reads above leaves the
    // record as it was.
    m_names = names;
    m_values = std::move(values);
    m_groups = std::move(groups);
    m_sensorGroups = std::move(sensorGroups);
    m_date = date;
    m_info = info;
    m_comment = comment;
    m_reserved = reserved;
    // A version 2 record leaves the present manager and its contents in place, while a newer one
    // replaces the object and invalidates earlier pointers to it.
    if (manager)
        m_pChMgr = std::move(manager);
    else if (!m_pChMgr)
        m_pChMgr = std::make_unique<CTlxOmraChMgr>();
}

// The reference given back is to the list's own record, so changes through it don't reach the
// argument.
CExpInfo& CExpInfoList::AddTail(const CExpInfo& info)
{
    m_records.emplace_back();
    m_records.back().Copy(info);
    return m_records.back();
}
