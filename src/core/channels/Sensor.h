#pragma once
// The records of the sensor database: a sensor, a bundle of sensors that
// travel together, and a group that places sensors of bundles on the
// acquisition channels of the project.
#include "core/channels/ChannelInfo.h"
#include "core/elements/MElement.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CArchive;

// Kind numbers of sensors (the folder they belong to).
enum : int {
    kSensorKindAccelerometer = ElementKind::Accelerometer,
    kSensorKindMicrophone = ElementKind::Microphone,
    kSensorKindHammer = ElementKind::ImpactHammer
};
// Unit codes of the three kinds of sensor.
enum : int { kUnitCodeAcceleration = 7, kUnitCodeHammer = 8, kUnitCodeMicrophone = 15 };

// One physical sensor: an element named with the sensor's ID, owned by the
// folder of its kind, plus its identity record.
//
// Archive form: version byte 0, the element part, ID, manufacturer, model,
// serial number, the channel record.
class CSensor : public CMElement {
    DECLARE_SERIAL(CSensor)
public:
    // What the archive creates before reading: empty name, no owner, kind -1.
    CSensor();
    // A new sensor: the ID is also the element's name; the channel record is
    // that of a new sensor.
    CSensor(const QString& id, CMElement* owner, int kind);

    const SENSORINFO& GetSensorInfo() const { return m_info; }
    // Replaces the whole identity record; the element's name follows the ID.
    void SetSensorInfo(const SENSORINFO& info);
    const QString& GetID() const { return m_info.strID; }
    // Changes the ID and the element's name together.
    void SetID(const QString& id);
    const CHANNELINFO& GetChannelInfo() const { return m_info.channel; }
    CHANNELINFO& GetChannelInfo() { return m_info.channel; }
    int GetUnitCode() const { return m_info.channel.nUnitCode; }

    void Serialize(CArchive& ar) override;

private:
    SENSORINFO m_info;
};

// A named, numbered set of at most eight sensor IDs, no ID twice.
//
// Archive form: version byte 1, a 32-bit count and the IDs, the number
// (32-bit) and the name. A version-0 bundle has neither number nor name.
class CSensorBundle : public CObject {
    DECLARE_SERIAL(CSensorBundle)
public:
    static constexpr int kMaxSensors = 8;

    CSensorBundle() = default;

    int& GetNumber() { return m_nNumber; }
    int GetNumber() const { return m_nNumber; }
    QString& GetName() { return m_strName; }
    const QString& GetName() const { return m_strName; }

    int GetSensorCount() const { return static_cast<int>(m_ids.size()); }
    // The ID at i; empty when i is out of range.
    QString GetSensorID(int i) const;
    const QStringList& GetSensorIDs() const { return m_ids; }
    // Appends the ID unless the bundle is full or already holds it (exact,
    // case-sensitive comparison).
    void AddSensor(const QString& id);
    // Removes the first equal ID, if any.
    void RemoveSensor(const QString& id);
    // FALSE when i is out of range; otherwise removes that ID.
    BOOL RemoveSensorAt(int i);
    // FALSE when i is out of range; otherwise the ID at i becomes id (no
    // check against the other IDs).
    BOOL SetSensorID(int i, const QString& id);
    // The index of the first equal ID, or -1.
    int IndexOfSensor(const QString& id) const;

    // The name before its first "-" (empty without one), and the part after
    // it (empty without a "-" or when nothing follows).
    QString GetNamePrefix() const;
    QString GetNameSuffix() const;

    void Serialize(CArchive& ar) override;

private:
    int m_nNumber = -1;
    QString m_strName;
    QStringList m_ids;
};

// One sensor of a bundle placed on one acquisition channel.
struct tagSENSORGROUPMEMBER {
    QString strSensorID;        // ID of the sensor on the channel
    std::int32_t nBundle = -1;  // number of the bundle the sensor comes from
    std::int32_t nPosition = -1;// 0-based position of the sensor in that bundle
    std::int32_t nChannel = -1; // 0-based acquisition channel
    std::int32_t nOrder = 0;    // sequence number given by the code that made the member
};
using SENSORGROUPMEMBER = tagSENSORGROUPMEMBER;

// Sensors of bundles on the channels of the project: at most one member per
// channel, at most one per (bundle, position), members sorted by channel,
// never more members than the project has channels.
//
// Archive form: version byte 0, a 32-bit count and the bundle numbers, a
// 32-bit count and the members, each as sensor ID, channel, order number,
// bundle number and position.
class CSensorGroup : public CObject {
    DECLARE_SERIAL(CSensorGroup)
public:
    // The message shown when a member would exceed the channel count.
    static constexpr UINT kTooManyMembersMessage = 7081;

    CSensorGroup() = default;

    int GetMemberCount() const { return static_cast<int>(m_members.size()); }
    // Copies member i; FALSE when i is out of range.
    BOOL GetMember(int i, SENSORGROUPMEMBER& member) const;
    // One field of member i; empty or 0 when i is out of range.
    QString GetMemberName(int i) const;
    int GetMemberBundle(int i) const;
    int GetMemberPosition(int i) const;
    int GetMemberChannel(int i) const;
    int GetMemberOrder(int i) const;
    // The index of the member on that channel, or -1.
    int FindMemberByChannel(int channel) const;

    // Places a member (the only way members enter a group):
    // 1. a member already on the new member's channel is removed;
    // 2. a member of the same (bundle, position) moves to the channel;
    // 3. a group that already has as many members as the project has
    //    channels refuses it with message 7081;
    // 4. otherwise the member is appended, its bundle noted, the members sorted.
    // FALSE when refused.
    BOOL AddMember(const SENSORGROUPMEMBER& member);

    int GetBundleCount() const { return static_cast<int>(m_bundles.size()); }
    // The bundle number at i; -1 when i is out of range.
    int GetBundleNumber(int i) const;
    // The index of the number in the bundle list, appending it when absent.
    int AddBundleNumber(int number);
    BOOL HasBundle(int number) const;

    // Orders the members by ascending channel.
    void SortMembers();
    // Moves every member by offset channels; 0 (nothing changed) when a
    // member would leave 0..C-1, 1 when done.
    int ShiftChannels(int offset);
    // Removes all bundle numbers and members.
    void Clear();
    // A deep copy made through an in-memory archive.
    std::unique_ptr<CSensorGroup> Clone() const;

    void Serialize(CArchive& ar) override;

private:
    std::vector<std::int32_t> m_bundles;
    std::vector<SENSORGROUPMEMBER> m_members;
};
