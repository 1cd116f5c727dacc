/*
 * Runs the preprocessing wizard: a menu of step buttons, the modal step dialogs four of them open,
 * and the import the fifth starts. A click reaches RunStep, which builds the step dialog as a
 * local and shows it through RunStepDialog; the action chosen there runs first and the dialog then
 * closes. The menu and its steps share a project pointer that can go stale, so the menu hands it
 * out only after looking it up in the open document. If the project closes while a step runs, the
 * menu leaves the registry at once but is deleted only after RunStep has returned.
 */
#include "gui/planning/DlgWizHALVMenu.h"

#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgAssignGlobalNode.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/ui/ColorButton.h"
#include "gui/ui/ControlRules.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WizardIds;

namespace {

constexpr COLORREF kBlack = MakeColorRef(0, 0, 0);
constexpr COLORREF kMenuFace = MakeColorRef(158, 160, 238);
constexpr COLORREF kStepFace = MakeColorRef(204, 158, 255);
constexpr COLORREF kStepBack = MakeColorRef(153, 204, 255);
constexpr int kMenuSteps = 6;

// Texts: the menu's caption and step buttons, the step dialogs' captions
// and actions.
constexpr UINT kMenuCaption = 22831;
// Entry i labels the button of command FirstStep + i, so the order here has to follow the order of
// the commands.
constexpr UINT kMenuStepTexts[kMenuSteps] = {22832, 22833, 22834, 22835, 22836, 22837};
constexpr UINT kSensorConfigCaption = 22838;
constexpr UINT kSensorAssignCaption = 22839;
constexpr UINT kGlobalNodeCaption = 22840;
constexpr UINT kExpPlanCaption = 22841;
constexpr UINT kSensorWorkbook = 22842;
constexpr UINT kSensorText = 22843;
constexpr UINT kSensorWindow = 22844;
constexpr UINT kAssignFromFile = 22845;
constexpr UINT kAssign = 22846;
constexpr UINT kNodesFromFile = 22847;
constexpr UINT kNodes = 22848;
constexpr UINT kMaxChannels = 22849;
constexpr UINT kNewPlan = 22850;
constexpr UINT kPlanList = 22851;

// A COLORREF holds red in its lowest byte: kMenuFace, made from (158, 160, 238), gives 158 from
// the low byte, 160 after a shift by 8 and 238 after a shift by 16.
QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// True only while the project is still listed in the open document; a null project, no open
// document or a document without a project gives false. Held pointers go through this before use,
// since the project may have closed since they were stored.
bool IsLive(const CExtUFDaqProject* project)
{
    CVARNODoc* doc = GetOpenProjectDocument();
    return project && doc && doc->GetProject() && doc->GetProject()->IndexOfProject(project) >= 0;
}

// An action of a step that opens a window of another library.
std::function<void()> Opener(int step, CExtUFDaqProject* project, QWidget* parent)
{
    // The parent is the step's own parent, not the step: the step is a local of RunStep and ends
    // soon after the action.
    return [step, project, parent] { OpenPreprocessingStep(step, project, parent); };
}

} // namespace

// ---------------------------------------------------------------- step dialogs

CDlgWizStep::CDlgWizStep(UINT templateId, UINT captionId, COLORREF okFace, QWidget* parent)
    : CZuDlgWizard(templateId, parent), m_ok(new CColorButton(kBlack, okFace, this))
{
    // The step dialogs live on the stack of RunStep, so closing one must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);
    setWindowTitle(ResString(captionId));
    SetBackgroundBrush(QBrush(ToQColor(kStepBack)));
    m_ok->setText(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("button%1").arg(IDOK));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_ok);
}

// Commands are numbered in the order of the calls: the first action gets FirstStep, the third
// FirstStep + 2. The size of m_actions is the new index for the command, the layout and both
// vectors alike, so the button is inserted before it is pushed; it lands below the earlier actions
// and above the stretch and OK.
void CDlgWizStep::AddAction(UINT textId, std::function<void()> action, bool enabled)
{
    const UINT command = FirstStep + static_cast<UINT>(m_actions.size());
    auto* button = new QPushButton(ResString(textId), this);
    button->setObjectName(QStringLiteral("button%1").arg(command));
    button->setEnabled(enabled);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(static_cast<int>(m_actions.size()), button);
    m_actions.push_back(button);
    m_handlers.push_back(std::move(action));
    connect(button, &QPushButton::clicked, this, [this, command] { RunAction(command); });
}

QPushButton* CDlgWizStep::Action(UINT command) const
{
    // For a command below FirstStep the unsigned difference wraps to a huge value; the result is
    // used only after the range test.
    const std::size_t i = command - FirstStep;
    return command >= FirstStep && i < m_actions.size() ? m_actions[i] : nullptr;
}

void CDlgWizStep::RunAction(UINT command)
{
    QPushButton* button = Action(command);
    if (!button || !button->isEnabled())
        return;
    // A copy: the handler may outlive nothing of this dialog but its result.
    const std::function<void()> handler = m_handlers[command - FirstStep];
    if (handler)
        handler();
    // The step closes after its action whatever came of it, even when the handler returned early.
    accept();
}

CDlgWizSensorConfig::CDlgWizSensorConfig(QWidget* parent)
    : CDlgWizStep(SensorConfig, kSensorConfigCaption, kMenuFace, parent)
{
    using namespace PreprocessingStep;
    // Without an open project nothing opens; the step closes all the same.
    const bool open = GetOpenProjectDocument() != nullptr;
    auto when = [open, this](int step) {
        return [open, step, this] {
            if (open)
                OpenPreprocessingStep(step, nullptr, parentWidget());
        };
    };
    // A button stays disabled when no opener exists for its step; whether a project is open is
    // tested only on the click.
    AddAction(kSensorWorkbook, when(SensorWorkbookImport), HasPreprocessingStepOpener(SensorWorkbookImport));
    AddAction(kSensorText, when(SensorTextImport), HasPreprocessingStepOpener(SensorTextImport));
    AddAction(kSensorWindow, when(SensorWindow), HasPreprocessingStepOpener(SensorWindow));
}

CDlgWizSensorAssign::CDlgWizSensorAssign(QWidget* parent)
    : CDlgWizStep(SensorAssign, kSensorAssignCaption, kStepFace, parent)
{
    using namespace PreprocessingStep;
    AddAction(kAssignFromFile, Opener(SensorAssignmentFromFile, nullptr, parent),
              HasPreprocessingStepOpener(SensorAssignmentFromFile));
    AddAction(kAssign, Opener(SensorAssignment, nullptr, parent), HasPreprocessingStepOpener(SensorAssignment));
}

CDlgWizGlobalNode::CDlgWizGlobalNode(CExtUFDaqProject* project, QWidget* parent)
    : CDlgWizStep(GlobalNode, kGlobalNodeCaption, kStepFace, parent), m_pProject(project)
{
    // These actions run in this class rather than through an opener, so a project is all they need
    // to be enabled.
    AddAction(kNodesFromFile, [this] { Assign(true); }, project != nullptr);
    AddAction(kNodes, [this] { Assign(false); }, project != nullptr);
}

void CDlgWizGlobalNode::Assign(bool load)
{
    // The project was live when the step was built but may have closed before the click.
    if (!IsLive(m_pProject))
        return;
    CDlgAssignGlobalNode dlg(m_pProject->GetNodeTable(), parentWidget());
    // A load that fails ends the action before the grid is shown, and the document is not marked
    // as modified.
    if (load && !dlg.LoadNodeTable())
        return;
    // The grid shows what the file brought.
    if (load)
        dlg.Refresh();
    // The document is fetched again after the dialog, as it may have closed while the dialog was
    // open.
    if (RunDialog(dlg) == QDialog::Accepted)
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
}

CDlgWizExpPlan::CDlgWizExpPlan(CExtUFDaqProject* project, QWidget* parent)
    : CDlgWizStep(ExpPlan, kExpPlanCaption, kStepFace, parent), m_pProject(project)
{
    using namespace PreprocessingStep;
    const bool has = project != nullptr;
    AddAction(kMaxChannels, Opener(MaxChannels, project, parent), has && HasPreprocessingStepOpener(MaxChannels));
    AddAction(kNewPlan, Opener(NewPlan, project, parent), has && HasPreprocessingStepOpener(NewPlan));
    AddAction(kPlanList, Opener(PlanList, project, parent), has && HasPreprocessingStepOpener(PlanList));
}

// ---------------------------------------------------------------- menu

CDlgWizHALVMenu* CDlgWizHALVMenu::CreateInstance()
{
    if (CDlgWizHALVMenu* open = GetInstance())
        return open;
    auto* menu = new CDlgWizHALVMenu;
    RegisterWizard(static_cast<WORD>(Menu), menu);
    return menu;
}

CDlgWizHALVMenu* CDlgWizHALVMenu::GetInstance()
{
    // The cast gives null both when nothing is registered under the menu's id and when another
    // kind of wizard is.
    return dynamic_cast<CDlgWizHALVMenu*>(FindWizard(static_cast<WORD>(Menu)));
}

void CDlgWizHALVMenu::DestroyInstance()
{
    DeleteWizard(static_cast<WORD>(Menu));
}

CDlgWizHALVMenu::CDlgWizHALVMenu() : CZuDlgWizard(Menu, nullptr)
{
    setWindowTitle(ResString(kMenuCaption));
    FitDialogToTitle(*this);
    m_firstStepId = FirstStep;
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < kMenuSteps; ++i) {
        const UINT command = FirstStep + static_cast<UINT>(i);
        CColorButton* button = StepButton(i);
        button->setText(ResString(kMenuStepTexts[i]));
        button->setObjectName(QStringLiteral("button%1").arg(command));
        button->SetColor(kBlack, kMenuFace);
        button->show();
        layout->addWidget(button, i, 0);
        connect(button, &QPushButton::clicked, this, [this, command] { RunStep(command); });
        // The places beside which the step dialogs open.
        if (i < 4) {
            auto* anchor = new QLabel(this);
            anchor->setObjectName(QStringLiteral("static%1").arg(FirstAnchor + static_cast<UINT>(i)));
            anchor->setFixedWidth(4);
            layout->addWidget(anchor, i, 1);
            m_anchors.push_back(anchor);
        }
    }
    // Asked again at each update of the controls; GetProject gives null for a project that has
    // left the document, so these three steps grey out without being told.
    auto needsProject = [this](CCmdUI& ui) { ui.Enable(GetProject() != nullptr); };
    OnUpdate(GlobalNodeStep, needsProject);
    OnUpdate(ExpPlanStep, needsProject);
    OnUpdate(ImportStep, needsProject);
    for (UINT c = FirstStep; c <= CloseStep; ++c)
        OnCommand(c, [this, c] { RunStep(c); });
    // Only a null element closes the menu; an element that leaves by itself is ignored here and
    // handled in WatchProjectWindow.
    m_projectGoing.Listen([this](CMElement* going) {
        if (!going)
            CloseWithProject();
    });
}

void CDlgWizHALVMenu::CloseWithProject()
{
    m_projectGoing.Stop();
    m_pProject = nullptr;
    // Out of the registry at once: command 1231 makes a new menu for the
    // next project.
    if (GetInstance() == this)
        UnregisterWizard(static_cast<WORD>(Menu));
    // Frames of RunStep still use this object, so it is only hidden and marked. Rejecting the open
    // step ends its dialog and lets RunStep return, where Running deletes the menu; an import has
    // no step to reject and simply runs to its end.
    if (m_running > 0) {
        m_closing = true;
        hide();
        if (m_step)
            m_step->reject();
        return;
    }
    delete this;
}

void CDlgWizHALVMenu::SetProject(CExtUFDaqProject* project)
{
    m_pProject = project;
    UpdateDialogControls();
}

CExtUFDaqProject* CDlgWizHALVMenu::GetProject() const
{
    return IsLive(m_pProject) ? m_pProject : nullptr;
}

void CDlgWizHALVMenu::WatchProjectWindow(CDockTreeWnd* window)
{
    if (m_projectWindow == window)
        return;
    // Without this, the window watched before would go on clearing the project of the new one.
    if (m_projectWindow)
        disconnect(m_projectWindow, nullptr, this, nullptr);
    m_projectWindow = window;
    if (!window)
        return;
    // Drops the project but keeps the menu open, with the steps that need a project disabled;
    // CloseWithProject is what removes the menu.
    auto forget = [this] {
        m_pProject = nullptr;
        UpdateDialogControls();
    };
    connect(window, &CDockTreeWnd::elementLeaving, this, [this, forget](CMElement* element) {
        if (m_pProject && element == static_cast<CMElement*>(m_pProject))
            forget();
    });
    connect(window, &CDockTreeWnd::projectClosing, this, forget);
}

QWidget* CDlgWizHALVMenu::Anchor(int index) const
{
    return index >= 0 && index < static_cast<int>(m_anchors.size()) ? m_anchors[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

void CDlgWizHALVMenu::RunStepDialog(CDlgWizStep& step, int anchor)
{
    step.SetAnchorWindow(Anchor(anchor), 2);
    // Lets CloseWithProject reach the open step. It is cleared right after the dialog returns,
    // because the step is a local of the caller.
    m_step = &step;
    RunDialog(step);
    m_step = nullptr;
    if (!m_closing)
        UpdateDialogControls();
}

void CDlgWizHALVMenu::RunStep(UINT command)
{
    if (m_closing)
        return;
    // The project may close while a step runs: the menu goes once the
    // step has returned here.
    struct Running {
        CDlgWizHALVMenu* menu;
        explicit Running(CDlgWizHALVMenu* m) : menu(m) { ++menu->m_running; }
        ~Running()
        {
            // Steps may nest, so only the outermost one (count 1 to 0) lets a closing menu go. The
            // step dialog, a child of the menu, is already destroyed by then, being local to its
            // case. Deletion is deferred because the click on one of the menu's own buttons may
            // still be on the stack.
            if (--menu->m_running == 0 && menu->m_closing)
                menu->deleteLater();
        }
    } running(this);
    switch (command) {
    case SensorConfigStep: {
        CDlgWizSensorConfig step(this);
        RunStepDialog(step, 0);
        break;
    }
    case SensorAssignStep: {
        CDlgWizSensorAssign step(this);
        RunStepDialog(step, 1);
        break;
    }
    case GlobalNodeStep: {
        CDlgWizGlobalNode step(GetProject(), this);
        RunStepDialog(step, 2);
        break;
    }
    case ExpPlanStep: {
        CDlgWizExpPlan step(GetProject(), this);
        RunStepDialog(step, 3);
        break;
    }
    case ImportStep:
        Import();
        if (!m_closing)
            UpdateDialogControls();
        break;
    case CloseStep:
        // Out of the registry at once; the window goes when it has closed.
        UnregisterWizard(static_cast<WORD>(Menu));
        close();
        break;
    default:
        break;
    }
}

void CDlgWizHALVMenu::Import()
{
    // Runs inside RunStep's count, so the menu outlives the import even if the project closes
    // meanwhile.
    CExtUFDaqProject* project = GetProject();
    if (!project)
        return;
    CMkExtDaqProject maker(project);
    const CoreStatus imported = maker.Import();
    // Told once the progress window has closed: the end of the import, or
    // what went wrong.
    ShowStatus(imported);
    if (imported.ok())
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
}
