#pragma once
// The program's automation: the server of the application object on the
// session bus (interactive start and start by a client), the start-up
// version check of MARLO and the notification of the client.
#include "core/project/AutomationObjects.h"
#include "platform/Types.h"

#include <QString>
#include <functional>

class CAutomationServer;

// What the program's start and end ask of the automation server, the
// data-checking program MARLO and the update check. main() installs the
// real ones; tests leave them empty or count the calls. An empty function
// stands for a service that is absent.
struct StartupServices {
    // Creates the automation object of an interactive start and registers
    // it as the running object; true when one was made.
    std::function<bool()> createAutomationObject;
    // Revokes the registration and releases the automation object.
    std::function<void()> releaseAutomationObject;
    // Offers the application object to the client that started the program
    // with "/Automation" or "/Embedding".
    std::function<bool()> registerClassFactories;
    // The version text of MARLO; empty when it cannot be started.
    std::function<QString()> marloVersionText;
    // The automatic update check (host path, home page path).
    std::function<void(const QString&, const QString&)> autoUpdateCheck;
    // Tells the automation client that started the program (WM_USER with
    // that wParam); false when there is no client window.
    std::function<bool(WPARAM)> notifyAutomationClient;
};
StartupServices& GetStartupServices();

// Fills the start-up services with the automation server and MARLO.
void InstallAutomationServices();
// The server in use, null before start-up made one.
CAutomationServer* GetAutomationServer();
// What AppProxy asks of the application, answered by the running application.
AppProxyHost MakeAppProxyHost();
