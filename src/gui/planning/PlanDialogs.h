#pragma once
// The plan editor of an external DAQ project (one modeless window), its
// holding plan (a second one into which channels are parked while the plan
// is rearranged), and the plan list dialog with the workbook export. The
// pre-processing wizard and the application open them through the entry
// functions at the end.
#include "core/planning/PlanExport.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CEmbeddedGridWnd;
class CExtUFDaqProject;
class CHALVExpPlan;
class CHALVExpPlanList;
class CMElement;
class CPlanTextField;
class CSXButton;
class CShortenedNote;
class CZuDataTipCtrl;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace PlanDialogIds {
constexpr UINT ClipboardNotOpened = 6019;
constexpr UINT ClipboardFailed = 6070;
constexpr UINT TargetNotRemovable = 6229;
constexpr UINT SaveAsNewText = 6234;
constexpr UINT SaveText = 6244;
constexpr UINT DragLabel = 6258;
constexpr UINT Pasted = 6268;
constexpr UINT Copied = 6269;
constexpr UINT SaveNewPlan = 6289;
constexpr UINT SaveEditedPlan = 6290;
constexpr UINT HoldingNotEmpty = 6294;
constexpr UINT DropNoRoom = 6295;
constexpr UINT RemoveSubsystem = 7017;
constexpr UINT TargetDoesNotFit = 7117;
constexpr UINT DeletePlans = 6048;
constexpr UINT NoPlanSelected = 6287;
constexpr UINT WorkbookFilter = 6288;
// Captions and labels.
constexpr UINT EditorCaption = 6440;
constexpr UINT HoldingCaption = 6441;
constexpr UINT ListCaption = 6442;
constexpr UINT NameLabel = 6443;
constexpr UINT CommentLabel = 6444;
constexpr UINT AddSubsystemText = 6445;
constexpr UINT RemoveSubsystemText = 6446;
constexpr UINT UpText = 6447;
constexpr UINT DownText = 6448;
constexpr UINT DragText = 6449;
constexpr UINT HoldText = 6450;
constexpr UINT OptionsText = 6451;
constexpr UINT CloseText = 6452;
constexpr UINT NewText = 6453;
constexpr UINT CopyText = 6454;
constexpr UINT EditText = 6455;
constexpr UINT DeleteText = 6456;
constexpr UINT ExportText = 6457;
constexpr UINT ReturnText = 6458;
} // namespace PlanDialogIds

namespace PlanCmd {
constexpr UINT AddSubsystem = 3005;
constexpr UINT RemoveSubsystem = 3031;
constexpr UINT MoveDown = 3032;
constexpr UINT MoveUp = 3036;
constexpr UINT Drag = 3034;
constexpr UINT Hold = 3278;
constexpr UINT Options = 3281;
constexpr UINT Close = 3008;
constexpr UINT Copy = 57634;
constexpr UINT Paste = 57637;
// The plan list.
constexpr UINT NewPlan = 2001;
constexpr UINT EditPlan = 2002;
constexpr UINT CopyPlan = 2004;
constexpr UINT DeletePlans = 3031;
constexpr UINT PlanDown = 3032;
constexpr UINT PlanUp = 3036;
constexpr UINT Export = 2006;
} // namespace PlanCmd

// The add-subsystem dialog on a plan of the project (true on OK), set by
// the library that has it; without one the editor's button is disabled.
using PlanAddSubsystemHook = std::function<bool(CHALVExpPlan& plan, CExtUFDaqProject* project, QWidget* parent)>;
PlanAddSubsystemHook SetPlanAddSubsystemHook(PlanAddSubsystemHook hook);

// The row contents of a project's plans: its root's sensor assignment,
// structure test, model aliases and sensor database, its node table and
// reverse-sensitivity flag.
PlanRowContext ProjectRowContext(const CExtUFDaqProject& project);

class CDlgHALVExpPlan : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4207, IDC_GRID = 3279, IDC_NAME = 3137, IDC_COMMENT = 3138 };
    enum Mode { NewFromTarget = 0, CopyOfPlan = 1, EditOfPlan = 2 };

    // The open editor, or null.
    static CDlgHALVExpPlan* Instance();

    // Called in this order by the opener, then Start.
    void SetMode(int mode) { m_mode = mode; }
    void SetPlan(CHALVExpPlan* plan) { m_edited = plan; }
    // Names the working plan, fills it as the mode says and builds the grid.
    void Start();

    // Runs a command (the buttons run them too); nothing when disabled.
    void ExecuteCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;

    // Writes one plan row into the grid.
    void FillRow(int row);
    // Selects the plan rows first .. last (0-based) in the grid.
    void SelectRows(int first, int last);
    // The selected plan rows, in order.
    std::vector<int> SelectedRows() const;
    // Drops the dragged rows on a plan row (the mouse release over a row).
    void DropAt(int row);
    bool IsDragging() const { return m_dragging; }
    QString DragLabelText() const;

    // Asks to save when needed and closes; false when the dialog stays.
    bool TryClose();
    // The plan that was edited or copied is going away.
    void ForgetPlan(const CHALVExpPlan* plan);

    CHALVExpPlan& WorkingPlan() { return *m_work; }
    const CHALVExpPlan& WorkingPlan() const { return *m_work; }
    int GetMode() const { return m_mode; }
    bool IsModified() const { return m_modified; }
    CEmbeddedGridWnd* Grid() const { return m_grid; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QPushButton* Button(UINT id) const;
    CExtUFDaqProject* Project() const { return m_project; }

    ~CDlgHALVExpPlan() override;
    void reject() override;

protected:
    CDlgHALVExpPlan(CExtUFDaqProject* project, QWidget* parent, bool holding);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The other dialog of the pair (the holding plan of the editor, the
    // editor of the holding plan), or null.
    virtual CDlgHALVExpPlan* Partner() const;
    // Forgets the single instance.
    virtual void Forget();

private:
    friend CDlgHALVExpPlan* OpenPlanEditor(CExtUFDaqProject*, QWidget*, int, CHALVExpPlan*);
    friend CDlgHALVExpPlan* OpenHoldingPlan(CExtUFDaqProject*, QWidget*);

    void BuildGrid();
    void RefreshRows();
    // Says the texts the table, the name and the comment show shortened.
    void UpdateNote();
    void MoveSelection(int step);
    void ToggleDrag();
    void EndDrag();
    void MoveToPartner();
    void RemoveCurrentSubsystem();
    void RunOptions();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Save();
    void Modified();
    void Drop();
    void OnGridMouse(UINT message, const QPoint& pos);

    CExtUFDaqProject* m_project;
    bool m_holding;
    std::unique_ptr<CHALVExpPlan> m_work;
    CHALVExpPlan* m_edited = nullptr;
    int m_mode = NewFromTarget;
    bool m_modified = false;
    PlanRowContext m_context;
    std::vector<tagCHTABLECOL> m_columns;
    bool m_dragging = false;
    std::vector<int> m_dragRows;
    CZuDataTipCtrl* m_dragLabel = nullptr;
    CEmbeddedGridWnd* m_grid;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_comment = nullptr;
    CPlanTextField* m_nameField = nullptr;
    CPlanTextField* m_commentField = nullptr;
    std::unique_ptr<CShortenedNote> m_note;
    std::vector<std::pair<UINT, QPushButton*>> m_buttons;
    bool m_closing = false;
};

// The holding plan: a scratch plan of the same size as the editor's.
class CDlgHALVExpPlanEdit : public CDlgHALVExpPlan {
    Q_OBJECT
public:
    enum { IDD = 4208 };
    static CDlgHALVExpPlanEdit* Instance();
    // True when every row is free.
    bool IsEmpty() const;

protected:
    CDlgHALVExpPlan* Partner() const override;
    void Forget() override;

private:
    friend CDlgHALVExpPlan* OpenHoldingPlan(CExtUFDaqProject*, QWidget*);
    CDlgHALVExpPlanEdit(CExtUFDaqProject* project, QWidget* parent) : CDlgHALVExpPlan(project, parent, true) {}
};

class CDlgHALVExpPlanList : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4210, IDC_LIST = 3163 };

    static CDlgHALVExpPlanList* Instance();

    // Rebuilds the rows from the plan list.
    void Refresh();
    // Enables the buttons (new, copy and edit wait while the editor is open).
    void UpdateButtons();
    void ExecuteCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;
    // Selects the rows of those plan indices only.
    void SelectPlans(const std::vector<int>& indices);
    std::vector<int> SelectedPlans() const;

    QTreeWidget* List() const { return m_list; }
    QPushButton* Button(UINT id) const;
    CExtUFDaqProject* Project() const { return m_project; }

    ~CDlgHALVExpPlanList() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend CDlgHALVExpPlanList* OpenPlanListDialog(CExtUFDaqProject*, QWidget*);
    CDlgHALVExpPlanList(CExtUFDaqProject* project, QWidget* parent);
    void OpenEditor(int mode);
    void DeleteSelected();
    void MovePlan(int step);
    void ExportSelected();
    void WriteRow(int index);

    CExtUFDaqProject* m_project;
    QTreeWidget* m_list;
    std::vector<std::pair<UINT, QPushButton*>> m_buttons;
};

// ---- Entry functions.
// The plan editor: brought forward when open (its plan untouched), else
// made in the mode on the plan (none for mode 0), filled and shown.
CDlgHALVExpPlan* OpenPlanEditor(CExtUFDaqProject* project, QWidget* parent, int mode = 0,
                                CHALVExpPlan* plan = nullptr);
// The holding plan of the editor, made and shown when absent.
CDlgHALVExpPlan* OpenHoldingPlan(CExtUFDaqProject* project, QWidget* parent);
// The plan list dialog, made when absent, shown and brought forward.
CDlgHALVExpPlanList* OpenPlanListDialog(CExtUFDaqProject* project, QWidget* parent);
// Destroys every open plan window (the main frame's end).
void DestroyPlanDialogs();

// Exports plans of the project to a workbook: the subsystem list (the
// root's source subsystems and its target, by name, with short names and
// mass or volume) and one sheet per plan. FALSE (the reason shown) on failure.
BOOL ExportPlansToWorkbook(CExtUFDaqProject& project, const std::vector<int>& plans, const QString& path);
