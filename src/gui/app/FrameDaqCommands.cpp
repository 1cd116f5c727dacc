// The main frame's DAQ project commands: acquisition settings, run set-up,
// calculation options, recalculation of a project or of one group, and a
// new DAQ project.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

#include "core/bands/OctaveManager.h"
#include "core/common/ProjectShortcuts.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <cmath>

namespace {

CVARNOApp::Services& Slots() { return CVARNOApp::GetServices(); }

// Pulse and engine counts closer than this count as unchanged.
constexpr float kCountTolerance = 1.1920929e-7f;

void MarkModified()
{
    if (CVARNODoc* doc = GetOpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

} // namespace

BOOL CMainFrame::EditDAQSettings(CDaqProject* project, BOOL isNew)
{
    if (!project || !Slots().editDaqConfig)
        return FALSE;
    if (isNew && !(Slots().connectTlxSystem && Slots().connectTlxSystem(0, 0)))
        return FALSE;
    CDAQConfig* config = project->GetDAQConfig();
    DaqConfigForm form;
    form.readOnly = !isNew;
    form.channelCount = GetProjectChannelCount();
    form.maxFrequency = config->GetMaxFrequency();
    form.samplingFrequency = config->GetSamplingFrequency();
    form.limitFrequency = config->GetLimitFrequency();
    form.pulseChannel = config->GetPulseChannel();
    form.detectionPercent = config->GetDetectionLevel() * 100.0f;
    form.pulseCount = config->GetPulseCount();
    form.engineCount = config->GetEngineCount();
    if (!Slots().editDaqConfig(form, this))
        return FALSE;
    if (isNew) {
        config->SetMaxFrequency(form.maxFrequency);
        config->SetSamplingFrequency(form.samplingFrequency);
        config->SetLimitFrequency(form.limitFrequency);
        config->SetPulseChannel(form.pulseChannel);
        config->SetDetectionLevel(form.detectionPercent * 0.01f);
        return TRUE;
    }
    // Only the RPM detection factors may change on an existing project.
    bool changed = false;
    if (std::fabs(form.pulseCount - config->GetPulseCount()) >= kCountTolerance) {
        config->SetPulseCount(form.pulseCount);
        changed = true;
    }
    if (std::fabs(form.engineCount - config->GetEngineCount()) >= kCountTolerance) {
        config->SetEngineCount(form.engineCount);
        changed = true;
    }
    if (!changed)
        return TRUE;
    MarkModified();
    CZuSubsystemTable withResults;
    if (project->GetSubsystemsWithResults(withResults) == 0)
        return TRUE;
    if (AfxMessageBox(FrameIds::RecalculateQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    RecalculateDAQProject();
    return TRUE;
}

BOOL CMainFrame::EditDAQRunSetup(CDaqProject* project, BOOL isNew)
{
    if (!project || !Slots().editEngineRotation)
        return FALSE;
    CDAQConfig* config = project->GetDAQConfig();
    RunSetupForm form;
    form.mode = isNew ? 0 : 2;
    form.project = project;
    form.startRpm = config->GetStartRpm();
    form.endRpm = config->GetEndRpm();
    form.rpmStep = config->GetRpmStep();
    form.recordLength = static_cast<int>(config->GetRecordLength());
    form.fixedRpm = config->GetFixedRpm();
    form.roundedRecordLength = config->GetRoundedRecordLength();
    form.rpmMode = config->GetRpmMode();
    form.gearCount = config->GetGearCount();
    if (!Slots().editEngineRotation(form, this))
        return FALSE;
    config->SetStartRpm(form.startRpm);
    config->SetEndRpm(form.endRpm);
    config->SetRpmStep(form.rpmStep);
    config->SetRecordLength(static_cast<float>(form.recordLength));
    config->SetFixedRpm(form.fixedRpm);
    config->SetRoundedRecordLength(form.roundedRecordLength);
    config->SetRpmMode(form.rpmMode);
    config->SetGearCount(form.gearCount);
    MarkModified();
    return TRUE;
}

BOOL CMainFrame::EditCalcOptions(CDaqProject* project, BOOL isNew)
{
    if (!project)
        return FALSE;
    const int orderTracking = GetOptionInt(FrameIds::OptOrderTracking);
    CCalcOptions* options = project->GetCalcOptions();
    const CDAQConfig* config = project->GetDAQConfig();
    const int rpmMode = config->GetRpmMode();
    const int blockMode = config->GetBlockMode();

    CPSheetAnaOptions sheet(FrameIds::CalcOptionsTitle, this);
    if (project->GetKind() != ElementKind::ExternalDaqProject) {
        auto* calc = new CPPageCalcOptions;
        calc->SetCalcOptions(options);
        calc->SetReadOnly(!isNew);
        sheet.AddPage(calc);
        if (rpmMode == 0 || blockMode == 0) {
            auto* band = new CPPageBandAve;
            band->SetMaxFreq(config->GetMaxFrequency());
            band->SetSamplingFreq(config->GetSamplingFrequency());
            band->SetCalcOptions(options);
            band->SetDisplayFlags((rpmMode == 0 ? 0x100 : 0x200) | (isNew ? 2 : 1) | (blockMode == 0 ? 0x10 : 0x20));
            sheet.AddPage(band);
        }
        if (orderTracking == 1) {
            auto* orders = new CPPageOrderTracking;
            orders->SetCalcOptions(options);
            orders->SetReadOnly(!isNew);
            sheet.AddPage(orders);
        }
    }
    auto* octave = new CPPageOctave;
    octave->SetReadOnly(!isNew);
    octave->SetOctaveManagers(project->GetOctaveManager(), project->GetOctaveManagerEx());
    sheet.AddPage(octave);
    const bool ok = sheet.DoModal() == QDialog::Accepted;
    if (ok && isNew)
        MarkModified();
    return ok ? TRUE : FALSE;
}

void CMainFrame::RecalculateDAQProject()
{
    auto* project = dynamic_cast<CDaqProject*>(SelectedProject());
    if (!project)
        return;
    const int orderTracking = GetOptionInt(FrameIds::OptOrderTracking);
    CCalcOptions* options = project->GetCalcOptions();
    const CDAQConfig* config = project->GetDAQConfig();
    const int rpmMode = config->GetRpmMode();
    const int blockMode = config->GetBlockMode();

    CPSheetAnaOptions sheet(FrameIds::CalcOptionsTitle, this);
    if (project->GetKind() != ElementKind::ExternalDaqProject) {
        auto* calc = new CPPageCalcOptions;
        calc->SetCalcOptions(options);
        sheet.AddPage(calc);
        if (rpmMode == 0) {
            auto* band = new CPPageBandAve;
            band->SetMaxFreq(config->GetMaxFrequency());
            band->SetSamplingFreq(config->GetSamplingFrequency());
            band->SetCalcOptions(options);
            int flags = 0x222;
            if (blockMode == 0)
                flags -= 0x10;
            if (rpmMode == 0)
                flags -= 0x100;
            band->SetDisplayFlags(flags);
            sheet.AddPage(band);
        }
        if (orderTracking == 1) {
            auto* orders = new CPPageOrderTracking;
            orders->SetCalcOptions(options);
            sheet.AddPage(orders);
        }
        auto* octave = new CPPageOctave;
        octave->SetOctaveManagers(project->GetOctaveManager(), project->GetOctaveManagerEx());
        sheet.AddPage(octave);
    }
    auto* target = new CPPageTargetLP;
    target->SetDaqProject(project);
    sheet.AddPage(target);
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    BOOL all = FALSE;
    if (GetOptionInt(FrameIds::OptAskApplyToAll) != 0)
        all = AfxMessageBox(FrameIds::ApplyToAllQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
    CMElementList experiments;
    project->ApplyCalcOptionsToExperiments(experiments, options, &target->GetSelection(), all);
    {
        CWaitCursor wait;
        project->Recalculate(experiments, TRUE);
    }
    MarkModified();
}

void CMainFrame::RecalculateGroup()
{
    auto* group = dynamic_cast<CVARNOExp*>(SelectedElement());
    auto* owner = group ? dynamic_cast<CDaqProject*>(group->GetOwner()) : nullptr;
    if (!owner || owner->GetKind() != ElementKind::ExternalDaqProject)
        return;
    CMElementList experiments;
    if (group->GetCheckedExperiments(experiments) == 0)
        return;
    std::vector<CCalcOptions*> records;
    for (CMElement* e : experiments)
        if (auto* experiment = dynamic_cast<CDAQExperiment*>(e))
            if (CCalcOptions* options = experiment->GetCalcOptions())
                records.push_back(options);
    CPSheetAnaOptions sheet(FrameIds::CalcOptionsTitle, this);
    auto* page = new CPPageLocalPoint;
    page->SetLocalPointOptions(records);
    sheet.AddPage(page);
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    {
        CWaitCursor wait;
        owner->Recalculate(experiments, TRUE);
    }
    MarkModified();
}

void CMainFrame::NewDAQProject()
{
    CVARNODoc* doc = GetOpenProjectDocument();
    if (!doc || !Slots().chooseDaqSystem)
        return;
    // Universal files come in as an external DAQ project of their own (1),
    // the acquisition system (0) makes a DAQ project here.
    if (Slots().chooseDaqSystem(this) != 0)
        return;
    CDaqProject* project = doc->AddDaqProject();
    if (!project)
        return;
    CVARNOProject* root = doc->GetProject();
    if (root->GetDAQConfig())
        project->GetDAQConfig()->Copy(*root->GetDAQConfig());
    if (const COctaveManager* bands = root->GetOctaveManager(); bands && bands->GetFreqCount() > 0)
        project->GetDAQConfig()->SetMaxFrequency(static_cast<float>(bands->GetFreq(bands->GetFreqCount() - 1)));
    if (!EditDAQSettings(project, TRUE) || !EditCalcOptions(project, TRUE) || !EditDAQRunSetup(project, TRUE))
        doc->RemoveProject(project);
}
