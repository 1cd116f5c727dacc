#pragma once
// The small modal dialogs of the experiment plans: the channel-list options
// (which columns the channel table shows, under which titles, and whether
// sensitivities show as reciprocals), the channel count of new plans, and
// the list of subsystem short names.
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CBaseProject;
class CEmbeddedGridWnd;
class CExtUFDaqProject;
class CModelProject;
class CShortenedNote;
class QCheckBox;
class QSpinBox;

namespace PlanOptionIds {
constexpr UINT StoreTip = 6296;
constexpr UINT CopyTip = 6237;
constexpr UINT PasteTip = 6241;
constexpr UINT ReloadTip = 6297;
constexpr UINT UndoTip = 6298;
constexpr UINT ChListCaption = 6459;
constexpr UINT MaxChCaption = 6460;
constexpr UINT ShortNamesCaption = 6461;
constexpr UINT ReverseLabel = 6462;
constexpr UINT StoreDefaultLabel = 6463;
constexpr UINT ChannelCountLabel = 6464;
} // namespace PlanOptionIds

namespace PlanOptionCmd {
constexpr UINT ApplyAndStore = 3276;
constexpr UINT Reload = 3277;
constexpr UINT Copy = 57634;
constexpr UINT Cut = 57635;
constexpr UINT Paste = 57637;
constexpr UINT Undo = 57643;
constexpr UINT Redo = 57644;
} // namespace PlanOptionCmd

// The type names of the column ids 0 to 12, in id order.
QStringList ChannelColumnTypeNames();

class CDlgHALVChListOptions : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4209, IDC_REVERSE = 3049, IDC_GRID = 3279 };
    static constexpr int kRows = 30;

    CDlgHALVChListOptions(CExtUFDaqProject* project, QWidget* parent);

    // The layout columns in grid rows 1 to 30 (title, type name). A title
    // from the settings or an older project longer than a title keeps is
    // shown shortened and said in the note below the grid; the layout keeps
    // it whole while the cell shows it unchanged (and OK then refuses it,
    // as it refuses any label that long).
    void FillGrid();
    // The reverse flag to the project (stored with store), the layout from
    // the grid (saved to the settings store with store): rows with an empty
    // label are left out. False (message shown, nothing changed) when a
    // label holds "," or a control character or is longer than a column
    // title keeps, or a type is none of the type names (LayoutFromRows).
    bool Apply(bool store);
    void ExecuteCommand(UINT id);

    CEmbeddedGridWnd* Grid() const { return m_grid; }
    QCheckBox* ReverseCheck() const { return m_reverse; }

    ~CDlgHALVChListOptions() override;
    void accept() override;

private:
    using Snapshot = std::vector<QString>;
    Snapshot Take() const;
    void Restore(const Snapshot& cells);
    void Remember();
    // Refuses a label typed into the cell (packed as column x 65536 + row)
    // that is longer than a column title keeps (CheckLayoutTitle): the
    // cells as before the typing, the refusal told after the edit.
    void CheckTypedLabel(int cell);
    // The selected block within the editable cells (first and last row and
    // column); false when it lies in the headers only.
    bool Block(int& r0, int& r1, int& c0, int& c1) const;
    void CopyBlock(bool clear);
    void PasteBlock();

    CExtUFDaqProject* m_project;
    CEmbeddedGridWnd* m_grid;
    QCheckBox* m_reverse;
    std::unique_ptr<CShortenedNote> m_note;
    // Of each row (index 0: row 1) whose title is shown shortened: the
    // title as stored and as shown; empty otherwise.
    std::vector<std::pair<QString, QString>> m_shortened;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
};

class CDlgHALVMaxCh : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4211, IDC_COUNT = 3137, IDC_DEFAULT = 3049 };

    CDlgHALVMaxCh(CExtUFDaqProject* project, QWidget* parent);
    QSpinBox* CountEdit() const { return m_count; }
    QCheckBox* DefaultCheck() const { return m_default; }
    void accept() override;

private:
    CExtUFDaqProject* m_project;
    QSpinBox* m_count;
    QCheckBox* m_default;
};

class CDlgHALVSSList : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4213, IDC_GRID = 3279 };

    // Over the model project's subsystems and short-name entries.
    CDlgHALVSSList(CModelProject* model, const QStringList& subsystems, QWidget* parent);
    // An edit of a short-name cell ended (the cell as the grid packs it).
    void OnCellChanged(int cell);
    CEmbeddedGridWnd* Grid() const { return m_grid; }

private:
    void FillRow(int index);

    CModelProject* m_model;
    QStringList m_names;
    CEmbeddedGridWnd* m_grid;
};

// ---- Entry functions; each runs its dialog modally and gives true on OK.
// The channel-list options of the project's plans.
bool RunChannelListOptions(CExtUFDaqProject* project, QWidget* parent);
// The channel count of new plans of the project.
bool RunMaxChannelCount(CExtUFDaqProject* project, QWidget* parent);
// The short names of the model subsystems of the project's root.
bool RunSubsystemShortNames(CBaseProject* project, QWidget* parent);
