// The program: the one QApplication and the application object that starts it.
#include "gui/app/AutomationServices.h"
#include "gui/app/GuardedApplication.h"
#include "gui/app/VARNOApp.h"

#include <clocale>

int main(int argc, char** argv)
{
    CGuardedApplication app(argc, argv);
    // Numbers in files and texts always use the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanne"));
    QCoreApplication::setApplicationName(QStringLiteral("VARNO"));

    // The automation server and the clients of the sibling programs.
    InstallAutomationServices();

    int rc = 1;
    {
        CVARNOApp theApp;
        if (theApp.InitInstance(app.arguments().mid(1)))
            rc = app.exec();
        theApp.ExitInstance();
    }
    return rc;
}
