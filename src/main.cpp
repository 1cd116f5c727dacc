// The program: loads its language bundle and shows the main window.
#include "gui/ui/WidgetUiSink.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QApplication>
#include <clocale>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers in files and texts always use the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QString::fromLatin1(kRegistryKey));
    QCoreApplication::setApplicationName(QStringLiteral("VARNO"));

    CWidgetUiSink ui;
    SetUiSink(&ui);

    // The bundle of the stored language; without it the program cannot run.
    if (!SetLanguage(ReadLanguage()))
        return 1;
    QString title;
    if (LoadResString(Ids::AppTitle, title))
        SetAppName(title);

    QMainWindow window;
    ui.SetParent(&window);
    window.setWindowTitle(AppName());
    window.resize(1024, 700);
    window.show();
    const int rc = app.exec();
    SetUiSink(nullptr);
    return rc;
}
