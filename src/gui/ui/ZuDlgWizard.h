#pragma once
// The base of the program's modeless wizards: a step menu that opens beside
// an anchor window, with up to nine step buttons coloured by progress
// (current, done, later). Open wizards are registered by their template id;
// Escape never closes a wizard, and closing its window deletes it and
// takes it out of the registry. The step buttons' states come from the
// update handlers the wizard registers for their command ids.
#include "gui/ui/ColorButton.h"
#include "gui/ui/ControlRules.h"
#include "platform/Commands.h"

#include <QBrush>
#include <QDialog>
#include <QPointer>
#include <array>

class CZuDlgWizard : public QDialog, public CCmdTarget {
    Q_OBJECT
public:
    static constexpr int StepButtonCount = 9;

    CZuDlgWizard(UINT templateId, QWidget* parent = nullptr);
    ~CZuDlgWizard() override;

    UINT TemplateId() const { return m_templateId; }

    static void RegisterWizard(WORD id, CZuDlgWizard* wizard);
    static void UnregisterWizard(WORD id);
    static CZuDlgWizard* FindWizard(WORD id);
    // Deletes the registered wizard; 0 when none is registered under the id.
    static BOOL DeleteWizard(WORD id);
    static void DeleteAllWizards();
    static void DeleteOtherWizards(WORD keep);
    // UpdateWizard and the step buttons' update of every registered wizard.
    static void UpdateAllWizards();

    // The window beside which the wizard opens and its corner (0 top left,
    // 1 top right, 2 bottom left, 3 bottom right).
    void SetAnchorWindow(QWidget* window, int corner = 2);
    // Where the wizard goes from the anchor point (see WizardTopLeft).
    void SetPlacement(int mode);
    // Moves the wizard beside its anchor (when one is set and it has a parent).
    void PlaceBesideAnchor();

    virtual void UpdateWizard() {}
    virtual int GetCurrentStep() const = 0;
    // A button covering the steps first .. last.
    virtual void OnUpdateStepRange(int first, int last, CCmdUI& ui);
    // The button of one step: enabled from that step on.
    virtual void OnUpdateStep(int step, CCmdUI& ui);
    // The range rule applied to a button (nothing for null).
    static void SetStepButtonState(int current, int first, int last, CColorButton* button);
    // Runs the update handlers of the step buttons' command ids.
    void UpdateDialogControls();

    CColorButton* StepButton(int index) const;
    // The step button of a command id, or null.
    CColorButton* StepButtonOf(UINT commandId) const;
    void SetBackgroundBrush(const QBrush& brush);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    std::array<CColorButton*, StepButtonCount> m_stepButtons{};
    // The command id of the first step button.
    UINT m_firstStepId = 0;

private:
    static void Colour(CColorButton* button, StepState state);

    UINT m_templateId;
    QPointer<QWidget> m_anchor;
    int m_anchorCorner = 2;
    int m_placement = 0;
    QBrush m_background;
    bool m_placed = false;
};
