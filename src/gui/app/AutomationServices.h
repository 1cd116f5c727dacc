#pragma once
// The program's automation: the server of the application object on the
// session bus (interactive start and start by a client), the start-up
// version check of MARLO and the notification of the client.
#include "core/project/AutomationObjects.h"

class CAutomationServer;

// Fills the automation services of the application (CVARNOApp::Services).
void InstallAutomationServices();
// The server in use, null before start-up made one.
CAutomationServer* GetAutomationServer();
// What AppProxy asks of the application, answered by the running application.
AppProxyHost MakeAppProxyHost();
