#pragma once
// Shared set-up of the application tests: a temporary settings store, the
// English bundle, recording sinks and cleared start-up services.
#include "gui/app/AutomationServices.h"
#include "gui/app/VARNOApp.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

namespace app_testing {

// Points the bundle folder somewhere else for the life of the object.
class ScopedBundleFolder {
public:
    explicit ScopedBundleFolder(const QString& folder) : m_before(qgetenv("VARNO_BUNDLE_DIR"))
    {
        qputenv("VARNO_BUNDLE_DIR", folder.toLocal8Bit());
    }
    ~ScopedBundleFolder() { qputenv("VARNO_BUNDLE_DIR", m_before); }
    ScopedBundleFolder(const ScopedBundleFolder&) = delete;
    ScopedBundleFolder& operator=(const ScopedBundleFolder&) = delete;

private:
    QByteArray m_before;
};

// Installs empty start-up services; the installation puts back the ones
// before.
[[nodiscard]] CScopedHook NoStartupServices();

// Writes a project file with one DAQ project (the document's own save).
QString WriteProjectFile(const QString& folder, const QString& name);

} // namespace app_testing
