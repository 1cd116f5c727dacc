#pragma once
// The pre-processing wizard of an external DAQ project: a modeless menu
// (one instance, registered under 4201) with a button per step, each step
// a small modal dialog that offers its actions and closes after one of
// them: sensor configuration, sensor assignment, global nodes, experiment
// plans; then the import of the universal files and closing the wizard.
// The menu goes with the open project: its steps work on that project.
#include "core/elements/ElementLifetime.h"
#include "gui/ui/ZuDlgWizard.h"
#include "platform/Types.h"

#include <QPointer>
#include <functional>
#include <vector>

class CDockTreeWnd;
class CExtUFDaqProject;
class CColorButton;
class QPushButton;

namespace WizardIds {
constexpr UINT Menu = 4201;
constexpr UINT SensorConfig = 4202;
constexpr UINT SensorAssign = 4203;
constexpr UINT GlobalNode = 4204;
constexpr UINT ExpPlan = 4205;
constexpr UINT FirstStep = 2001;
constexpr UINT SensorConfigStep = 2001;
constexpr UINT SensorAssignStep = 2002;
constexpr UINT GlobalNodeStep = 2003;
constexpr UINT ExpPlanStep = 2004;
constexpr UINT ImportStep = 2005;
constexpr UINT CloseStep = 2006;
constexpr UINT FirstAnchor = 2071;
} // namespace WizardIds

// A step dialog: its actions are the commands 2001 on; each closes the
// step with OK. An action without its window is disabled.
class CDlgWizStep : public CZuDlgWizard {
    Q_OBJECT
public:
    int GetCurrentStep() const override { return 0; }
    // The action buttons in command order.
    const std::vector<QPushButton*>& Actions() const { return m_actions; }
    QPushButton* Action(UINT command) const;
    CColorButton* OkButton() const { return m_ok; }
    // Runs an enabled action and closes the step with OK.
    void RunAction(UINT command);

    void reject() override { QDialog::reject(); }

protected:
    CDlgWizStep(UINT templateId, UINT captionId, COLORREF okFace, QWidget* parent);
    // Adds the action of the next command id; enabled decides its state.
    void AddAction(UINT textId, std::function<void()> action, bool enabled = true);

private:
    std::vector<QPushButton*> m_actions;
    std::vector<std::function<void()>> m_handlers;
    CColorButton* m_ok;
};

class CDlgWizSensorConfig : public CDlgWizStep {
    Q_OBJECT
public:
    explicit CDlgWizSensorConfig(QWidget* parent = nullptr);
};

class CDlgWizSensorAssign : public CDlgWizStep {
    Q_OBJECT
public:
    explicit CDlgWizSensorAssign(QWidget* parent = nullptr);
};

class CDlgWizGlobalNode : public CDlgWizStep {
    Q_OBJECT
public:
    CDlgWizGlobalNode(CExtUFDaqProject* project, QWidget* parent = nullptr);

private:
    void Assign(bool load);
    CExtUFDaqProject* m_pProject;
};

class CDlgWizExpPlan : public CDlgWizStep {
    Q_OBJECT
public:
    CDlgWizExpPlan(CExtUFDaqProject* project, QWidget* parent = nullptr);

private:
    CExtUFDaqProject* m_pProject;
};

class CDlgWizHALVMenu : public CZuDlgWizard {
    Q_OBJECT
public:
    // The open menu, or a new one registered under 4201 (not shown yet).
    static CDlgWizHALVMenu* CreateInstance();
    static CDlgWizHALVMenu* GetInstance();
    static void DestroyInstance();

    void SetProject(CExtUFDaqProject* project);
    // The project while it is in the open project, else null.
    CExtUFDaqProject* GetProject() const;
    // The project is forgotten when it leaves the window or the project closes.
    void WatchProjectWindow(CDockTreeWnd* window);
    int GetCurrentStep() const override { return 0; }

    // Runs a step's command (2001 to 2006).
    void RunStep(UINT command);
    QWidget* Anchor(int index) const;

private:
    CDlgWizHALVMenu();
    void RunStepDialog(CDlgWizStep& step, int anchor);
    void Import();
    // The open project is about to go: the menu leaves the registry and
    // goes, at once or, while one of its steps runs, when the step returns.
    void CloseWithProject();

    CExtUFDaqProject* m_pProject = nullptr;
    QPointer<CDockTreeWnd> m_projectWindow;
    std::vector<QWidget*> m_anchors;
    CElementGoingListener m_projectGoing;
    QPointer<CDlgWizStep> m_step;
    int m_running = 0;
    bool m_closing = false;
};
