/*
 * Holds plans as tables of rows, each pairing a sensor with a subsystem, and the list that owns
 * the plans together with a column layout. AddSubsystem fills free rows from a sensor assignment,
 * and later changes to a subsystem's sensors come in through the list, which passes them to each
 * plan in turn. InitRows and SwapRows keep a row's number equal to its index. The layout is loaded
 * from the options on construction and may then be replaced by the one in an archive. On
 * archiving, the list writes its columns and then its plans, each of which writes its own rows.
 */
#include "core/planning/ExpPlan.h"

#include "platform/NumberText.h"
#include "core/elements/ZuStringList.h"
#include "core/planning/SensorAssignment.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

// The schema numbers here are separate from the version byte that each Serialize reads first and
// uses to tell its formats apart.
IMPLEMENT_SERIAL(CHALVExpPlan, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHALVExpPlanList, CObject, VERSIONABLE_SCHEMA | 2)

using namespace PlanningIds;

namespace {
const QString kICP = QStringLiteral("ICP");
} // namespace

// ---------------------------------------------------------------- plan

QString UniquePlanName(const QString* base, const std::function<bool(const QString&)>& taken)
{
    // A free base name is used unchanged. Without a base the result always carries a number,
    // starting with "Plan 1".
    if (base && !taken(*base))
        return *base;
    const QString stem = base ? *base : QStringLiteral("Plan");
    // The number is added to the whole stem, even if that ends in one: a taken "Plan 2" gives
    // "Plan 2 1". The loop ends only when taken answers false.
    for (int k = 1;; ++k) {
        const QString candidate = Sprintf(QStringLiteral("%s %d"), {stem, k});
        if (!taken(candidate))
            return candidate;
    }
}

void CHALVExpPlan::InitRows(int n)
{
    // Drops all former rows; a negative count gives an empty table.
    m_rows.assign(static_cast<std::size_t>(std::max(0, n)), tagHALV_SENSORMAP{});
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].nRow = static_cast<std::int32_t>(i);
}

// This setter and the ones after it ignore a row outside the table without telling the caller.
void CHALVExpPlan::SetRowSensor(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strSensor = text;
}

void CHALVExpPlan::SetRowSubsystem(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strSubsystem = text;
}

void CHALVExpPlan::SetRowThirdText(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strThird = text;
}

void CHALVExpPlan::SetRowInputMode(int row, const QString& text)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].strInputMode = text;
}

void CHALVExpPlan::SetRowValue(int row, int value)
{
    if (Valid(row))
        m_rows[static_cast<std::size_t>(row)].nValue = value;
}

// Empties the whole row except its number, which is its place in the table. RemoveSubsystem clears
// less: sensor and subsystem only.
void CHALVExpPlan::ClearRow(int row)
{
    if (!Valid(row))
        return;
    tagHALV_SENSORMAP& r = m_rows[static_cast<std::size_t>(row)];
    r.strSensor.clear();
    r.strSubsystem.clear();
    r.strThird.clear();
    r.strInputMode.clear();
    r.nValue = -1;
}

// Free is not the opposite of used: a row with just a sensor or just a subsystem is neither. Of
// four rows, one complete, one with only a sensor and two empty, one is used and two are free.
// Other fields do not count.
BOOL CHALVExpPlan::IsRowFree(int row) const
{
    if (!Valid(row))
        return FALSE;
    const tagHALV_SENSORMAP& r = m_rows[static_cast<std::size_t>(row)];
    return r.strSensor.isEmpty() && r.strSubsystem.isEmpty();
}

BOOL CHALVExpPlan::IsRowUsed(int row) const
{
    if (!Valid(row))
        return FALSE;
    const tagHALV_SENSORMAP& r = m_rows[static_cast<std::size_t>(row)];
    return !r.strSensor.isEmpty() && !r.strSubsystem.isEmpty();
}

int CHALVExpPlan::GetUsedRowCount() const
{
    int n = 0;
    for (int i = 0; i < GetRowCount(); ++i)
        n += IsRowUsed(i) ? 1 : 0;
    return n;
}

int CHALVExpPlan::GetFreeRowCount() const
{
    int n = 0;
    for (int i = 0; i < GetRowCount(); ++i)
        n += IsRowFree(i) ? 1 : 0;
    return n;
}

BOOL CHALVExpPlan::HasSubsystem(const QString& name) const
{
    for (const tagHALV_SENSORMAP& r : m_rows)
        if (r.strSubsystem == name)
            return TRUE;
    return FALSE;
}

// Works all or nothing, since room is checked before the first write. A subsystem already in the
// plan gives TRUE with its rows untouched, even if the assignment now has other points;
// ReassignSubsystem is the way to change those.
BOOL CHALVExpPlan::AddSubsystem(const CSensorAssignment& assignment, int index)
{
    const QString name = assignment.GetSubsystemName(index);
    if (HasSubsystem(name))
        return TRUE;
    const int n = std::max(0, assignment.GetLocalPointCount(index));
    // Rows that hold only a sensor or only a subsystem are not room: count
    // the free rows, so that every sensor finds one.
    if (GetFreeRowCount() < n)
        return FALSE;
    // The search goes on behind the last row filled, so points keep their order across gaps: with
    // rows 1, 4 and 5 free, points 0, 1 and 2 land there.
    int row = 0;
    for (int i = 0; i < n; ++i) {
        while (row < GetRowCount() && !IsRowFree(row))
            ++row;
        if (row >= GetRowCount())
            break;
        tagHALV_SENSORMAP& r = m_rows[static_cast<std::size_t>(row)];
        r.strSubsystem = name;
        r.strSensor = assignment.GetLocalPoint(index, i);
        // Set for every new row, because a row freed by RemoveSubsystem still has its former input
        // mode.
        r.strInputMode = kICP;
        ++row;
    }
    return TRUE;
}

void CHALVExpPlan::RemoveSubsystem(const QString& name)
{
    for (tagHALV_SENSORMAP& r : m_rows)
        if (r.strSubsystem == name) {
            r.strSensor.clear();
            r.strSubsystem.clear();
        }
}

void CHALVExpPlan::SwapRows(int a, int b)
{
    if (a == b || !Valid(a) || !Valid(b))
        return;
    // The swap carries the numbers along, so both are set back to the row's index afterwards.
    std::swap(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)]);
    m_rows[static_cast<std::size_t>(a)].nRow = a;
    m_rows[static_cast<std::size_t>(b)].nRow = b;
}

int CHALVExpPlan::GetSubsystemTable(CZuSubsystemTable& table) const
{
    table.Clear();
    // Names enter the table once, in the order of their first row.
    for (const tagHALV_SENSORMAP& r : m_rows)
        if (!r.strSubsystem.isEmpty() && table.GetIndex(r.strSubsystem) < 0)
            table.Add(r.strSubsystem);
    return table.GetCount();
}

BOOL CHALVExpPlan::GetRow(int row, tagHALV_SENSORMAP& out) const
{
    if (!Valid(row))
        return 0;
    out = m_rows[static_cast<std::size_t>(row)];
    return 1;
}

// The name is not copied, since the plan list finds its plans by name and hands out unique ones.
void CHALVExpPlan::CopyFrom(const CHALVExpPlan& other)
{
    if (&other == this)
        return;
    m_rows = other.m_rows;
    m_strFirst = other.m_strFirst;
    m_strComment = other.m_strComment;
}

// A plan without the subsystem counts as success, so the pass over all plans goes on. Only a lack
// of room gives 0, after a message naming the plan and the subsystem.
int CHALVExpPlan::ReassignSubsystem(const QString& name, const QStringList& sensors)
{
    if (!HasSubsystem(name))
        return 1;
    if (!ReflowSubsystemSensors(m_rows, name, sensors)) {
        AfxMessageBox(FormatResString(ReassignNoRoom, {m_strName, name}), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

void CHALVExpPlan::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order of the fields is the file format; the reading half below must match it step by
        // step.
        ar << kVersion;
        ar << m_strFirst << m_strName << m_strComment;
        ar << static_cast<std::int32_t>(m_rows.size());
        for (const tagHALV_SENSORMAP& r : m_rows) {
            ar << r.nRow << r.strSensor << r.strSubsystem << r.strThird << r.strInputMode;
            ar << r.nValue;
        }
        return;
    }
    BYTE version = 0;
    ar >> version;
    QString first, name, comment;
    ar >> first >> name >> comment;
    std::int32_t n = 0;
    ar >> n;
    // Must come before the casts below, which would turn -1 into a huge count.
    if (n < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFilePath());
    // A row takes at least four bytes for its number and five string counts.
    ar.CheckCount(static_cast<quint64>(n), 9);
    // Everything is read into locals and taken over at the end, so an exception while reading
    // leaves the plan as it was.
    std::vector<tagHALV_SENSORMAP> rows(static_cast<std::size_t>(n));
    for (tagHALV_SENSORMAP& r : rows) {
        ar >> r.nRow >> r.strSensor >> r.strSubsystem >> r.strThird >> r.strInputMode;
        // Formats before version 2 hold no value, so their rows get 0, not the -1 of a cleared
        // row.
        r.nValue = 0;
        if (version >= 2)
            ar >> r.nValue;
    }
    m_strFirst = first;
    m_strName = name;
    m_strComment = comment;
    m_rows.swap(rows);
}

// ---------------------------------------------------------------- plan list

const char* const CHALVExpPlanList::kDefaultLayout =
    "Global#,1,User Channel ID,2,Channel Group ID,3,Point,4,Direction,5,Input Mode,6,Measured Quantity,7,"
    "Electrical Unit,8,Actual Sensitivity,9,unit,10,Subsystem Name,11,Local#,12";

CHALVExpPlanList::CHALVExpPlanList()
{
    LoadLayout();
}

CHALVExpPlanList::~CHALVExpPlanList() = default;

// The list keeps ownership. The pointer outlasts added and swapped plans, because only the owning
// pointers move, but not the removal of its plan.
CHALVExpPlan* CHALVExpPlanList::GetPlan(int i) const
{
    return i >= 0 && i < GetCount() ? m_plans[static_cast<std::size_t>(i)].get() : nullptr;
}

int CHALVExpPlanList::IndexOf(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_plans[static_cast<std::size_t>(i)]->GetName() == name)
            return i;
    return -1;
}

QString CHALVExpPlanList::UniqueName(const QString* base) const
{
    return UniquePlanName(base, [this](const QString& name) { return IndexOf(name) >= 0; });
}

CHALVExpPlan* CHALVExpPlanList::AddPlan(int rowCount, const QString* name)
{
    auto plan = std::make_unique<CHALVExpPlan>(rowCount);
    // Named before it joins the list, so it cannot clash with itself.
    plan->SetName(UniqueName(name));
    m_plans.push_back(std::move(plan));
    return m_plans.back().get();
}

int CHALVExpPlanList::RemovePlanAt(int i)
{
    if (i < 0 || i >= GetCount())
        return 0;
    // Destroys the plan and moves those behind it down one index.
    m_plans.erase(m_plans.begin() + i);
    return 1;
}

int CHALVExpPlanList::SwapPlans(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetCount() || j >= GetCount())
        return 0;
    std::swap(m_plans[static_cast<std::size_t>(i)], m_plans[static_cast<std::size_t>(j)]);
    return 1;
}

// Stops at the first plan without room; plans before it keep their new sensors, so 0 does not mean
// that nothing changed.
int CHALVExpPlanList::ReassignSubsystemInAllPlans(const QString& subsystem, const QStringList& sensors)
{
    for (auto& plan : m_plans)
        if (!plan->ReassignSubsystem(subsystem, sensors))
            return 0;
    return 1;
}

void CHALVExpPlanList::LoadLayout()
{
    QString text;
    CHSEARegOptions options;
    if (options.Open())
        text = options.GetString(kLayoutValue).value_or(QString());
    // Covers options that do not open, a missing value and an empty one alike.
    if (text.isEmpty())
        text = QString::fromLatin1(kDefaultLayout);
    ParseLayout(text);
}

void CHALVExpPlanList::ParseLayout(const QString& text)
{
    m_columns.clear();
    const QStringList parts = text.split(QLatin1Char(','));
    // Titles and ids alternate. A last title without an id is dropped, so "Point,4,unit" gives one
    // column, and an empty title or id ends the reading instead of being skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& title = parts[i];
        const QString& id = parts[i + 1];
        if (title.isEmpty() || id.isEmpty())
            break;
        // An id that cannot be read as a number becomes 0, and the column stays.
        m_columns.push_back({number_text::ReadInt(id, number_text::kWholeField).value_or(0), title});
    }
}

QString CHALVExpPlanList::LayoutText() const
{
    QStringList pairs;
    for (const tagCHTABLECOL& c : m_columns)
        pairs << c.strTitle + QLatin1Char(',') + QString::number(c.nID);
    return pairs.join(QLatin1Char(','));
}

void CHALVExpPlanList::SaveLayout() const
{
    CHSEARegOptions options;
    if (options.Open())
        options.SetString(kLayoutValue, LayoutText().toUtf8().constData());
}

// A comma would split the title in LayoutText's format: "A,B" with id 3 is written as "A,B,3" and
// read back as title A with id text B. An empty title would cut off the columns behind it.
bool CHALVExpPlanList::IsValidTitle(const QString& title)
{
    return !title.isEmpty() && !title.contains(QLatin1Char(','));
}

void CHALVExpPlanList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << static_cast<std::int32_t>(m_columns.size());
        for (const tagCHTABLECOL& c : m_columns)
            ar << c.nID << c.strTitle;
        ar << static_cast<std::int32_t>(m_plans.size());
        for (const auto& plan : m_plans)
            ar << static_cast<const CObject*>(plan.get());
        return;
    }
    BYTE version = 0;
    ar >> version;
    // Older archives hold no columns, so the list keeps the layout it already has.
    if (version >= 2) {
        std::int32_t n = 0;
        ar >> n;
        if (n < 0)
            throw CArchiveException(CArchiveException::badIndex, ar.GetFilePath());
        ar.CheckCount(static_cast<quint64>(n), 5);
        std::vector<tagCHTABLECOL> columns(static_cast<std::size_t>(n));
        for (tagCHTABLECOL& c : columns)
            ar >> c.nID >> c.strTitle;
        m_columns.swap(columns);
    }
    std::int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFilePath());
    ar.CheckCount(static_cast<quint64>(count), 2);
    // The former plans are destroyed here, which ends the pointers GetPlan gave out for them.
    m_plans.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CHALVExpPlan> plan = ar.ReadOwned<CHALVExpPlan>();
        // A null entry is skipped, so the list can end up shorter than the stored count.
        if (plan)
            m_plans.push_back(std::move(plan));
    }
}
