#pragma once
// Adds subsystems to an experiment plan: the user ticks subsystems of the
// project that have local points, sees the channels (and, for a plan of the
// multi-slot system, the units) they need against those free, and OK adds
// their local points to the plan. Modal; the plan changes only on OK.
#include "platform/Types.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class CExpPlan;
class CExtUFDaqProject;
class CHookInstallations;
class CSensorAssignment;
class CTLXSensorMap;
class CVARNOProject;
class QCheckBox;
class QLabel;
class QTreeWidget;

namespace AddSubsystemIds {
constexpr UINT NoFreeChannels = 6235;
constexpr UINT NoFreeUnits = 6236;
constexpr UINT DoesNotFit = 7117; // "%s": the subsystem
// Captions and labels.
constexpr UINT Caption = 22646;
constexpr UINT ShowPlannedText = 22647;
constexpr UINT TickAllText = 22648;
constexpr UINT ChannelsLabel = 22649;
constexpr UINT UnitsLabel = 22650;
} // namespace AddSubsystemIds

// Where the subsystems come from: the project's subsystems in order, the
// assignment that holds their local points, and whether a plan of the
// project's plan list carries a subsystem already.
struct AddSubsystemSource {
    QStringList subsystems;
    const CSensorAssignment* assignment = nullptr;
    std::function<bool(const QString&)> planned;

    // The root project's subsystems, assignment and plans.
    static AddSubsystemSource OfRoot(const CVARNOProject& root);
    // For the plans of an external DAQ project: its root's subsystems, the
    // target and the subsystems of its node table (the points its files
    // measure), the root's assignment, and the plans of its own plan list.
    static AddSubsystemSource OfExtProject(CExtUFDaqProject& project);
};

class CDlgExpPlanAddSubsystem : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4086,
        IDC_CHANNELS = 2071,
        IDC_UNITS = 2072,
        IDC_UNITS_LABEL = 2073,
        IDC_LIST = 3164,
        IDC_SHOW_ALL = 3049,
        IDC_TICK_ALL = 3046,
    };

    explicit CDlgExpPlanAddSubsystem(AddSubsystemSource source, QWidget* parent = nullptr);

    // The plan to extend; fills the list (planned subsystems hidden).
    void SetPlan(CExpPlan* plan);

    // The subsystems with a record in the assignment, the planned ones only
    // when showAll; in reverse order of the project's list, unticked.
    void FillList(bool showAll);
    // Needed against free channels (and units) in the two texts.
    void UpdateCounts();
    void TickAll(bool tick);

    int GetFreeChannels() const { return m_nFreeChannels; }
    int GetFreeUnits() const { return m_nFreeUnits; }
    int GetNeededChannels() const { return m_nNeededChannels; }
    int GetNeededUnits() const { return m_nNeededUnits; }

    QTreeWidget* List() const { return m_list; }
    QLabel* ChannelText() const { return m_channels; }
    QLabel* UnitText() const { return m_units; }
    QCheckBox* ShowAllBox() const { return m_showAll; }
    QCheckBox* TickAllBox() const { return m_tickAll; }

    // Checks the free room and adds the ticked subsystems; stays open when
    // the room is too small or the plan refuses one.
    void accept() override;

private:
    AddSubsystemSource m_source;
    CExpPlan* m_plan = nullptr;
    CTLXSensorMap* m_unitPlan = nullptr;
    int m_nFreeChannels = 0;
    int m_nFreeUnits = 0;
    int m_nNeededChannels = 0;
    int m_nNeededUnits = 0;
    QTreeWidget* m_list;
    QLabel* m_channels;
    QLabel* m_units;
    QLabel* m_unitsLabel;
    QCheckBox* m_showAll;
    QCheckBox* m_tickAll;
};

// Installs the dialog for the plan map of the open project and for the
// plan editor of external DAQ projects; with installed, the ones before
// come back when those go.
void InstallPlanAddSubsystemDialogs(std::function<CVARNOProject*()> openRoot, CHookInstallations* installed = nullptr);
