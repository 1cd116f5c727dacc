/*
 * Makes an analysis project for external data in two phases, with the subsystem chooser between
 * them. CreateAnalysisProject asks for the bands, makes the project and opens the chooser;
 * SetSources later takes the choice, asks for the RPM setup and then fills or removes the project.
 * The phases share only the project pointer, so an object that did not run the first one needs
 * SetAnalysisProject before SetSources.
 */
#include "core/planning/MkExtAnaProject.h"

#include "core/analysis/AnalysisProject.h"
#include "core/bands/OctaveManager.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/results/RPMOptions.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <vector>

using namespace PlanningIds;

CMkExtAnaProject::CMkExtAnaProject(IProjectRoot* root) : m_pRoot(root)
{
    // The target is read once, so a later change of the root's target does not reach this object.
    if (root)
        m_strTarget = root->GetTargetSubsystem();
}

CMkExtAnaProject::~CMkExtAnaProject() = default;

std::unique_ptr<COctaveManagerEx> CMkExtAnaProject::PromptBandSet()
{
    const COctaveManager* model = m_pRoot ? m_pRoot->GetOctaveManager() : nullptr;
    if (!model)
        return nullptr;
    // The model's first and last frequencies are the starting limits; an empty model set starts
    // with 0 for both.
    const int n = model->GetFreqCount();
    auto bands = std::make_unique<COctaveManagerEx>(model->GetDomainType(), n > 0 ? model->GetFreq(0) : 0.0,
                                                    n > 0 ? model->GetFreq(n - 1) : 0.0);
    const UFImportPrompts& prompts = GetUFImportPrompts();
    if (!prompts.bandSet || !prompts.bandSet(*model, *bands))
        return nullptr;
    return bands;
}

BOOL CMkExtAnaProject::CreateAnalysisProject()
{
    std::unique_ptr<COctaveManagerEx> bands = PromptBandSet();
    if (!bands || !m_pRoot)
        return FALSE;
    // The options and bands die when this function returns, so the project must not keep these
    // pointers.
    CRPMOptions options;
    m_pProject = dynamic_cast<CAnalysisProject*>(m_pRoot->CreateRpmAnalysisProject(&options, bands.get()));
    if (!m_pProject)
        return FALSE;
    OpenSubsystemChooser(ExternalAnalysisMessage, m_pProject);
    return TRUE;
}

void CMkExtAnaProject::OpenSubsystemChooser(UINT message, CAnalysisProject* project)
{
    // The chooser is given a copy of the root's table, or an empty table when there is none.
    CZuSubsystemTable all;
    if (const CZuSubsystemTable* global = m_pRoot ? m_pRoot->GetSubsystemTable() : nullptr)
        all = *global;
    const UFImportPrompts& prompts = GetUFImportPrompts();
    if (prompts.subsystemChooser)
        prompts.subsystemChooser(message, project, all);
}

BOOL CMkExtAnaProject::SetSources(const CZuSubsystemTable& chosen)
{
    if (!m_pProject)
        return FALSE;
    m_subsystems = chosen;
    m_subsystems.Add(m_strTarget);
    CRPMOptions options;
    options.SetMode(1);
    const UFImportPrompts& prompts = GetUFImportPrompts();
    // A missing prompt counts as a cancel.
    if (!prompts.rpmSetup || !prompts.rpmSetup(options)) {
        if (m_pRoot)
            m_pRoot->RemoveProjectWithTab(m_pProject);
        // Clearing the pointer makes a further SetSources call stop at the first check instead of
        // using the removed project.
        m_pProject = nullptr;
        return FALSE;
    }
    m_pProject->SetRPMOptions(options);
    m_pProject->CalcInputEnergyFromExternalData(m_subsystems);
    // Nothing was computed: the input energies made wait for the external
    // data, and the message says so with what was made.
    std::vector<double> points;
    options.GetRpmPoints(points);
    AfxMessageBox(FormatResString(AnalysisIds::ExternalEnergiesEmpty,
                                  {m_pProject->GetName(), m_subsystems.GetCount(), static_cast<int>(points.size())}),
                  MB_OK | MB_ICONINFORMATION);
    return TRUE;
}
