/*
 * Keeps an editable table of which sensor is measured on which unit channel, per subsystem. Build
 * makes one entry for each subsystem of the input and fills it from the stored sensor group;
 * SetBundles and AssignChannel then change an entry, the Validate methods check it, and
 * MakeSensorGroup turns it back into a group. A bundle is tied to its hardware unit by its name
 * prefix, and a sensor to a channel by its position in the bundle. The entries hold plain pointers
 * to sensors, bundles and channels, which have to outlive the table.
 */
#include "core/experiment/SensorTable.h"

#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/common/ProjectShortcuts.h"
#include "core/experiment/ExpPropertyList.h"
#include "core/modeldb/ModelData.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Format.h"

#include <algorithm>

using namespace SensorTableIds;
using ExpPropertyListIds::BundleShared;
using ExpPropertyListIds::BundleTwice;
using ExpPropertyListIds::ChannelShared;
using ExpPropertyListIds::ChannelTwice;
using ExpPropertyListIds::SensorShared;
using ExpPropertyListIds::SensorTwice;
using ExpPropertyListIds::UnitShared;
using ExpPropertyListIds::UnitTwice;

QString SensorNotFoundText(const QString& sensorId)
{
    return Sprintf(QStringLiteral("Sensor not found.\n\nSensor ID: %s"), {sensorId});
}

// Empty IDs are unoccupied places and do not count as missing. Without a sensor project every
// non-empty ID is reported.
QStringList MissingBundleMembers(const CSensorBundle* bundle, const CSensorProject* sensors)
{
    QStringList missing;
    if (!bundle)
        return missing;
    for (const QString& id : bundle->GetSensorIDs())
        if (!id.isEmpty() && !(sensors && sensors->FindSensor(id)))
            missing << id;
    return missing;
}

CoreStatus TellMissingBundleMembers(const std::vector<CSensorBundle*>& bundles, const CSensorProject* sensors)
{
    CoreStatus told;
    for (const CSensorBundle* bundle : bundles) {
        const QStringList missing = MissingBundleMembers(bundle, sensors);
        // A null bundle yields an empty list, so this test also guards the GetName call below.
        // Each bundle with gaps adds one message that names the bundle and its missing IDs.
        if (!missing.isEmpty())
            told = std::move(told).Then(
                CoreStatus::Done(BundleMembersMissing, {bundle->GetName(), missing.join(QStringLiteral(", "))}));
    }
    return told;
}

int ExpectedSensorUnitCode(const IProjectRoot* root, const QString& subsystem)
{
    const CModelData* model = root ? root->GetModelData() : nullptr;
    const CModelSubsystem* s = model ? model->GetSubsystem(subsystem, FALSE, TRUE) : nullptr;
    // A subsystem that cannot be found gets type -1, which falls below 5 and therefore expects the
    // acceleration unit code. Types from 5 upwards expect the microphone code.
    const int type = s ? s->GetType() : -1;
    return type < 5 ? kUnitCodeAcceleration : kUnitCodeMicrophone;
}

// ---------------------------------------------------------------- local point and bundle

QString CSensorTableLP::GetChannelLabel() const
{
    return m_pUnitChannel ? m_pUnitChannel->GetLabel() : QString();
}

QString CSensorTableLP::GetSensorID() const
{
    return m_pSensor ? m_pSensor->GetName() : QString();
}

QString CSensorTableLP::GetSerialNumber() const
{
    return m_pSensor ? m_pSensor->GetSensorInfo().strSerialNumber : QString();
}

QString CSensorTableBundle::GetName() const
{
    return m_pBundle ? m_pBundle->GetName() : QString();
}

// Looks the unit up by label, using the bundle's name prefix as that label. Two bundles with the
// same prefix therefore mean the same unit, which is what the UnitTwice and UnitShared checks look
// for.
CTlxOmraInfo* CSensorTableBundle::GetUnit() const
{
    if (!m_pBundle || !m_pChMgr)
        return nullptr;
    CTlxOmraInfoList& units = m_pChMgr->GetUnits();
    return units.GetPtr(units.FindByLabel(m_pBundle->GetNamePrefix()));
}

// Appends to the list and does not clear it. The result tells whether the list holds anything at
// the end, entries from before the call included, so pass an empty list to learn about this bundle
// alone.
BOOL CSensorTableBundle::GetUnitChannels(CTlxOmraChInfoPtrList& channels) const
{
    const CTlxOmraInfo* unit = GetUnit();
    if (unit) {
        CTlxOmraChInfoPtrList all;
        m_pChMgr->GetChannels().CollectBySerial(unit->GetSerial(), all);
        // The unit's channels are cut to the number of sensors in the bundle: 8 channels and 6
        // sensors give the first 6, while 4 channels and 6 sensors give all 4.
        const std::size_t n = std::min(all.size(), static_cast<std::size_t>(m_pBundle->GetSensorCount()));
        channels.insert(channels.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return channels.empty() ? FALSE : TRUE;
}

int CSensorTableBundle::GetSensors(const CSensorProject* sensors, std::vector<CSensor*>& list) const
{
    int found = 0;
    if (!m_pBundle)
        return found;
    for (const QString& id : m_pBundle->GetSensorIDs()) {
        CSensor* sensor = sensors ? sensors->FindSensor(id) : nullptr;
        // A sensor that is not found is stored as null to hold its place, because callers use the
        // index in this list as the channel position. The return value counts the sensors found,
        // not the entries added.
        list.push_back(sensor);
        found += sensor ? 1 : 0;
    }
    return found;
}

// ---------------------------------------------------------------- one subsystem

void CSensorTableSubsystem::LoadFromGroup(QStringList* missing)
{
    m_localPoints.clear();
    m_bundles.clear();
    if (!m_pGroup)
        return;
    for (int m = 0; m < m_pGroup->GetMemberCount(); ++m) {
        const QString id = m_pGroup->GetMemberName(m);
        CSensor* sensor = m_pSensors ? m_pSensors->FindSensor(id) : nullptr;
        // A member whose sensor is unknown gets no local point, so the points behind it move up
        // and their index no longer equals the member index in the group.
        if (!sensor) {
            if (missing)
                missing->append(id);
            continue;
        }
        CSensorTableLP lp;
        if (m_pChMgr) {
            CTlxOmraChInfoList& channels = m_pChMgr->GetChannels();
            // The channel comes from the index stored in the group and not from the bundle
            // position, so an assignment that departs from the bundle order survives loading.
            lp.m_pUnitChannel = channels.GetPtr(channels.FindByChannelIndex(m_pGroup->GetMemberChannel(m)));
        }
        lp.m_pSensor = sensor;
        lp.m_nBundle = m_pGroup->GetMemberBundle(m);
        lp.m_nPosition = m_pGroup->GetMemberPosition(m);
        m_localPoints.push_back(lp);
    }
    for (int b = 0; b < m_pGroup->GetBundleCount(); ++b) {
        const int number = m_pGroup->GetBundleNumber(b);
        CSensorBundle* bundle = number >= 0 && m_pSensors ? m_pSensors->FindBundleByNumber(number) : nullptr;
        // Bundles with a negative or unknown number are left out without an entry in the missing
        // list, which takes sensor IDs alone. The entries of m_bundles therefore have a non-null
        // bundle, and HasUnitPrefix and Validate rely on that.
        if (bundle)
            m_bundles.push_back({bundle, m_pChMgr});
    }
}

// Derives the points afresh from the bundles, so channels chosen earlier through AssignChannel are
// lost. For a bundle of four IDs on a unit with three channels, where the second ID is unknown,
// the points get positions 0 and 2: position 1 has no sensor and position 3 no channel.
void CSensorTableSubsystem::RebuildLocalPoints()
{
    m_localPoints.clear();
    for (const CSensorTableBundle& b : m_bundles) {
        CTlxOmraChInfoPtrList channels;
        b.GetUnitChannels(channels);
        std::vector<CSensor*> sensors;
        b.GetSensors(m_pSensors, sensors);
        // Sensor ID i is measured on unit channel i, even when an ID before
        // it is missing from the database.
        for (std::size_t i = 0; i < sensors.size() && i < channels.size(); ++i) {
            if (!sensors[i])
                continue;
            m_localPoints.push_back({channels[i], sensors[i], b.m_pBundle->GetNumber(), static_cast<int>(i)});
        }
    }
}

// Replaces the whole selection and then rebuilds the points, which must follow because they depend
// on the new bundles. Null entries are dropped; a bundle given twice stays in twice and is
// reported by Validate as BundleTwice.
void CSensorTableSubsystem::SetBundles(const std::vector<CSensorBundle*>& bundles)
{
    m_bundles.clear();
    for (CSensorBundle* bundle : bundles)
        if (bundle)
            m_bundles.push_back({bundle, m_pChMgr});
    RebuildLocalPoints();
}

// Adds the bundles whose name prefix matches the label of a unit in this subsystem's channel
// manager, skipping those already in the list. The result is the size of the whole list, including
// what the caller had put in.
int CSensorTableSubsystem::GetUnitBundles(std::vector<CSensorBundle*>& bundles) const
{
    if (!m_pSensors || !m_pChMgr)
        return static_cast<int>(bundles.size());
    const CTlxOmraInfoList& units = m_pChMgr->GetUnits();
    for (int b = 0; b < m_pSensors->GetBundleCount(); ++b) {
        CSensorBundle* bundle = m_pSensors->GetBundle(b);
        if (!bundle || std::find(bundles.begin(), bundles.end(), bundle) != bundles.end())
            continue;
        if (units.FindByLabel(bundle->GetNamePrefix()) >= 0)
            bundles.push_back(bundle);
    }
    return static_cast<int>(bundles.size());
}

int CSensorTableSubsystem::GetBundles(std::vector<CSensorBundle*>& bundles) const
{
    for (const CSensorTableBundle& b : m_bundles)
        bundles.push_back(b.m_pBundle);
    return static_cast<int>(bundles.size());
}

// Lists the channels of all bundles one after another, each with the bundle index and position
// that AssignChannel expects. With two bundles of four channels, position 1 of the second bundle
// is choice 4 + 1 = 5. An invalid point gives an empty list and a current index of -1.
std::vector<SensorTableChoice> CSensorTableSubsystem::GetChannelChoices(int localPoint, int* current) const
{
    std::vector<SensorTableChoice> choices;
    if (current)
        *current = -1;
    if (localPoint < 0 || localPoint >= static_cast<int>(m_localPoints.size()))
        return choices;
    for (std::size_t k = 0; k < m_bundles.size(); ++k) {
        CTlxOmraChInfoPtrList channels;
        m_bundles[k].GetUnitChannels(channels);
        for (std::size_t i = 0; i < channels.size(); ++i)
            choices.push_back({static_cast<int>(k), static_cast<int>(i), channels[i]->GetShortLabel()});
    }
    const CTlxOmraChInfo* present = m_localPoints[static_cast<std::size_t>(localPoint)].m_pUnitChannel;
    if (current && present) {
        const QString label = present->GetShortLabel();
        // The present channel is matched by its short label and not by pointer, so with equal
        // labels the first one counts. It stays at -1 when the channel belongs to none of the
        // listed bundles.
        const auto it = std::find_if(choices.begin(), choices.end(),
                                     [&](const SensorTableChoice& c) { return c.label == label; });
        *current = it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
    }
    return choices;
}

BOOL CSensorTableSubsystem::AssignChannel(int lp, int bundle, int position)
{
    if (lp < 0 || lp >= static_cast<int>(m_localPoints.size()) || bundle < 0 ||
        bundle >= static_cast<int>(m_bundles.size()) || position < 0)
        return FALSE;
    const CSensorTableBundle& b = m_bundles[static_cast<std::size_t>(bundle)];
    CTlxOmraChInfoPtrList channels;
    b.GetUnitChannels(channels);
    std::vector<CSensor*> sensors;
    b.GetSensors(m_pSensors, sensors);
    const auto i = static_cast<std::size_t>(position);
    // The position has to exist in both lists and hold a known sensor. All checks come before the
    // first write, so a FALSE result leaves the point as it was. Whether the sensor or channel is
    // already in use elsewhere is left to the Validate methods.
    if (i >= channels.size() || i >= sensors.size() || !sensors[i])
        return FALSE;
    CSensorTableLP& point = m_localPoints[static_cast<std::size_t>(lp)];
    point.m_pUnitChannel = channels[i];
    point.m_pSensor = sensors[i];
    return TRUE;
}

BOOL CSensorTableSubsystem::HasBundle(const CSensorBundle* bundle) const
{
    return std::any_of(m_bundles.begin(), m_bundles.end(),
                       [bundle](const CSensorTableBundle& b) { return b.m_pBundle == bundle; })
               ? TRUE
               : FALSE;
}

BOOL CSensorTableSubsystem::HasUnitPrefix(const QString& prefix) const
{
    return std::any_of(m_bundles.begin(), m_bundles.end(),
                       [&prefix](const CSensorTableBundle& b) { return b.m_pBundle->GetNamePrefix() == prefix; })
               ? TRUE
               : FALSE;
}

BOOL CSensorTableSubsystem::HasSensor(const CSensor* sensor) const
{
    return std::any_of(m_localPoints.begin(), m_localPoints.end(),
                       [sensor](const CSensorTableLP& lp) { return lp.m_pSensor == sensor; })
               ? TRUE
               : FALSE;
}

// Stops at the first violation, so the order of the checks decides which message appears. Point
// and channel numbers in the messages count from 1. Only this subsystem is looked at; conflicts
// with others are found by CSensorTableData::ValidateAcross.
CoreStatus CSensorTableSubsystem::Validate() const
{
    const QString& name = m_strName;
    if (m_bundles.empty())
        return CoreStatus::Failed(NoBundles, {name});
    if (m_localPoints.empty())
        return CoreStatus::Failed(NoLocalPoints, {name});
    for (std::size_t j = 0; j < m_localPoints.size(); ++j) {
        const CSensor* sensor = m_localPoints[j].m_pSensor;
        // A point without a sensor is reported as a wrong unit code too. Past this loop every
        // point has a sensor, so the later SensorTwice comparison cannot match two null pointers.
        if (!sensor || sensor->GetUnitCode() != GetExpectedUnitCode())
            return CoreStatus::Failed(WrongUnitCode, {name, static_cast<int>(j) + 1});
    }
    for (std::size_t a = 0; a < m_bundles.size(); ++a) {
        for (std::size_t b = a + 1; b < m_bundles.size(); ++b) {
            const CSensorBundle* first = m_bundles[a].m_pBundle;
            // Tested before the prefixes, because a bundle listed twice also has the same prefix
            // and would otherwise be reported as UnitTwice.
            if (first == m_bundles[b].m_pBundle)
                return CoreStatus::Failed(BundleTwice, {name, first->GetName()});
            if (first->GetNamePrefix() == m_bundles[b].m_pBundle->GetNamePrefix())
                return CoreStatus::Failed(UnitTwice, {name, first->GetNamePrefix()});
        }
    }
    for (std::size_t a = 0; a < m_localPoints.size(); ++a)
        for (std::size_t b = a + 1; b < m_localPoints.size(); ++b)
            if (m_localPoints[a].m_pSensor == m_localPoints[b].m_pSensor)
                return CoreStatus::Failed(SensorTwice, {name, m_localPoints[a].GetSensorID()});
    // One flag per hardware channel of the project. The max keeps a negative count from turning
    // into a huge unsigned size; with no channels every point fails with NoChannel.
    std::vector<bool> used(static_cast<std::size_t>(std::max(0, m_nChannelCount)), false);
    for (std::size_t j = 0; j < m_localPoints.size(); ++j) {
        const CTlxOmraChInfo* channel = m_localPoints[j].m_pUnitChannel;
        const int hw = channel ? channel->GetChannelIndex() : -1;
        // With 16 channels the valid indexes are 0 to 15, so 16 is refused here, as is the -1 of a
        // point without a channel. This test must precede the access to used.
        if (hw < 0 || hw >= static_cast<int>(used.size()))
            return CoreStatus::Failed(NoChannel, {name, static_cast<int>(j) + 1});
        if (used[static_cast<std::size_t>(hw)])
            return CoreStatus::Failed(ChannelTwice, {name, hw + 1});
        used[static_cast<std::size_t>(hw)] = true;
    }
    return {};
}

// Points lacking a sensor or channel are left out, so the result can be a group without members.
// The caller owns it.
std::unique_ptr<CSensorGroup> CSensorTableSubsystem::MakeSensorGroup() const
{
    auto group = std::make_unique<CSensorGroup>();
    for (std::size_t j = 0; j < m_localPoints.size(); ++j) {
        const CSensorTableLP& lp = m_localPoints[j];
        if (!lp.m_pSensor || !lp.m_pUnitChannel)
            continue;
        SENSORGROUPMEMBER member;
        member.strSensorID = lp.GetSensorID();
        member.nBundle = lp.m_nBundle;
        member.nPosition = lp.m_nPosition;
        member.nChannel = lp.m_pUnitChannel->GetChannelIndex();
        // The order is the row in the table and keeps its gaps: if the second of three points is
        // left out, the others get 0 and 2.
        member.nOrder = static_cast<std::int32_t>(j);
        group->AddMember(member);
    }
    return group;
}

// ---------------------------------------------------------------- the input and the table

void CSensorTableInput::Add(const QString& subsystem, CSensorGroup* group, CTlxOmraChMgr* manager)
{
    m_subsystems.Add(subsystem);
    m_groups.push_back(group);
    m_managers.push_back(manager);
}

int CSensorTableInput::GetChannelCount() const
{
    return m_pRoot ? m_pRoot->GetChannelCount() : GetProjectChannelCount();
}

// Throws away the old entries, so pointers obtained from GetAt before the call must not be used
// afterwards. Both exits return TRUE; sensors that could not be found show up in the missing list
// instead.
BOOL CSensorTableData::Build(QStringList* missing)
{
    m_subsystems.clear();
    if (!m_pInput)
        return TRUE;
    const int channelCount = m_pInput->GetChannelCount();
    for (int i = 0; i < m_pInput->m_subsystems.GetCount(); ++i) {
        CSensorTableSubsystem s;
        s.m_strName = m_pInput->m_subsystems[i];
        const auto at = static_cast<std::size_t>(i);
        // A list shorter than the subsystem names gives null for the rest. LoadFromGroup then
        // leaves the entry empty, and Validate answers NoBundles for it.
        s.m_pGroup = at < m_pInput->m_groups.size() ? m_pInput->m_groups[at] : nullptr;
        s.m_pChMgr = at < m_pInput->m_managers.size() ? m_pInput->m_managers[at] : nullptr;
        s.m_pSensors = m_pInput->m_pSensors;
        s.m_nChannelCount = channelCount;
        s.m_nExpectedUnitCode = ExpectedSensorUnitCode(m_pInput->m_pRoot, s.m_strName);
        m_subsystems.push_back(std::move(s));
    }
    for (CSensorTableSubsystem& s : m_subsystems)
        s.LoadFromGroup(missing);
    return TRUE;
}

CSensorTableSubsystem* CSensorTableData::GetAt(int i)
{
    return i >= 0 && i < GetCount() ? &m_subsystems[static_cast<std::size_t>(i)] : nullptr;
}

const CSensorTableSubsystem* CSensorTableData::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? &m_subsystems[static_cast<std::size_t>(i)] : nullptr;
}

int CSensorTableData::FindSubsystem(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_subsystems[static_cast<std::size_t>(i)].m_strName == name)
            return i;
    return -1;
}

// Offers the bundles that fit this subsystem's units and are not held by another subsystem; those
// it holds itself stay on offer. Unlike GetUnitBundles, it returns the number of bundles added and
// not the size of the list. An unknown name adds nothing and gives 0.
int CSensorTableData::GetCandidateBundles(const QString& name, std::vector<CSensorBundle*>& bundles) const
{
    const CSensorTableSubsystem* self = GetAt(FindSubsystem(name));
    if (!self)
        return 0;
    std::vector<CSensorBundle*> candidates;
    self->GetUnitBundles(candidates);
    const auto heldElsewhere = [&](const CSensorBundle* bundle) {
        return std::any_of(m_subsystems.begin(), m_subsystems.end(), [&](const CSensorTableSubsystem& other) {
            // Comparing addresses works because self points into m_subsystems, so the subsystem
            // does not exclude its own bundles.
            return &other != self && other.HasBundle(bundle);
        });
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), heldElsewhere), candidates.end());
    bundles.insert(bundles.end(), candidates.begin(), candidates.end());
    return static_cast<int>(candidates.size());
}

// Each subsystem is checked on its own first. ValidateAcross relies on this: its channel flags
// cover all subsystems together, so a channel used twice inside one of them would come out as
// ChannelShared.
CoreStatus CSensorTableData::Validate() const
{
    for (const CSensorTableSubsystem& s : m_subsystems)
        if (CoreStatus status = s.Validate(); !status.ok())
            return status;
    return ValidateAcross();
}

// Shared bundles are looked for before shared units, since a shared bundle also shares its prefix
// and the bundle is the more precise message.
CoreStatus CSensorTableData::ValidateAcross() const
{
    for (const CSensorTableSubsystem& i : m_subsystems)
        for (const CSensorTableBundle& b : i.m_bundles)
            for (const CSensorTableSubsystem& j : m_subsystems)
                if (&j != &i && j.HasBundle(b.m_pBundle))
                    return CoreStatus::Failed(BundleShared, {i.m_strName, j.m_strName, b.GetName()});
    for (const CSensorTableSubsystem& i : m_subsystems)
        for (const CSensorTableBundle& b : i.m_bundles)
            for (const CSensorTableSubsystem& j : m_subsystems)
                if (&j != &i && j.HasUnitPrefix(b.m_pBundle->GetNamePrefix()))
                    return CoreStatus::Failed(UnitShared, {i.m_strName, j.m_strName, b.m_pBundle->GetNamePrefix()});
    const int channelCount = m_pInput ? m_pInput->GetChannelCount() : 0;
    std::vector<bool> used(static_cast<std::size_t>(std::max(0, channelCount)), false);
    for (const CSensorTableSubsystem& i : m_subsystems) {
        for (std::size_t p = 0; p < i.m_localPoints.size(); ++p) {
            const CSensorTableLP& lp = i.m_localPoints[p];
            const int hw = lp.m_pUnitChannel ? lp.m_pUnitChannel->GetChannelIndex() : -1;
            if (hw < 0 || hw >= static_cast<int>(used.size()))
                return CoreStatus::Failed(NoChannel, {i.m_strName, static_cast<int>(p) + 1});
            // The flag may have been set by any earlier subsystem, so the message names the later
            // one and the channel, counted from 1.
            if (used[static_cast<std::size_t>(hw)])
                return CoreStatus::Failed(ChannelShared, {i.m_strName, hw + 1});
            used[static_cast<std::size_t>(hw)] = true;
            for (const CSensorTableSubsystem& j : m_subsystems)
                if (&j != &i && j.HasSensor(lp.m_pSensor))
                    return CoreStatus::Failed(SensorShared, {i.m_strName, j.m_strName, lp.GetSensorID()});
        }
    }
    return {};
}

// Null means that no subsystem has this name, while a known subsystem without usable points gives
// a group with no members.
std::unique_ptr<CSensorGroup> CSensorTableData::MakeSensorGroup(const QString& name) const
{
    const CSensorTableSubsystem* s = GetAt(FindSubsystem(name));
    return s ? s->MakeSensorGroup() : nullptr;
}
