// The acquisition feature: test noise, the acquisition system's readiness
// and the unit and connection dialogs.
#include "gui/app/Features.h"

#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/SoundOutput.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

CHookInstallations InstallAcquisitionFeature(CVARNOApp& app)
{
    CHookInstallations hooks;
    // Test noise plays through Qt Multimedia; experiments read the acquisition's input ranges.
    InstallAcquisitionServices(&hooks);
    // Readiness: the connection, asked for in front of the main window.
    hooks.Install(SetAcqReadyCheck,
                  [&app](int force, int ask) { return ConnectTLXSystem(force, ask, app.GetMainFrame()); });
    return hooks;
}

void feature::RegisterUnits(CVARNOApp& app, QWidget* parent)
{
    RunRegTLXOmraDialog(app.GetRootProject(), parent);
}

void feature::ShowConnectionDialog(QWidget* parent)
{
    RunConnectionCommand(parent);
}
