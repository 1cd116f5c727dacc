#pragma once
// An analysis project made without a DAQ project, for external data: the
// band set is asked first, the subsystems whose input energies are wanted
// are chosen in a modeless chooser that reports back through the main
// frame (message 0x241C), and then the RPM list is asked and the input
// energies are made. The dialogs are those of UFImportPrompts.
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <memory>

class CAnalysisProject;
class COctaveManagerEx;
class IProjectRoot;

namespace PlanningIds {
constexpr UINT ExternalAnalysisMessage = 0x241C;
} // namespace PlanningIds

class CMkExtAnaProject {
public:
    explicit CMkExtAnaProject(IProjectRoot* root);
    ~CMkExtAnaProject();

    // Band set and analysis project, then the chooser; TRUE when the
    // analysis project was made.
    BOOL CreateAnalysisProject();
    // The chosen subsystems for the analysis project (set by the caller);
    // TRUE when the project was kept, FALSE (project removed) on cancel.
    BOOL SetSources(const CZuSubsystemTable& chosen);

    // The new band set over the model's, or null when cancelled.
    std::unique_ptr<COctaveManagerEx> PromptBandSet();
    void OpenSubsystemChooser(UINT message, CAnalysisProject* project);

    CAnalysisProject* GetAnalysisProject() const { return m_pProject; }
    void SetAnalysisProject(CAnalysisProject* project) { m_pProject = project; }
    const CZuSubsystemTable& GetSubsystemTable() const { return m_subsystems; }

private:
    IProjectRoot* m_pRoot;
    CAnalysisProject* m_pProject = nullptr;
    QString m_strTarget;
    CZuSubsystemTable m_subsystems;
};
