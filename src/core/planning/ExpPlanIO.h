#pragma once
// The whole experiment planning of a project as one workbook: the sheet
// "OMRAs" (channel count, slot count and every unit list), "Local Points"
// (the sensor assignment), "Exp. Plans" (the plan list) and one sheet per
// plan; and the text block of one plan that the plan map copies and pastes.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <functional>

class CTLXSensorMap;
struct Workbook;
class IPlanningRoot;

class CExpPlanIO {
public:
    // Sheet names (the messages of a failed import are PlanningIds).
    static constexpr const char* kUnitSheet = "OMRAs";
    static constexpr const char* kLocalPointSheet = "Local Points";
    static constexpr const char* kPlanListSheet = "Exp. Plans";
    // Rows of one block of a plan sheet and of the text block.
    static constexpr int kBlockRows = 32;
    // The last row the import reads, and the last column of local points.
    static constexpr int kLastRow = 65535;
    static constexpr int kLastLocalPointColumn = 255;

    // The channel count of the root, and its slots (eight channels a slot,
    // rounded up).
    explicit CExpPlanIO(IPlanningRoot& root);
    virtual ~CExpPlanIO() = default;
    CExpPlanIO(const CExpPlanIO&) = delete;
    CExpPlanIO& operator=(const CExpPlanIO&) = delete;

    // Writes the workbook; failed, naming the file and why, when it cannot
    // be saved, or naming the sheet, row and column of a text a workbook
    // cell cannot hold (CheckedCells), nothing written.
    CoreStatus Export(const QString& path);
    // Reads the whole workbook first; only when every sheet was read are the
    // channel count, the unit lists, the local points of the subsystems it
    // lists and the plans of the root replaced. Failed with what is wrong
    // (the root unchanged) otherwise.
    CoreStatus Import(const QString& path);
    // The same from a workbook already read; name is the workbook the
    // messages name (the file).
    CoreStatus ImportWorkbook(const Workbook& book, const QString& name = QString());

    int GetChannelCount() const { return m_nChannelCount; }
    int GetSlotCount() const { return m_nSlotCount; }

    // What the last successful import put into the root (zero before).
    struct ImportCounts {
        int plans = 0;
        int unitLists = 0;
        // Subsystems of the project whose local points the workbook lists.
        int subsystems = 0;
    };
    const ImportCounts& GetImported() const { return m_imported; }

    // The text block of a plan: 32 lines, each of five tab-separated fields
    // (slot label, unit, channel, sensor, subsystem) per block of 32 rows,
    // blocks separated by a tab, every line ended by "\n".
    static QString WriteSensorMapText(const CTLXSensorMap& plan);
    // The titles of the sensor and subsystem columns of a block.
    static constexpr const char* kSensorTitle = "Sensor";
    static constexpr const char* kSubsystemTitle = "Subsystem";
    // The names a paste is told against: whether the sensor database has a
    // sensor, whether the project has a subsystem. A check left empty
    // knows every name.
    struct KnownNames {
        std::function<bool(const QString&)> sensor;
        std::function<bool(const QString&)> subsystem;
    };
    // Puts the sensors and subsystems of a text block on the plan's rows
    // (both set, or both emptied); the other fields are not read. The
    // whole text is read first: a block with a sensor and no subsystem or
    // a subsystem and no sensor (PastedMapRowHalf: the line, both texts
    // and their fields), or a text longer than the plan keeps
    // (PastedPlanTextTooLong, with LongestPlanText's limits), refuses the
    // paste with nothing changed. Done otherwise, telling the rows given
    // and emptied (PastedMapRowsChanged, then the sensors and subsystems
    // of those rows that the known names lack), that no row changed
    // (PastedMapNoChange) or that no line reaches a block's sensor field
    // (PastedMapNoData). changedRows, when given, receives the rows the
    // paste changed.
    static CoreStatus ReadSensorMapText(const QString& text, CTLXSensorMap& plan, const KnownNames& known = {},
                                        int* changedRows = nullptr);

    // The sheet names of plans in order: each plan name made a valid sheet
    // name, unique against the other sheets and the plans before it.
    static QStringList PlanSheetNames(const QStringList& planNames, const QStringList& otherSheets);

private:
    IPlanningRoot& m_root;
    int m_nChannelCount = 0;
    int m_nSlotCount = 0;
    ImportCounts m_imported;
};
