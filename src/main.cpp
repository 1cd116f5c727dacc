// The program: loads its language bundle and shows the main window.
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(kRegistryKey));
    QCoreApplication::setApplicationName(QStringLiteral("VARNO"));

    const int language = ReadLanguage();
    auto bundle = CResourceBundle::Load(BundleFolder() + QLatin1Char('/') + BundleFileName(language));
    if (!bundle) {
        QMessageBox::critical(nullptr, QStringLiteral("VARNO"), QStringLiteral("Failed to load the resource dll."));
        return 1;
    }
    SetCurrentBundle(std::move(bundle));
    QString title;
    if (LoadResString(Ids::AppTitle, title))
        SetAppName(title);

    QMainWindow window;
    window.setWindowTitle(AppName());
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
