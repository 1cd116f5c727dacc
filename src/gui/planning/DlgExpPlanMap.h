#pragma once
// The plan map: one experiment plan of the open project as a grid of the
// system's channel positions (blocks of four slots, 32 channel rows each),
// with the sensor and subsystem of every channel. All editing happens on a
// working copy; only the final command writes into the project's plans.
// One window at a time. Dialogs that lay out plans on other channel sets
// derive from it: they pass their channel count, fill the first column of
// each block and give their own final command.
#include "platform/Types.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CEmbeddedGridWnd;
class CSXButton;
class CTLXSensorMap;
class CVARNOProject;
class CZuDataTipCtrl;
class CPlanTextField;
class CShortenedNote;
class QLineEdit;
class QPushButton;

namespace ExpPlanMapIds {
constexpr UINT NoClipboardText = 6018;
constexpr UINT ClipboardNotOpened = 6019;
constexpr UINT Done = 6168;
constexpr UINT TargetNotRemovable = 6229;
constexpr UINT SaveAsNewText = 6234;
constexpr UINT CopyTip = 6237;
constexpr UINT DownTip = 6239;
constexpr UINT UpTip = 6240;
constexpr UINT PasteTip = 6241;
constexpr UINT MoveTip = 6242;
constexpr UINT SaveText = 6244;
constexpr UINT DragText = 6258;
constexpr UINT RemoveSubsystemQuestion = 7017; // "%s": the subsystem
constexpr UINT TargetDoesNotFit = 7117;        // "%s": the subsystem
constexpr UINT SystemText = 7126;              // "%d": the system number
// Captions.
constexpr UINT Caption = 6440;
constexpr UINT NameLabel = 6443;
constexpr UINT CommentLabel = 6444;
constexpr UINT AddSubsystemText = 6445;
constexpr UINT RemoveSubsystemText = 6446;
constexpr UINT CloseText = 6452;
constexpr UINT ApplyText = 6480;
// Icons of the five tool buttons.
constexpr UINT CopyIcon = 5038;
constexpr UINT UpIcon = 5041;
constexpr UINT DownIcon = 5040;
constexpr UINT MoveIcon = 5043;
constexpr UINT PasteIcon = 5042;
} // namespace ExpPlanMapIds

namespace ExpPlanMapCmd {
constexpr UINT Final = 3008;
constexpr UINT AddSubsystem = 3005;
constexpr UINT RemoveSubsystem = 3031;
constexpr UINT MoveUp = 3036;
constexpr UINT MoveDown = 3032;
constexpr UINT Drag = 3034;
constexpr UINT Units = 2001;
constexpr UINT Copy = 57634;
constexpr UINT Paste = 57637;
constexpr UINT Ok = 1;
constexpr UINT Cancel = 2;
} // namespace ExpPlanMapCmd

class CDlgExpPlanMap : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4089, IDC_GRID = 3152, IDC_NAME = 3137, IDC_COMMENT = 3138 };
    enum Mode { NewPlan = 0, EditPlan = 1, ViewPlan = 2 };

    // Rows of a block, columns of a block, rows a slot cell covers.
    static constexpr int kBlockRows = 32;
    static constexpr int kBlockCols = 5;
    static constexpr int kSlotRows = 8;
    // Cell colours.
    static const COLORREF kLightGreen;
    static const COLORREF kLightYellow;
    static const COLORREF kRed;
    static const COLORREF kBlack;

    // The open plan map, or null.
    static CDlgExpPlanMap* Instance();
    // The open plan map, or a new one on the project, shown.
    static CDlgExpPlanMap* ShowExpPlanMap(CVARNOProject* root, QWidget* parent);
    // Closes the open plan map (no question).
    static void DestroyInstance();

    // Mode 0 puts the target subsystem on the working plan (message 7117
    // when it does not fit); mode 2 leaves only viewing, copying, pasting
    // and applying.
    void SetMode(int mode);
    // The plan edited or viewed (none for a new plan): the working plan
    // becomes its copy; the grid and the texts follow.
    void SetPlan(CTLXSensorMap* plan);
    // The stored plan is going away (deleted from the list).
    void ForgetPlan(const CTLXSensorMap* plan);

    // Runs a command (the buttons run them too); nothing when disabled.
    void ExecuteCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;

    // The map row of a grid cell and the grid place of a map row.
    static int MapRowOf(int gridRow, int gridCol) { return (gridCol - 1) / kBlockCols * kBlockRows + gridRow - 1; }
    static int GridRowOf(int mapRow) { return mapRow % kBlockRows + 1; }
    static int BlockColOf(int mapRow) { return mapRow / kBlockRows * kBlockCols + 1; }

    // The remembered rows, taken from the grid's selection when none are
    // remembered: always whole units (channel 0 and 1 rows) below the
    // channel count. Gives their count.
    int GetSelectedRows();
    const std::vector<int>& RememberedRows() const { return m_rows; }
    void ForgetRows() { m_rows.clear(); }
    // Exchanges the units of rows a and b (both channel 0) and re-flows the
    // local points of every subsystem in the new unit order.
    void SwapUnit(int a, int b);
    // Selects the sensor and subsystem cells of map rows first to last
    // (one block).
    void SelectRows(int first, int last);
    // Selects one cell of the grid as its current cell.
    void SelectCell(int gridRow, int gridCol);
    // Ends a move by mouse on the grid's current cell.
    void DropOnCurrentCell();
    bool IsDragging() const { return m_dragging; }

    CTLXSensorMap& WorkingPlan() { return *m_work; }
    const CTLXSensorMap& WorkingPlan() const { return *m_work; }
    CTLXSensorMap* StoredPlan() const { return m_stored; }
    int GetMode() const { return m_mode; }
    int GetChannelCount() const { return m_channelCount; }
    CEmbeddedGridWnd* Grid() const { return m_grid; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QPushButton* Button(UINT id) const;
    CZuDataTipCtrl* Tip() const { return m_tip; }
    CVARNOProject* Root() const { return m_root; }

    ~CDlgExpPlanMap() override;
    void reject() override;

protected:
    // The plan map of the project's channel count with the plan controls
    // (name, comment, units, add and remove subsystem, final command).
    CDlgExpPlanMap(CVARNOProject* root, QWidget* parent);
    // A map of that many channels; without plan controls it has the five
    // tool buttons, OK and Close. The grid uses the hooks below, so the
    // opener builds it (BuildGrid, RefreshRows) once the object is complete.
    CDlgExpPlanMap(CVARNOProject* root, int channelCount, bool planControls, QWidget* parent);

    // The first column of a block: its header, width (pixels) and the cell
    // of each map row below the channel count (the cell covers the
    // kSlotRows rows of its group; the grid row and column are given).
    virtual QString FirstColumnHeader() const;
    virtual int FirstColumnWidth() const { return 50; }
    virtual void FillFirstColumnCell(int mapRow, int gridRow, int gridCol);
    // The final command (3008, or OK without plan controls).
    virtual void OnFinalCommand();
    // Forgets the single instance that this window is.
    virtual void Forget();

    // Lays the grid out for the channel count and the working plan's units.
    void BuildGrid();
    // Writes sensor and subsystem of every row below the channel count.
    void RefreshRows();
    // Updates the units button's text and the buttons' states.
    void UpdateControls();
    // Hides, forgets and deletes the window.
    void CloseWindow();
    void MarkProjectModified();

    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    CVARNOProject* m_root;
    std::unique_ptr<CTLXSensorMap> m_work;
    CTLXSensorMap* m_stored = nullptr;
    int m_mode = NewPlan;
    int m_channelCount;
    std::vector<int> m_rows;
    CEmbeddedGridWnd* m_grid;

private:
    void CreateControls(bool planControls);
    // Keeps a command button and runs its command on a click.
    QPushButton* Keep(UINT id, QPushButton* button);
    void ApplyFinal();
    void RemoveCurrentSubsystem();
    void MoveUp();
    void MoveDown();
    void ToggleDrag();
    void EndDrag();
    void RunUnitRegistration();
    void CopyToClipboard();
    void PasteFromClipboard();
    void OnGridMouse(UINT message, const QPoint& pos);
    void SelectFirstRemembered();

    bool m_dragging = false;
    bool m_closing = false;
    CZuDataTipCtrl* m_tip = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_comment = nullptr;
    CPlanTextField* m_nameField = nullptr;
    CPlanTextField* m_commentField = nullptr;
    std::unique_ptr<CShortenedNote> m_note;
    std::vector<std::pair<UINT, QPushButton*>> m_buttons;
};
