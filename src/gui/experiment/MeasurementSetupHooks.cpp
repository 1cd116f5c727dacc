/*
 * Gives the experiment property list the functions that open its sensor table, show and check
 * pictures, and test the data folder. The list reaches them through the hook table of
 * CDlgExpProperty2, so they have to be installed before its commands can use them. The sensor
 * table is modeless and looked up by its owner: one hook opens it, another builds sensor groups
 * from it while it is open, and a third destroys it.
 */
#include "gui/experiment/MeasurementSetupHooks.h"

#include "core/channels/Sensor.h"
#include "core/measurement/DaqFile.h"
#include "gui/experiment/DlgCheckExpPics.h"
#include "gui/experiment/DlgDaqPicture.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/DlgSubsystemSensorTable.h"
#include "gui/ui/DialogRunner.h"
#include "platform/ScopedHook.h"

namespace {

// The table for the property list: its subsystems, their present groups and
// the acquisition system's unit channels; an open one is brought forward.
void OpenSensorTable(CDlgExpProperty2& owner)
{
    if (CDlgSubsystemSensorTable* open = CDlgSubsystemSensorTable::GetInstance(&owner)) {
        open->raise();
        open->activateWindow();
        return;
    }
    CDlgSubsystemSensorTable* table = CDlgSubsystemSensorTable::CreateModeless(&owner, &owner);
    if (!table)
        return;
    const CExpPropertyData& data = owner.GetData();
    CSensorTableInput& input = table->GetInputData();
    for (int i = 0; i < data.GetCount(); ++i)
        input.Add(data.GetAt(i)->m_strName, data.GetAt(i)->GetGroup(), data.GetChannelManager());
    input.m_pRoot = data.GetRoot();
    table->SetSensorDatabase(data.GetSensorDatabase());
    table->Create();
    table->show();
}

} // namespace

void InstallMeasurementSetupHooks(CHookInstallations* installed)
{
    // Starts from the hooks in force, so a hook not set here keeps its value.
    CDlgExpProperty2::Hooks hooks = CDlgExpProperty2::GetHooks();
    hooks.openSensorTable = &OpenSensorTable;
    // Gives null when this owner has no open table, since the group is built from that table's
    // data.
    hooks.makeSensorGroup = [](CDlgExpProperty2& owner, const QString& name) -> std::unique_ptr<CSensorGroup> {
        CDlgSubsystemSensorTable* table = CDlgSubsystemSensorTable::GetInstance(&owner);
        return table ? table->GetDlgData().MakeSensorGroup(name) : nullptr;
    };
    hooks.destroySensorTable = [](CDlgExpProperty2& owner) { CDlgSubsystemSensorTable::DestroyInstance(&owner); };
    hooks.showPictures = [](const QString& subsystem, QWidget* parent) {
        CDlgDaqPicture pictures(subsystem, parent);
        RunDialog(pictures);
    };
    hooks.checkPictures = [](const CZuSubsystemTable& subsystems, QWidget* parent) {
        CDlgCheckExpPics check(subsystems, parent);
        check.DoModal();
    };
    // The files of a new measurement go into the project's data folder.
    hooks.checkStorage = [] { return CDAQIO::CheckDataFolder(); };
    CHookInstallations installation;
    installation.Install(&CDlgExpProperty2::SetHooks, hooks);
    installation.MoveTo(installed);
}
