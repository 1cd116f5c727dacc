/*
 * Keeps one plan as a flat vector of channel rows and edits it by row number, by unit text or by
 * whole subsystem. Build lays the rows out in slot, position, channel order, and Relink relies on
 * that order, because it finds a row's place in the unit list from its index alone. The two
 * channels of a unit are neighbouring rows, so the counting, placing and re-flowing code looks one
 * row back or ahead. The slot and unit counts are not stored with a plan; after loading, a Relink
 * has to supply them before the free-channel test in AddSubsystem reflects the list.
 */
#include "core/planning/TLXSensorMap.h"

#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "platform/Archive.h"

#include <utility>

// Schema 2 carries the system number; the versionable flag lets schema-1 plans reach Serialize
// too, which tells the two apart.
IMPLEMENT_SERIAL(CTLXSensorMap, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
// Counts of a plan without a unit list: 32 x 4 = 128 units, so GetRowCount gives 256 and covers
// every row that Build makes.
constexpr int kAllSlots = CTLXOmraList::kSlots;
constexpr int kAllUnits = CTLXOmraList::kSlots * CTLXOmraList::kPositions;
} // namespace

CTLXSensorMap& CTLXSensorMap::operator=(const CTLXSensorMap& other)
{
    if (&other == this)
        return *this;
    m_strReserved = other.m_strReserved;
    m_strName = other.m_strName;
    m_strComment = other.m_strComment;
    m_nSystemNo = other.m_nSystemNo;
    // The loop below ends at the other's last row, so rows past it keep their old contents.
    if (m_rows.size() < other.m_rows.size())
        m_rows.resize(other.m_rows.size());
    for (std::size_t i = 0; i < other.m_rows.size(); ++i) {
        const tagSENSORMAP& from = other.m_rows[i];
        tagSENSORMAP& to = m_rows[i];
        // Copied field by field, since assigning the whole struct would also overwrite this
        // object's nHighlight.
        to.nSlot = from.nSlot;
        to.strUnit = from.strUnit;
        to.nChannel = from.nChannel;
        to.strSensor = from.strSensor;
        to.strSubsystem = from.strSubsystem;
    }
    return *this;
}

void CTLXSensorMap::Build(const CTLXOmraList* list)
{
    m_rows.clear();
    m_rows.reserve(CTLXOmraList::kRows);
    for (int slot = 0; slot < CTLXOmraList::kSlots; ++slot) {
        for (int position = 0; position < CTLXOmraList::kPositions; ++position) {
            // A missing list still gives all 256 rows, so a row number means the same place with
            // or without one.
            const QString unit = list ? list->GetText(slot, position) : QString();
            for (int channel = 0; channel < CTLXOmraList::kChannels; ++channel)
                m_rows.push_back(tagSENSORMAP{slot, unit, channel, {}, {}, 0});
        }
    }
    m_nUsedSlotCount = list ? list->CountUsedSlots() : kAllSlots;
    m_nUnitCount = list ? list->CountUnits() : kAllUnits;
    m_nSystemNo = list ? list->GetSystemNo() : 0;
}

void CTLXSensorMap::Relink(const CTLXOmraList* list)
{
    // Unlike Build, this leaves the system number and unit texts alone, so the plan can be matched
    // to its list by number later.
    if (!list) {
        m_nUsedSlotCount = kAllSlots;
        m_nUnitCount = kAllUnits;
        return;
    }
    // The place follows from the index: row 13 is slot 1, position 2, channel 1. Unit texts set
    // through SetRowUnit are overwritten here.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        tagSENSORMAP& row = m_rows[r];
        int slot = 0, channel = 0;
        list->FillRow(static_cast<int>(r), row.strUnit, slot, channel);
        row.nSlot = slot;
        row.nChannel = channel;
    }
    m_nUsedSlotCount = list->CountUsedSlots();
    m_nUnitCount = list->CountUnits();
    m_nSystemNo = list->GetSystemNo();
}

void CTLXSensorMap::SetRowSensor(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strSensor = text;
}

void CTLXSensorMap::SetRowSubsystem(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strSubsystem = text;
}

void CTLXSensorMap::SetRowHighlight(int index, int highlight)
{
    if (Valid(index))
        m_rows[static_cast<std::size_t>(index)].nHighlight = highlight;
}

int CTLXSensorMap::GetUsedRowCount() const
{
    // Three points of one subsystem on rows 0 to 2 count as 4, because row 3 cannot go to another
    // subsystem.
    int n = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const tagSENSORMAP& row = m_rows[r];
        // A unit is taken as a whole once its first channel is used.
        if (Used(row) || (row.nChannel == 1 && r > 0 && Used(m_rows[r - 1])))
            ++n;
    }
    return n;
}

BOOL CTLXSensorMap::HasSubsystem(const QString& name) const
{
    for (const tagSENSORMAP& r : m_rows)
        if (r.strSubsystem == name)
            return TRUE;
    return FALSE;
}

BOOL CTLXSensorMap::AddSubsystem(const CSensorAssignment& assignment, int index)
{
    const QString name = assignment.GetSubsystemName(index);
    if (HasSubsystem(name))
        return TRUE;
    const int n = std::max(0, assignment.GetLocalPointCount(index));
    // With 4 registered units there are 8 channels; when 6 are used, three points are refused
    // before any row is written.
    if (GetRowCount() - GetUsedRowCount() < n)
        return FALSE;
    // The cursor is not reset between points, so they land in rising row order; a row just filled
    // is no longer empty and is stepped over.
    std::size_t c = 0;
    for (int k = 0; k < n; ++k) {
        for (; c < m_rows.size(); ++c) {
            const tagSENSORMAP& r = m_rows[c];
            // A row with only one of the two texts counts as taken here, although Used asks for
            // both.
            if (!r.strSensor.isEmpty() || !r.strSubsystem.isEmpty())
                continue;
            // A unit's second channel only continues the same subsystem.
            if (r.nChannel == 0 || (c > 0 && m_rows[c - 1].strSubsystem == name))
                break;
        }
        if (c >= m_rows.size())
            break;
        tagSENSORMAP& r = m_rows[c];
        r.strSubsystem = name;
        r.strSensor = assignment.GetLocalPoint(index, k);
        r.nHighlight = 1;
    }
    return TRUE;
}

void CTLXSensorMap::RemoveSubsystem(const QString& name)
{
    for (tagSENSORMAP& r : m_rows) {
        if (r.strSubsystem == name) {
            // Both texts must go, since AddSubsystem takes a row as free only when both are empty.
            r.strSensor.clear();
            r.strSubsystem.clear();
        }
    }
}

void CTLXSensorMap::SwapRows(int a, int b)
{
    if (a == b || !Valid(a) || !Valid(b))
        return;
    tagSENSORMAP& x = m_rows[static_cast<std::size_t>(a)];
    tagSENSORMAP& y = m_rows[static_cast<std::size_t>(b)];
    // Only what is wired moves; slot, unit and channel describe the place and stay with the row.
    std::swap(x.strSensor, y.strSensor);
    std::swap(x.strSubsystem, y.strSubsystem);
    std::swap(x.nHighlight, y.nHighlight);
}

int CTLXSensorMap::GetSubsystemTable(CZuSubsystemTable& table) const
{
    table.Clear();
    for (const tagSENSORMAP& r : m_rows)
        if (!r.strSubsystem.isEmpty() && table.GetIndex(r.strSubsystem) < 0)
            table.Add(r.strSubsystem);
    return table.GetCount();
}

BOOL CTLXSensorMap::GetRow(int index, tagSENSORMAP& row) const
{
    if (!Valid(index))
        return FALSE;
    row = m_rows[static_cast<std::size_t>(index)];
    return TRUE;
}

int CTLXSensorMap::FindRow(const QString& unit, int channel) const
{
    // Unit texts need not be unique. In a plan built without a list they are all empty, so the
    // empty text with channel 1 finds row 1.
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].strUnit == unit && m_rows[r].nChannel == channel)
            return static_cast<int>(r);
    return -1;
}

BOOL CTLXSensorMap::GetRowByUnit(const QString& unit, int channel, tagSENSORMAP& row) const
{
    // A miss arrives as -1, which GetRow refuses without touching the output row; the setters by
    // unit rely on the same range check.
    return GetRow(FindRow(unit, channel), row);
}

void CTLXSensorMap::SetRowUnit(int index, const QString& unit, int channel)
{
    if (!Valid(index))
        return;
    m_rows[static_cast<std::size_t>(index)].strUnit = unit;
    m_rows[static_cast<std::size_t>(index)].nChannel = channel;
}

void CTLXSensorMap::SetRowSensorByUnit(const QString& unit, int channel, const QString& text)
{
    SetRowSensor(FindRow(unit, channel), text);
}

void CTLXSensorMap::SetRowSubsystemByUnit(const QString& unit, int channel, const QString& text)
{
    SetRowSubsystem(FindRow(unit, channel), text);
}

void CTLXSensorMap::RefreshSensorNames(const CSensorAssignment& assignment)
{
    // The names are collected first because re-flowing rewrites subsystem texts in the rows they
    // come from.
    CZuSubsystemTable table;
    GetSubsystemTable(table);
    for (const QString& name : table.Names())
        RefreshSubsystemSensors(assignment, assignment.FindSubsystem(name));
}

void CTLXSensorMap::RefreshSubsystemSensors(const CSensorAssignment& assignment, int index)
{
    const QString name = assignment.GetSubsystemName(index);
    const int count = std::max(0, assignment.GetLocalPointCount(index));
    // Unassigned rows have an empty subsystem text, so an empty name would match them and fill
    // them with sensors.
    if (name.isEmpty())
        return;
    // The next point to place. With 3 points on two units, the first unit takes points 0 and 1,
    // the second takes point 2 and its other channel is cleared. Further units of the subsystem
    // are then left as they are.
    int k = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        tagSENSORMAP& row = m_rows[r];
        if (row.nChannel != 0 || row.strSubsystem != name || k >= count)
            continue;
        row.strSensor = assignment.GetLocalPoint(index, k++);
        if (r + 1 >= m_rows.size())
            break;
        // Advancing r keeps the partner from being visited again. It is overwritten whatever it
        // held, so the unit carries one subsystem only.
        tagSENSORMAP& partner = m_rows[++r];
        if (k < count) {
            partner.strSensor = assignment.GetLocalPoint(index, k);
            partner.strSubsystem = name;
        } else {
            partner.strSensor.clear();
            partner.strSubsystem.clear();
        }
        ++k;
    }
}

CoreStatus CTLXSensorMap::AssignSensorList(const QString& subsystem, const QStringList& sensors)
{
    // A plan without the subsystem reports success, so it does not stop AssignSensorListToAll.
    if (!HasSubsystem(subsystem))
        return {};
    if (!ReflowSubsystemSensors(m_rows, subsystem, sensors))
        return CoreStatus::Failed(kNoRoomMessage, {m_strName, subsystem});
    return {};
}

void CTLXSensorMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strReserved << m_strName << m_strComment;
        ar << static_cast<DWORD>(m_nSystemNo);
        ar << static_cast<DWORD>(m_rows.size());
        for (const tagSENSORMAP& r : m_rows) {
            ar << static_cast<DWORD>(r.nSlot) << r.strUnit << static_cast<DWORD>(r.nChannel);
            ar << r.strSensor << r.strSubsystem;
        }
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    QString reserved, name, comment;
    ar >> reserved >> name >> comment;
    DWORD systemNo = 0;
    // 0xFFFFFFFF would pass the >= 2 test as an unsigned number, so it is excluded separately and
    // the system number stays 0.
    if (schema != 0xFFFFFFFFu && schema >= 2)
        ar >> systemNo;
    DWORD n = 0;
    ar >> n;
    // A row takes at least two 32-bit numbers and three string counts.
    ar.CheckCount(n, 11);
    // The smallest row is 2 x 4 + 3 x 1 = 11 bytes. The count is checked before this allocation
    // because it comes straight from the archive.
    std::vector<tagSENSORMAP> rows(n);
    for (tagSENSORMAP& r : rows) {
        DWORD slot = 0, channel = 0;
        ar >> slot >> r.strUnit >> channel >> r.strSensor >> r.strSubsystem;
        r.nSlot = static_cast<std::int32_t>(slot);
        r.nChannel = static_cast<std::int32_t>(channel);
    }
    // The members change only after every row is read, so an exception on the way leaves the plan
    // as it was.
    m_strReserved = reserved;
    m_strName = name;
    m_strComment = comment;
    m_nSystemNo = static_cast<std::int32_t>(systemNo);
    m_rows.swap(rows);
}
