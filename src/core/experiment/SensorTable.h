#pragma once
// The records of the subsystem-sensor table: while the table is open, the
// measuring set-up of every subsystem of an experiment being prepared -
// which sensor bundles feed the subsystem, and which acquisition-unit
// channel and which sensor measure each of its local points. They are
// loaded from the subsystems' sensor groups, edited by the table, checked,
// and turned back into new sensor groups when the user confirms.
//
// A bundle's name is the display name of the acquisition unit it is
// plugged into, a "-" and a suffix; the k-th sensor ID of a bundle is
// measured on the k-th channel of that unit (the unit's channels in the
// order of the manager's channel list). A local point keeps the bundle
// number and the position in the bundle it came from.
#include "platform/CoreStatus.h"
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CSensor;
class CSensorBundle;
class CSensorGroup;
class CSensorProject;
class CTlxOmraChInfo;
class CTlxOmraChMgr;
class CTlxOmraInfo;
class IProjectRoot;

namespace SensorTableIds {
// Check messages of one subsystem ("%s": the subsystem).
constexpr UINT NoBundles = 23200;
constexpr UINT NoLocalPoints = 23201;
// "%s": subsystem, "%d": local-point number (1-based).
constexpr UINT WrongUnitCode = 23202;
// A local point without a unit channel, or on a channel the project does
// not have ("%s": subsystem, "%d": local-point number).
constexpr UINT NoChannel = 23203;
// A chosen bundle names sensors the database does not hold ("%s %s": the
// bundle, the IDs): their channels are not set up.
constexpr UINT BundleMembersMissing = 8252;
// The header of the column of the bundle selection that names them.
constexpr UINT MissingMembersHeader = 8253;
} // namespace SensorTableIds

// "Sensor not found.\n\nSensor ID: %s" with the ID.
QString SensorNotFoundText(const QString& sensorId);

// The sensor IDs of the bundle that the database does not hold (a row of
// the sensor file that was not read, say), in bundle order; an empty ID,
// which only keeps a place, is none.
QStringList MissingBundleMembers(const CSensorBundle* bundle, const CSensorProject* sensors);
// Done; telling, for each of the bundles that names sensors the database
// does not hold, the bundle and those IDs (BundleMembersMissing, the IDs
// joined with ", "): the measurement is set up without their channels.
CoreStatus TellMissingBundleMembers(const std::vector<CSensorBundle*>& bundles, const CSensorProject* sensors);

// The unit code the sensors of a subsystem must have: 7 (acceleration) for
// a structural subsystem - the model types it below 5, or does not know
// it - else 15 (sound pressure).
int ExpectedSensorUnitCode(const IProjectRoot* root, const QString& subsystem);

using CTlxOmraChInfoPtrList = std::vector<CTlxOmraChInfo*>;

// One local point (one measuring position).
class CSensorTableLP {
public:
    CTlxOmraChInfo* m_pUnitChannel = nullptr; // null when none
    CSensor* m_pSensor = nullptr;             // null when none
    int m_nBundle = -1;                       // bundle number, -1 when none
    int m_nPosition = -1;                     // 0-based position in the bundle, -1 when none

    // The texts shown for it (empty where there is no channel or sensor).
    QString GetChannelLabel() const;
    QString GetSensorID() const;
    QString GetSerialNumber() const;
};

// One bundle of a subsystem with the unit-channel manager of that subsystem.
class CSensorTableBundle {
public:
    CSensorBundle* m_pBundle = nullptr;
    CTlxOmraChMgr* m_pChMgr = nullptr;

    QString GetName() const;
    // The unit whose display name is the bundle's name prefix; null when none.
    CTlxOmraInfo* GetUnit() const;
    // The first N channels of that unit in list order (N: the bundle's
    // sensor ID count), appended; TRUE when the list is not empty.
    BOOL GetUnitChannels(CTlxOmraChInfoPtrList& channels) const;
    // The sensors of the bundle's IDs by position: entry i is the sensor of
    // ID i, null when the database does not hold it. Gives the number found.
    int GetSensors(const CSensorProject* sensors, std::vector<CSensor*>& list) const;
};

// An entry of the channel choice of a local point: channel i of bundle k.
struct SensorTableChoice {
    int bundle = 0;   // index of the bundle within the subsystem
    int position = 0; // position within that bundle
    QString label;    // the channel's selection label
    // The item data of the entry: bundle in the low, position in the high 16 bits.
    quint32 ItemData() const { return static_cast<quint32>(bundle & 0xFFFF) | (static_cast<quint32>(position) << 16); }
};

// One subsystem of the table.
class CSensorTableSubsystem {
public:
    QString m_strName;
    CSensorGroup* m_pGroup = nullptr;   // the group it was loaded from (borrowed)
    CTlxOmraChMgr* m_pChMgr = nullptr;  // borrowed
    std::vector<CSensorTableLP> m_localPoints; // index: local-point number - 1
    std::vector<CSensorTableBundle> m_bundles; // in the order chosen
    // What the records read: the sensor database, the project's channel
    // count and the unit code the sensors must have.
    CSensorProject* m_pSensors = nullptr;
    int m_nChannelCount = 0;
    int m_nExpectedUnitCode = 7;

    // Loads the local points and bundles from the group. A member whose ID
    // the database does not hold is left out; its ID is appended to
    // missing. A member whose channel matches no unit channel keeps a local
    // point without a channel (the checks refuse it).
    void LoadFromGroup(QStringList* missing = nullptr);
    // The local points anew from the bundles: for each bundle in order and
    // each position i whose sensor the database holds and whose unit
    // channel exists, {unit channel i, sensor i, bundle number, i}.
    // Earlier channel assignments are lost.
    void RebuildLocalPoints();
    // Replaces the bundles (each with this subsystem's manager) and rebuilds.
    void SetBundles(const std::vector<CSensorBundle*>& bundles);
    // Every bundle of the database, in database order, whose name prefix is
    // the display name of one of the manager's units; appended, each once.
    int GetUnitBundles(std::vector<CSensorBundle*>& bundles) const;
    // The subsystem's bundles, appended.
    int GetBundles(std::vector<CSensorBundle*>& bundles) const;

    // The channel choice of a local point: channel i of every bundle k, and
    // the index of the entry of the local point's present channel (-1 when
    // none).
    std::vector<SensorTableChoice> GetChannelChoices(int localPoint, int* current = nullptr) const;
    // Local point lp takes unit channel i and sensor i of bundle k; its
    // bundle number and position stay. FALSE (nothing changed) when lp, k
    // or i name nothing, or position i has no channel or no sensor.
    BOOL AssignChannel(int lp, int bundle, int position);

    int GetExpectedUnitCode() const { return m_nExpectedUnitCode; }
    BOOL HasBundle(const CSensorBundle* bundle) const;
    BOOL HasUnitPrefix(const QString& prefix) const;
    BOOL HasSensor(const CSensor* sensor) const;

    // The checks of this subsystem; the first failure.
    CoreStatus Validate() const;
    // A new group from the local points (CSensorGroup::AddMember applies
    // its rules).
    std::unique_ptr<CSensorGroup> MakeSensorGroup() const;
};

// What the opener hands in: the subsystems in order, each one's present
// group and unit-channel manager, the sensor database and the project.
class CSensorTableInput {
public:
    CZuSubsystemTable m_subsystems;
    std::vector<CSensorGroup*> m_groups;   // borrowed, one per subsystem
    std::vector<CTlxOmraChMgr*> m_managers; // borrowed, one per subsystem
    CSensorProject* m_pSensors = nullptr;
    // Classes the subsystems and gives the channel count; may be null.
    const IProjectRoot* m_pRoot = nullptr;

    void Add(const QString& subsystem, CSensorGroup* group, CTlxOmraChMgr* manager);
    // The project's channel count (the open project's without a root).
    int GetChannelCount() const;
};

class CSensorTableData {
public:
    explicit CSensorTableData(const CSensorTableInput* input = nullptr) : m_pInput(input) {}

    void SetInput(const CSensorTableInput* input) { m_pInput = input; }
    const CSensorTableInput* GetInput() const { return m_pInput; }

    // One subsystem per entry of the input, each loaded from its group;
    // the IDs not found are appended to missing, in order.
    BOOL Build(QStringList* missing = nullptr);

    int GetCount() const { return static_cast<int>(m_subsystems.size()); }
    CSensorTableSubsystem* GetAt(int i);
    const CSensorTableSubsystem* GetAt(int i) const;
    // The index of the subsystem of that name (exact), -1 when none.
    int FindSubsystem(const QString& name) const;

    // The bundles the subsystem may use: its unit bundles without those
    // another subsystem holds; appended. Gives the count appended.
    int GetCandidateBundles(const QString& name, std::vector<CSensorBundle*>& bundles) const;

    // Every subsystem's checks, then the checks across subsystems.
    CoreStatus Validate() const;
    CoreStatus ValidateAcross() const;

    // A new group from the local points of the named subsystem; null when
    // the table has no such subsystem.
    std::unique_ptr<CSensorGroup> MakeSensorGroup(const QString& name) const;

private:
    const CSensorTableInput* m_pInput;
    std::vector<CSensorTableSubsystem> m_subsystems;
};
