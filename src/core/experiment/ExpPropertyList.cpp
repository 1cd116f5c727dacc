/*
 * Builds the rows of a new acquisition experiment, checks them and turns them into experiment
 * records. ResetToTarget puts the target subsystem in row 0; channel database entries, a
 * group-making callback or earlier experiments can then fill the rows' sensor groups. Validate
 * checks the rows, and BuildExpInfoList pairs each later ticked row with row 0, so the order of
 * the rows matters. Model, sensor database and channel count are reached through the target's
 * project, and a missing link there gives null or 0.
 */
#include "core/experiment/ExpPropertyList.h"

#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/experiment/ExpPropertyRules.h"
#include "core/experiment/SensorTable.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/modeldb/ModelData.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <algorithm>

using namespace ExpPropertyListIds;

namespace {
// Indices of the two sides of a CExpInfo. BuildExpInfoList writes with them and
// CopyFromLastExperiment reads with them, so both must keep the same meaning.
constexpr int kMeasuredSide = 0;
constexpr int kTargetSide = 1;

void AddOnce(QStringList& lines, const QString& line)
{
    // The search is linear and keeps the order in which lines first appeared.
    if (!lines.contains(line))
        lines.append(line);
}

// The bundles of a group's numbers (negatives skipped); a number the
// database lacks gives null.
std::vector<CSensorBundle*> BundlesOf(const CSensorGroup& group, const CSensorProject* sensors)
{
    std::vector<CSensorBundle*> bundles;
    for (int i = 0; i < group.GetBundleCount(); ++i) {
        const int number = group.GetBundleNumber(i);
        // The null is kept in the list on purpose: ValidateItem looks for it to report
        // UnknownBundle. Without a sensor database every non-negative number gives null.
        if (number >= 0)
            bundles.push_back(sensors ? sensors->FindBundleByNumber(number) : nullptr);
    }
    return bundles;
}

bool HasSensor(const CSensorGroup& group, const QString& id)
{
    for (int m = 0; m < group.GetMemberCount(); ++m)
        if (group.GetMemberName(m) == id)
            return true;
    return false;
}
} // namespace

QString ChannelDbReport::Text(const QString& subsystem) const
{
    QString text = FormatResString(ChannelDbReportHeading, {subsystem});
    // The lines already end in a newline, so they are joined with an empty string.
    if (!missingChannels.isEmpty())
        text += QStringLiteral("##### OMRA CH NOT FOUND #####\n") + missingChannels.join(QString()) + QStringLiteral("\n");
    if (!missingBundles.isEmpty())
        text += QStringLiteral("##### BUNDLE NOT FOUND #####\n") + missingBundles.join(QString());
    return text;
}

CExpPropertyItem::~CExpPropertyItem()
{
    // Passing null deletes an owned group and leaves a borrowed one alone.
    SetGroup(nullptr, FALSE);
}

void CExpPropertyItem::SetGroup(CSensorGroup* group, BOOL owns)
{
    // Setting the same pointer again must not delete it; such a call only changes the ownership
    // flag.
    if (m_pGroup != group && m_bOwnsGroup)
        delete m_pGroup;
    m_pGroup = group;
    m_bOwnsGroup = owns;
}

int CExpPropertyItem::GetSensorCount() const
{
    return m_pGroup ? m_pGroup->GetMemberCount() : 0;
}

CExpPropertyData::CExpPropertyData() : m_creationTime(CTime::GetCurrentTime()) {}

CExpPropertyData::~CExpPropertyData() = default;

IProjectRoot* CExpPropertyData::GetRoot() const
{
    // The target, its project and the root may each be absent. The other lookups go through here,
    // so they need to test only the root.
    return m_pTarget && m_pTarget->m_pProject ? m_pTarget->m_pProject->GetRoot() : nullptr;
}

CSensorProject* CExpPropertyData::GetSensorDatabase() const
{
    IProjectRoot* root = GetRoot();
    return root ? root->GetSensorProject() : nullptr;
}

int CExpPropertyData::GetChannelCount() const
{
    IProjectRoot* root = GetRoot();
    return root ? root->GetChannelCount() : 0;
}

CExpPropertyItem* CExpPropertyData::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_items[static_cast<std::size_t>(i)].get() : nullptr;
}

int CExpPropertyData::IndexOf(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)]->m_strName == name)
            return i;
    return -1;
}

CExpPropertyItem* CExpPropertyData::AddSubsystem(const QString& name, int kind, const COmraChDB* database,
                                                 QStringList* reports)
{
    auto item = std::make_unique<CExpPropertyItem>();
    item->m_strName = name;
    item->m_nKind = kind;
    IProjectRoot* root = GetRoot();
    const CModelData* model = root ? root->GetModelData() : nullptr;
    const CModelSubsystem* subsystem = model ? model->GetSubsystem(name, FALSE, TRUE) : nullptr;
    // A dynamic_cast of null gives null, so without a model or a known subsystem both branches
    // fall through and the value stays 0.
    if (const auto* shell = dynamic_cast<const CModelShell*>(subsystem))
        item->m_dValue = shell->m_dMass;
    else if (const auto* cavity = dynamic_cast<const CModelCavity*>(subsystem))
        item->m_dValue = cavity->m_dVolume;
    if (database) {
        ChannelDbReport report;
        // The release hands the group to the row, and TRUE makes the row delete it later.
        item->SetGroup(BuildGroupFromChannelDB(name, *database, report).release(), TRUE);
        if (reports && !report.IsEmpty())
            reports->append(report.Text(name));
    } else {
        item->SetGroup(new CSensorGroup, TRUE);
    }
    item->m_bTicked = 1;
    m_items.push_back(std::move(item));
    // The row lives on the heap behind a unique_ptr, so this pointer survives growth of the vector
    // and is valid until the row is removed.
    return m_items.back().get();
}

void CExpPropertyData::ResetToTarget()
{
    m_items.clear();
    IProjectRoot* root = GetRoot();
    // Without a root the row is still added, with an empty name, so that row 0 exists afterwards.
    AddSubsystem(root ? root->GetTargetSubsystem() : QString(), 1, nullptr);
}

void CExpPropertyData::LoadFromChannelDB(const COmraChDB& database, QStringList& reports)
{
    // Only the group of row 0 is replaced; its name, kind, value and tick stay. Call ResetToTarget
    // first so that row 0 is the target subsystem.
    if (CExpPropertyItem* first = GetAt(0)) {
        ChannelDbReport report;
        first->SetGroup(BuildGroupFromChannelDB(first->m_strName, database, report).release(), TRUE);
        if (!report.IsEmpty())
            reports.append(report.Text(first->m_strName));
    }
    const COmraChDB::CItemList& entries = *database.GetItemList();
    for (int i = 0; i < entries.GetSize(); ++i) {
        const QString& name = entries.GetAt(i)->GetSubsystem();
        if (GetAt(0) && name == GetAt(0)->m_strName)
            continue;
        if (IndexOf(name) < 0)
            AddSubsystem(name, 0, &database, &reports);
    }
}

std::unique_ptr<CSensorGroup> CExpPropertyData::BuildGroupFromChannelDB(const QString& subsystem,
                                                                        const COmraChDB& database,
                                                                        ChannelDbReport& report) const
{
    auto group = std::make_unique<CSensorGroup>();
    int order = 0;
    std::vector<COmraChDB::CItem*> entries;
    database.GetItemList()->CollectBySubsystem(subsystem, entries);
    const CSensorProject* sensors = GetSensorDatabase();
    for (const COmraChDB::CItem* entry : entries) {
        const QString& serial = entry->GetOmraSerial();
        // Database channels count from 0, while the channel manager's lookup and the report lines
        // count from 1: entry channel 2 is looked up and reported as 3.
        const int unitChannel = static_cast<int>(entry->GetChannel()) + 1;
        const CTlxOmraChInfo* record = nullptr;
        // Without a channel manager the record stays null, and every entry is reported as a
        // missing channel.
        if (m_pChMgr)
            record = m_pChMgr->GetChannels().GetPtr(m_pChMgr->GetChannels().Find(serial, unitChannel));
        if (!record) {
            AddOnce(report.missingChannels, Sprintf(QStringLiteral("OMRA SN: %s-%d\n"), {serial, unitChannel}));
            continue;
        }
        // All entries of this subsystem on the same unit are gathered, because a bundle matches
        // only as a whole: one with 3 sensors needs exactly 3 entries here.
        std::vector<COmraChDB::CItem*> sameUnit;
        for (COmraChDB::CItem* e : entries)
            if (e->GetOmraSerial() == serial)
                sameUnit.push_back(e);
        CSensorBundle* bundle = sensors ? FindMatchingBundle(sameUnit, *sensors) : nullptr;
        if (!bundle) {
            AddOnce(report.missingBundles, Sprintf(QStringLiteral("OMRA CH: %s-%d\tSENSOR ID: %s\n"),
                                                   {serial, unitChannel, entry->GetSensorId()}));
            continue;
        }
        SENSORGROUPMEMBER member;
        member.strSensorID = entry->GetSensorId();
        member.nBundle = bundle->GetNumber();
        member.nPosition = bundle->IndexOfSensor(entry->GetSensorId());
        // The member takes the channel index from the manager's record, not the entry's channel
        // within its unit. ValidateAcross compares these indices between rows.
        member.nChannel = record->GetChannelIndex();
        // The order counts placed members only: if the second of three entries is skipped, the
        // other two get 0 and 1.
        member.nOrder = order++;
        group->AddMember(member);
        group->AddBundleNumber(bundle->GetNumber());
    }
    return group;
}

CSensorBundle* CExpPropertyData::FindMatchingBundle(const std::vector<COmraChDB::CItem*>& entries,
                                                    const CSensorProject& sensors)
{
    if (entries.empty())
        return nullptr;
    const QString& serial = entries.front()->GetOmraSerial();
    for (int b = 0; b < sensors.GetBundleCount(); ++b) {
        CSensorBundle* bundle = sensors.GetBundle(b);
        // The count must agree before channels are compared. With it equal, a channel used twice
        // cannot pass: 3 entries on channels 0, 1 and 1 leave channel 2 without an entry.
        if (!bundle || bundle->GetNamePrefix() != serial || bundle->GetSensorCount() != static_cast<int>(entries.size()))
            continue;
        bool matches = true;
        for (int i = 0; matches && i < bundle->GetSensorCount(); ++i) {
            const auto on = std::find_if(entries.begin(), entries.end(),
                                         [i](const COmraChDB::CItem* e) { return e->GetChannel() == i; });
            matches = on != entries.end() && (*on)->GetSensorId() == bundle->GetSensorID(i);
        }
        if (matches)
            return bundle;
    }
    return nullptr;
}

int CExpPropertyData::SetTicked(int index, BOOL ticked)
{
    CExpPropertyItem* item = GetAt(index);
    if (!item)
        return 0;
    // Row 0 is one side of every record, so a request to clear it leaves it ticked.
    item->m_bTicked = (ticked || index == 0) ? 1 : 0;
    return item->m_bTicked;
}

void CExpPropertyData::RemoveItems(std::vector<int> indices)
{
    // Duplicates go first and erasing runs from the back, so no erase shifts an index still to
    // come. {3, 1, 3} becomes {1, 3}; row 3 is erased, then row 1. A repeated 3 would otherwise
    // remove the row that moved into its place.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        // An index out of range gives null and is skipped.
        const CExpPropertyItem* item = GetAt(*it);
        if (item && item->m_nKind != 1)
            m_items.erase(m_items.begin() + *it);
    }
}

void CExpPropertyData::ReplaceGroups(const std::function<std::unique_ptr<CSensorGroup>(const QString&)>& makeGroup)
{
    for (auto& item : m_items) {
        std::unique_ptr<CSensorGroup> group = makeGroup(item->m_strName);
        // A null result becomes an empty group, so each row has a group afterwards.
        item->SetGroup(group ? group.release() : new CSensorGroup, TRUE);
    }
}

QStringList CExpPropertyData::TickedNames() const
{
    QStringList names;
    for (const auto& item : m_items)
        if (item->m_bTicked)
            names.append(item->m_strName);
    return names;
}

QStringList CExpPropertyData::Names() const
{
    QStringList names;
    for (const auto& item : m_items)
        names.append(item->m_strName);
    return names;
}

int CExpPropertyData::GetExpectedUnitCode(const QString& subsystem) const
{
    return ExpectedSensorUnitCode(GetRoot(), subsystem);
}

CoreStatus CExpPropertyData::Validate() const
{
    // Row 0 counts here, so at least one other row must be ticked to form a pair.
    if (TickedNames().size() < 2)
        return CoreStatus::Failed(TooFewSubsystems);
    for (const auto& item : m_items) {
        if (!item->m_bTicked)
            continue;
        if (CoreStatus s = ValidateItem(*item); !s.ok())
            return s;
    }
    if (CoreStatus s = ValidateAcross(); !s.ok())
        return s;
    // Only k has to be ticked; l runs over all other rows, so a sensor also placed in an unticked
    // row is reported as shared.
    for (const auto& k : m_items) {
        if (!k->m_bTicked || !k->GetGroup())
            continue;
        for (int m = 0; m < k->GetGroup()->GetMemberCount(); ++m) {
            const QString id = k->GetGroup()->GetMemberName(m);
            for (const auto& l : m_items)
                if (l != k && l->GetGroup() && HasSensor(*l->GetGroup(), id))
                    return CoreStatus::Failed(SensorShared, {k->m_strName, l->m_strName, id});
        }
    }
    return {};
}

CoreStatus CExpPropertyData::ValidateItem(const CExpPropertyItem& item) const
{
    const QString& name = item.m_strName;
    const CSensorGroup* group = item.GetGroup();
    if (!group || group->GetMemberCount() == 0)
        return CoreStatus::Failed(NoSensors, {name});
    const CSensorProject* sensors = GetSensorDatabase();
    const std::vector<CSensorBundle*> bundles = BundlesOf(*group, sensors);
    // This test must stay ahead of the pair loop below, which dereferences each bundle.
    if (std::find(bundles.begin(), bundles.end(), nullptr) != bundles.end())
        return CoreStatus::Failed(UnknownBundle, {name});
    for (std::size_t a = 0; a < bundles.size(); ++a) {
        for (std::size_t b = a + 1; b < bundles.size(); ++b) {
            if (bundles[a]->GetName() == bundles[b]->GetName())
                return CoreStatus::Failed(BundleTwice, {name, bundles[a]->GetName()});
            // Bundles of different names can still share a unit prefix. The name is compared
            // first, so a bundle listed twice gets the more specific message.
            if (bundles[a]->GetNamePrefix() == bundles[b]->GetNamePrefix())
                return CoreStatus::Failed(UnitTwice, {name, bundles[a]->GetNamePrefix()});
        }
    }
    const int expected = GetExpectedUnitCode(name);
    for (int m = 0; m < group->GetMemberCount(); ++m) {
        const QString id = group->GetMemberName(m);
        const CSensor* sensor = sensors ? sensors->FindSensor(id) : nullptr;
        if (!sensor)
            return CoreStatus::Failed(UnknownSensor, {name, id});
        if (sensor->GetUnitCode() != expected)
            return CoreStatus::Failed(WrongSensorKind, {name, id});
        const int channel = group->GetMemberChannel(m);
        // Channels are compared with earlier members, sensor names with later ones. A sensor
        // listed twice on the same channel therefore fails as SensorTwice at its first place,
        // before the channel test reaches the second.
        for (int e = 0; e < m; ++e)
            if (group->GetMemberChannel(e) == channel)
                return CoreStatus::Failed(ChannelTwice, {name, channel + 1});
        for (int later = m + 1; later < group->GetMemberCount(); ++later)
            if (group->GetMemberName(later) == id)
                return CoreStatus::Failed(SensorTwice, {name, id});
    }
    return {};
}

CoreStatus CExpPropertyData::ValidateAcross() const
{
    const CSensorProject* sensors = GetSensorDatabase();
    // One flag per channel of the system, shared by all ticked rows. The max keeps a negative
    // count from turning into a huge size.
    std::vector<bool> used(static_cast<std::size_t>(std::max(0, GetChannelCount())), false);
    for (const auto& i : m_items) {
        if (!i->m_bTicked || !i->GetGroup())
            continue;
        const CSensorGroup& group = *i->GetGroup();
        for (int m = 0; m < group.GetMemberCount(); ++m) {
            const int channel = group.GetMemberChannel(m);
            // An index outside the system's channels has no flag and is passed over, which also
            // keeps the vector access in bounds.
            if (channel < 0 || channel >= static_cast<int>(used.size()))
                continue;
            // The message names the later row. If rows 0 and 2 both use index 4, it gives row 2
            // and channel 5.
            if (used[static_cast<std::size_t>(channel)])
                return CoreStatus::Failed(ChannelShared, {i->m_strName, channel + 1});
            used[static_cast<std::size_t>(channel)] = true;
        }
        for (int b = 0; b < group.GetBundleCount(); ++b) {
            const int number = group.GetBundleNumber(b);
            if (number < 0)
                continue;
            const CSensorBundle* bundle = sensors ? sensors->FindBundleByNumber(number) : nullptr;
            // Unticked rows are compared too, unlike in the channel test above.
            for (const auto& j : m_items) {
                if (j == i || !j->GetGroup())
                    continue;
                if (j->GetGroup()->HasBundle(number))
                    return CoreStatus::Failed(BundleShared,
                                              {i->m_strName, j->m_strName,
                                               bundle ? bundle->GetName() : QString::number(number)});
                // Without a bundle record there is no prefix to compare, so only the number test
                // applies.
                if (!bundle)
                    continue;
                // Catches two different bundles, one in each row, that sit on the same unit.
                for (const CSensorBundle* other : BundlesOf(*j->GetGroup(), sensors))
                    if (other && other->GetNamePrefix() == bundle->GetNamePrefix())
                        return CoreStatus::Failed(UnitShared, {i->m_strName, j->m_strName, bundle->GetNamePrefix()});
            }
        }
    }
    return {};
}

void CExpPropertyData::BuildExpInfoList(CExpInfoList& list) const
{
    const CExpPropertyItem* first = GetAt(0);
    if (!first)
        return;
    // With rows T, A and B where B is unticked, the list gains one record: A measured against T.
    // Records are appended to what the list already holds.
    for (int i = 1; i < GetCount(); ++i) {
        const CExpPropertyItem& item = *GetAt(i);
        if (!item.m_bTicked)
            continue;
        CExpInfo info;
        info.SetSubsystemName(kMeasuredSide, item.m_strName);
        info.SetSubsystemName(kTargetSide, first->m_strName);
        info.SetModelValue(kMeasuredSide, item.m_dValue);
        info.SetModelValue(kTargetSide, first->m_dValue);
        info.SetGroupIndex(kMeasuredSide, -1);
        info.SetGroupIndex(kTargetSide, -1);
        info.SetSensorGroup(kMeasuredSide, item.GetGroup());
        info.SetSensorGroup(kTargetSide, first->GetGroup());
        info.SetDate(m_creationTime);
        info.SetComment(m_strComment);
        info.SetInfo1(m_strInfo1);
        info.SetInfo2(m_strInfo2);
        info.SetInfo3(m_strInfo3);
        info.SetChMgr(m_pChMgr);
        list.AddTail(info);
    }
}

CoreStatus CExpPropertyData::CopyFromLastExperiment()
{
    // Listed rows are counted here, ticked or not.
    if (GetCount() <= 1)
        return CoreStatus::Failed(TooFewSubsystems);
    const CDaqProject* project = m_pTarget ? m_pTarget->m_pProject : nullptr;
    // Without a project there is nothing to copy; this counts as success and leaves the rows
    // unchanged.
    if (!project)
        return {};
    CExpPropertyItem& first = *GetAt(0);
    auto lastInfo = [&](const CExpPropertyItem& item) -> const CExpInfo* {
        const CDAQExperiment* last = LastExperiment(project->FindExperimentGroup(item.m_strName, first.m_strName));
        return last ? last->GetExpInfo() : nullptr;
    };
    // The texts and row 0's group come from one pair only: the first row that has an experiment
    // group with row 0. The loop ends there even if that group yields no record.
    for (int i = 1; i < GetCount(); ++i) {
        if (!project->FindExperimentGroup(GetAt(i)->m_strName, first.m_strName))
            continue;
        if (const CExpInfo* info = lastInfo(*GetAt(i))) {
            m_strComment = info->GetComment();
            m_strInfo1 = info->GetInfo1();
            m_strInfo2 = info->GetInfo2();
            m_strInfo3 = info->GetInfo3();
            // The row gets its own clone, so replacing or deleting it later does not touch the
            // earlier experiment's group.
            if (const CSensorGroup* g = info->GetSensorGroup(kTargetSide))
                first.SetGroup(g->Clone().release(), TRUE);
        }
        break;
    }
    // Each later row takes its measured side from its own pair; a row without an earlier record
    // keeps the group it has.
    for (int i = 1; i < GetCount(); ++i) {
        const CExpInfo* info = lastInfo(*GetAt(i));
        if (const CSensorGroup* g = info ? info->GetSensorGroup(kMeasuredSide) : nullptr)
            GetAt(i)->SetGroup(g->Clone().release(), TRUE);
    }
    return {};
}
