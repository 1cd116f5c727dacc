// The main frame's DAQ project commands: acquisition settings, run set-up,
// calculation options, recalculation of a project or of one group, and a
// new DAQ project.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/Features.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VARNOApp.h"

#include "core/bands/OctaveManager.h"
#include "core/common/ProjectShortcuts.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqSettingsDialogs.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"
#include "gui/ui/WaitCursor.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QByteArray>

#include <cmath>

namespace {

// Pulse and engine counts closer than this count as unchanged.
constexpr float kCountTolerance = 1.1920929e-7f;

void MarkModified()
{
    if (CVARNODoc* doc = GetOpenProjectDocument())
        doc->SetModifiedFlag(TRUE);
}

// Marks the project modified when the DAQ project's stored form is no longer
// the one before a command: a command that changed nothing leaves it as it was.
void MarkModifiedIfChanged(CDaqProject& project, const QByteArray& before)
{
    if (before.isEmpty() || project.StoredBytes() != before)
        MarkModified();
}

// Every ticked experiment of the DAQ project, in tree order.
CMElementList TickedExperiments(const CDaqProject& project)
{
    CMElementList all;
    project.Find(ElementKind::Experiment, all, TRUE);
    CMElementList ticked;
    for (CMElement* e : all)
        if (auto* experiment = dynamic_cast<CDAQExperiment*>(e); experiment && experiment->GetCheck() == 1)
            ticked.Add(experiment);
    return ticked;
}

} // namespace

BOOL CMainFrame::EditDAQSettings(CDaqProject* project, BOOL isNew)
{
    if (!project)
        return FALSE;
    if (isNew && !MakeAcqSystemReady(0, 0))
        return FALSE;
    CDAQConfig* config = project->GetDAQConfig();
    CDlgDAQConfig dlg(this);
    dlg.m_bRestricted = isNew ? 0 : 1;
    dlg.m_nChannelCount = GetProjectChannelCount();
    dlg.m_fMaxFrequency = config->GetMaxFrequency();
    dlg.m_fSamplingFrequency = config->GetSamplingFrequency();
    dlg.m_fLimitFrequency = config->GetLimitFrequency();
    dlg.m_nPulseChannel = config->GetPulseChannel();
    dlg.m_fDetectionLevel = config->GetDetectionLevel() * 100.0f;
    dlg.m_fPulseCount = config->GetPulseCount();
    dlg.m_fEngineCount = config->GetEngineCount();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (isNew) {
        config->SetMaxFrequency(dlg.m_fMaxFrequency);
        config->SetSamplingFrequency(dlg.m_fSamplingFrequency);
        config->SetLimitFrequency(dlg.m_fLimitFrequency);
        config->SetPulseChannel(dlg.m_nPulseChannel);
        config->SetDetectionLevel(dlg.m_fDetectionLevel * 0.01f);
        return TRUE;
    }
    // Only the RPM detection factors may change on an existing project.
    bool changed = false;
    if (std::fabs(dlg.m_fPulseCount - config->GetPulseCount()) >= kCountTolerance) {
        config->SetPulseCount(dlg.m_fPulseCount);
        changed = true;
    }
    if (std::fabs(dlg.m_fEngineCount - config->GetEngineCount()) >= kCountTolerance) {
        config->SetEngineCount(dlg.m_fEngineCount);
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
    if (!project)
        return FALSE;
    CDAQConfig* config = project->GetDAQConfig();
    CDlgEngineRotationSetup dlg(isNew ? 0 : 2, this);
    dlg.SetDaqProject(project);
    dlg.m_nStartRpm = config->GetStartRpm();
    dlg.m_nEndRpm = config->GetEndRpm();
    dlg.m_nRpmStep = config->GetRpmStep();
    dlg.m_nRecordLength = static_cast<int>(config->GetRecordLength());
    dlg.m_nFixedRpm = config->GetFixedRpm();
    dlg.m_fFixedTime = config->GetRoundedRecordLength();
    dlg.m_nRpmMode = config->GetRpmMode();
    dlg.m_fGearFactor = config->GetGearCount();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The set-up of an existing project is only shown: its OK writes
    // nothing back (a length stored again would be rounded anew).
    if (!isNew)
        return TRUE;
    config->SetStartRpm(dlg.m_nStartRpm);
    config->SetEndRpm(dlg.m_nEndRpm);
    config->SetRpmStep(dlg.m_nRpmStep);
    config->SetRecordLength(static_cast<float>(dlg.m_nRecordLength));
    config->SetFixedRpm(dlg.m_nFixedRpm);
    config->SetRoundedRecordLengthAsTold(dlg.m_fFixedTime);
    config->SetRpmMode(dlg.m_nRpmMode);
    config->SetGearCount(dlg.m_fGearFactor);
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
        calc->SetSamplingFreq(config->GetSamplingFrequency());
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
    // The recalculation tracks orders as the option says, or, unset, when
    // the project holds order results: the order list it will make them
    // with is shown.
    const int orderTracking = OrderTrackingOptionFor(project);
    CCalcOptions* options = project->GetCalcOptions();
    const CDAQConfig* config = project->GetDAQConfig();
    const int rpmMode = config->GetRpmMode();
    const int blockMode = config->GetBlockMode();

    CPSheetAnaOptions sheet(FrameIds::CalcOptionsTitle, this);
    if (project->GetKind() != ElementKind::ExternalDaqProject) {
        auto* calc = new CPPageCalcOptions;
        calc->SetCalcOptions(options);
        calc->SetSamplingFreq(config->GetSamplingFrequency());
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
    const QByteArray before = project->StoredBytes();
    if (sheet.DoModal() != QDialog::Accepted)
        return;
    // Without measured data nothing can be recalculated: the experiments
    // keep their results and the options they were calculated with.
    if (project->GetKind() != ElementKind::ExternalDaqProject) {
        bool nothing = false;
        CoreStatus putRight;
        {
            CWaitCursor wait;
            nothing = project->HoldsNoMeasuredData(&putRight);
        }
        // Files put right as they were read (a save of one cut short) are told.
        if (putRight.id() != 0)
            ShowStatus(putRight);
        if (nothing) {
            AfxMessageBox(FormatResString(FrameIds::NothingToRecalculate, {project->GetName()}), MB_OK | MB_ICONINFORMATION);
            // Only the options set in the sheet may have changed.
            MarkModifiedIfChanged(*project, before);
            return;
        }
    }
    BOOL all = FALSE;
    if (GetOptionInt(FrameIds::OptAskApplyToAll) != 0)
        all = AfxMessageBox(FrameIds::ApplyToAllQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
    CMElementList changed;
    project->ApplyCalcOptionsToExperiments(changed, options, &target->GetSelection(), all);
    // The project's recalculation recalculates every ticked experiment, as
    // the experiment window's does its own, also those whose options stayed:
    // their results follow the project's present settings (its pulse and
    // engine counts among them), and a file that cannot be read is told.
    const CMElementList experiments = TickedExperiments(*project);
    {
        CWaitCursor wait;
        project->Recalculate(experiments, TRUE);
    }
    MarkModifiedIfChanged(*project, before);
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
    if (!doc)
        return;
    // Universal files come in as an external DAQ project of their own (1),
    // the acquisition system (0) makes a DAQ project here.
    if (feature::ChooseDaqSystem(*m_app) != 0)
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
