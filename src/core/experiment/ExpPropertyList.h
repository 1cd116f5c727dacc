#pragma once
// The data of the experiment property list, where a new acquisition
// experiment is prepared: one row per subsystem to measure (the project's
// target subsystem first) with its mass or volume, its sensor group and
// its tick; the groups built from the channel database; the checks before
// the experiment is made; and the experiment records handed to the
// experiment document.
#include "core/acquisition/OmraChDB.h"
#include "platform/CoreStatus.h"
#include "core/elements/MElement.h"
#include "core/measurement/ExpInfo.h"
#include "platform/Object.h"
#include "platform/Time.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDaqProject;
class CSensorBundle;
class CSensorGroup;
class CSensorProject;
class CTlxOmraChMgr;
class CZuSubsystemTable;
class IProjectRoot;

namespace ExpPropertyListIds {
// The heading of a channel-database report ("%s": the subsystem).
constexpr UINT ChannelDbReportHeading = 22700;
// Check messages.
constexpr UINT TooFewSubsystems = 22701;    // fewer than two subsystems ticked
constexpr UINT NoSensors = 22702;           // "%s": subsystem
constexpr UINT UnknownBundle = 22703;       // "%s": subsystem
constexpr UINT BundleTwice = 22704;         // "%s": subsystem, "%s": bundle
constexpr UINT UnitTwice = 22705;           // "%s": subsystem, "%s": unit (bundle name prefix)
constexpr UINT UnknownSensor = 22706;       // "%s": subsystem, "%s": sensor ID
constexpr UINT WrongSensorKind = 22707;     // "%s": subsystem, "%s": sensor ID
constexpr UINT ChannelTwice = 22708;        // "%s": subsystem, "%d": channel (1-based)
constexpr UINT SensorTwice = 22709;         // "%s": subsystem, "%s": sensor ID
constexpr UINT ChannelShared = 22710;       // "%s": subsystem, "%d": channel (1-based)
constexpr UINT BundleShared = 22711;        // "%s", "%s": subsystems, "%s": bundle
constexpr UINT UnitShared = 22712;          // "%s", "%s": subsystems, "%s": unit
constexpr UINT SensorShared = 22713;        // "%s", "%s": subsystems, "%s": sensor ID
// The experiment window could not be made.
constexpr UINT NoDocument = 22714;
// The subsystem chosen to add is already listed ("%s").
constexpr UINT AlreadyListed = 22715;
// The question before copying from the last experiment.
constexpr UINT CopyQuestion = 22716;
// The document could not set up its channels.
constexpr UINT SetupFailed = 6071;
} // namespace ExpPropertyListIds

// What building a group from the channel database could not place: the
// unit channels the acquisition system lacks and the entries without a
// matching bundle, each line once.
struct ChannelDbReport {
    QStringList missingChannels; // "OMRA SN: %s-%d\n"
    QStringList missingBundles;  // "OMRA CH: %s-%d\tSENSOR ID: %s\n"

    bool IsEmpty() const { return missingChannels.isEmpty() && missingBundles.isEmpty(); }
    // The message of the report: the heading with the subsystem, then the
    // sections of the two lists that have lines.
    QString Text(const QString& subsystem) const;
};

// One row: a subsystem to measure.
class CExpPropertyItem : public CObject {
public:
    CExpPropertyItem() = default;
    ~CExpPropertyItem() override;
    CExpPropertyItem(const CExpPropertyItem&) = delete;
    CExpPropertyItem& operator=(const CExpPropertyItem&) = delete;

    QString m_strName;
    // The mass of a shell or the volume of a cavity of the model; 0 else.
    double m_dValue = 0.0;
    // 1 for the target subsystem (the first row), 0 for the others, -1 fresh.
    int m_nKind = -1;
    int m_bTicked = 1;

    CSensorGroup* GetGroup() const { return m_pGroup; }
    BOOL OwnsGroup() const { return m_bOwnsGroup; }
    // Replaces the group; the old one is deleted when the item owned it.
    void SetGroup(CSensorGroup* group, BOOL owns);
    // The number of members of the group (0 without one).
    int GetSensorCount() const;

private:
    CSensorGroup* m_pGroup = nullptr;
    BOOL m_bOwnsGroup = FALSE;
};

// The project the experiment is made for.
struct CExpPropertyTarget {
    // 0 when opened from the main window.
    int m_nKind = 0;
    CDaqProject* m_pProject = nullptr;
    CMElementList m_elements;
};

class CExpPropertyData {
public:
    CExpPropertyData();
    ~CExpPropertyData();
    CExpPropertyData(const CExpPropertyData&) = delete;
    CExpPropertyData& operator=(const CExpPropertyData&) = delete;

    // The moment the data were made: the date of the experiment.
    CTime m_creationTime;
    QString m_strComment;
    QString m_strInfo1;
    QString m_strInfo2;
    QString m_strInfo3;

    void SetTarget(CExpPropertyTarget* target) { m_pTarget = target; }
    CExpPropertyTarget* GetTarget() const { return m_pTarget; }
    // The acquisition system's unit channels (borrowed; may be null).
    void SetChannelManager(CTlxOmraChMgr* manager) { m_pChMgr = manager; }
    CTlxOmraChMgr* GetChannelManager() const { return m_pChMgr; }

    // What the data read of the target's project (null without one).
    IProjectRoot* GetRoot() const;
    CSensorProject* GetSensorDatabase() const;
    int GetChannelCount() const;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CExpPropertyItem* GetAt(int i) const;
    int IndexOf(const QString& name) const;
    void RemoveAll() { m_items.clear(); }

    // Appends an item of that kind: its mass or volume from the model, its
    // group built from the database when one is given (the report of the
    // build is appended to reports when it has lines), else a new empty
    // group; owned and ticked.
    CExpPropertyItem* AddSubsystem(const QString& name, int kind, const COmraChDB* database,
                                   QStringList* reports = nullptr);
    // The first item takes a group built from the database; then every
    // subsystem the database names, in database order, is added (kind 0,
    // group from the database) unless it is the first item's or already
    // listed. Each build with lines gives a report text.
    void LoadFromChannelDB(const COmraChDB& database, QStringList& reports);
    // Empties the items and lists the project's target subsystem first
    // (kind 1, a new empty group).
    void ResetToTarget();

    // The sensor group of a subsystem placed from the channel database.
    std::unique_ptr<CSensorGroup> BuildGroupFromChannelDB(const QString& subsystem, const COmraChDB& database,
                                                          ChannelDbReport& report) const;
    // The first bundle of the sensor database whose name prefix is the
    // unit serial of the first entry, which has as many sensors as there
    // are entries, and whose i-th sensor is that of the first entry on unit
    // channel i; null when none does.
    static CSensorBundle* FindMatchingBundle(const std::vector<COmraChDB::CItem*>& entries,
                                             const CSensorProject& sensors);

    // The tick of a row; the first row cannot be cleared. Gives the tick
    // the row has afterwards.
    int SetTicked(int index, BOOL ticked);
    // Deletes the items at those indices except the target subsystem's.
    void RemoveItems(std::vector<int> indices);
    // Every item takes the group that makeGroup gives for its name (owned).
    void ReplaceGroups(const std::function<std::unique_ptr<CSensorGroup>(const QString&)>& makeGroup);
    // The names of the ticked items.
    QStringList TickedNames() const;
    // All names.
    QStringList Names() const;

    // The checks before the experiment is made; the first failure.
    CoreStatus Validate() const;
    CoreStatus ValidateItem(const CExpPropertyItem& item) const;
    CoreStatus ValidateAcross() const;
    // One record per ticked item after the first, each paired with the
    // first item.
    void BuildExpInfoList(CExpInfoList& list) const;

    // Takes the texts and groups over from the last experiments of the
    // pairs (item i, first item). FALSE (with TooFewSubsystems) when fewer
    // than two items are listed.
    CoreStatus CopyFromLastExperiment();

    // The unit code a subsystem's sensors must have: 7 when the model
    // types it below 5 (or does not know it), else 15.
    int GetExpectedUnitCode(const QString& subsystem) const;

private:
    std::vector<std::unique_ptr<CExpPropertyItem>> m_items;
    CExpPropertyTarget* m_pTarget = nullptr;
    CTlxOmraChMgr* m_pChMgr = nullptr;
};
