#pragma once
// Shared pieces of the project tests: a project window that records what it
// is told, fixed time zone and module information, and hand-written
// project-file bytes.
#include "core/projectbase/ProjectWindow.h"
#include "core/project/VARNOProject.h"
#include "platform/ModuleInfo.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

namespace project_test {

// Records every call; at each removal it notes how many child projects the
// root still holds, so tests can see that tabs go before projects.
class RecordingProjectWindow : public IProjectWindow {
public:
    explicit RecordingProjectWindow(const CVARNOProject* root = nullptr) : m_root(root) {}
    void SetRoot(const CVARNOProject* root) { m_root = root; }

    LRESULT AddElement(int tab, CMElement* element) override;
    LRESULT RemoveElement(int tab, CMElement* element) override;
    void AddProjectTab(CBaseProject* project) override;
    void RemoveTab(int index) override;
    void RemoveAllTabs() override;
    void ActivateTab(int index) override;

    QStringList calls;       // "add 0 name", "tab DAQ1", "remove-tab 1 (3 projects)", ...
    QStringList tabs;        // tab names now shown
    int activeTab = -2;

private:
    QString ProjectsLeft() const;
    const CVARNOProject* m_root;
};

// UTC as the local time zone, and a program file "varno" with a known
// modification time and version words, for the life of the object.
class FixedProgram {
public:
    static constexpr std::int64_t kModuleTime = 1704164645; // 2024-01-02 03:04:05 UTC
    FixedProgram();
    ~FixedProgram();
    const CModuleInfo& info() const { return *m_info; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CModuleInfo> m_info;
    CScopedHook m_override;
    QByteArray m_tzBefore;
};

// The object items of a hand-written root block of version 8, each
// replaceable by name: "options", "children", "sources", "sensors",
// "daqconfig", "channeldb", "unitlists", "sensormaps", "assignment",
// "rootprops", "docprops", "history".
// The version byte can be set to write an older block with the same items
// (the caller replaces the items whose form differs).
// The DAQ project's own fields after its base part: acquisition settings,
// calculation options, channel count, an empty band list and empty
// database-check settings.
QByteArray DaqProjectFields();
QByteArray ProjectFileV8(const std::map<std::string, QByteArray>& replace = {}, int version = 8);
// A version-4 root block and nothing after it.
QByteArray ProjectFileV4();

// Writes bytes to a file; fails the test when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace project_test
