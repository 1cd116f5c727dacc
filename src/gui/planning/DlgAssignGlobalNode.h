#pragma once
// The global node number of every local point of every subsystem, edited in
// a grid: one row per subsystem (the root's subsystems, the target and the
// subsystems of the node table, sorted), one column per local point (at
// most 60). Local points without a
// node are numbered on opening; a cell takes a whole node number from 1 to
// 2147483647, or nothing; anything else, and a number typed twice (message
// 7131), is refused and the cell gets back the number it had; the node table is loaded, saved, copied and pasted as text, and
// made again from the grid on OK.
#include "core/planning/GlobalNodeGrid.h"
#include "gui/ui/EmbeddedGridWnd.h"
#include "platform/Types.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class CSXButton;
class CUFNodeMap;

namespace GlobalNodeIds {
constexpr UINT DuplicateNode = 7131;  // number, row, subsystem, local point
constexpr UINT LoadQuestion = 6286;
constexpr UINT NodeFileFilter = 6085;
constexpr UINT Done = 6168;
constexpr UINT Failed = 6169;
constexpr UINT Copied = 6269;
constexpr UINT Pasted = 6268;
constexpr UINT CopyFailed = 6070;
constexpr UINT PasteFailed = 6018;
constexpr UINT NoClipboard = 6019;
} // namespace GlobalNodeIds

// The node grid: only the cells of existing local points take typing.
class CNodeGridWnd : public CEmbeddedGridWnd {
    Q_OBJECT
public:
    using CEmbeddedGridWnd::CEmbeddedGridWnd;
    void SetEditableCell(std::function<bool(int row, int col)> editable) { m_editable = std::move(editable); }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    std::function<bool(int, int)> m_editable;
};

class CDlgAssignGlobalNode : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4206,
        IDC_GRID = 3279,
        ID_PASTE = 57637,
        ID_COPY = 57634,
        ID_SAVE = 57603,
        ID_LOAD = 57601
    };
    static constexpr int kFirstPointColumn = 2;

    // On the node map (changed in place) of the open project.
    explicit CDlgAssignGlobalNode(CUFNodeMap& map, QWidget* parent = nullptr);

    // Load (57601): after question 6286, a node table file fills the map;
    // TRUE when one was read. The subsystems of the table get rows with as
    // many local points as the table numbers; OK gives the sensor
    // assignment those local points, Cancel leaves it as it was.
    BOOL LoadNodeTable();
    // Save (57603): the map to a chosen file.
    void SaveNodeTable();
    void Copy();
    void Paste();
    // Rebuilds the grid from the map (numbering local points without a node).
    void Refresh();
    // A cell the user changed (row and column of the grid).
    void OnCellChanged(int row, int col);

    CNodeGridWnd* Grid() const { return m_grid; }
    const QStringList& Subsystems() const { return m_subsystems; }
    CSXButton* Button(UINT id) const;

    // Makes the map from the grid; the sensor assignment takes the local
    // points of widened rows.
    void accept() override;

private:
    std::vector<GlobalNodeRow> ReadRows() const;
    // The rows after the map has been filled from outside: the subsystems
    // and counts made again, the counts widened to the map.
    void TakeMap();
    // The subsystems and their local-point counts, and the grid's rows.
    void MakeRows();

    CUFNodeMap& m_map;
    QStringList m_subsystems;
    std::vector<int> m_counts;
    // Whether the rows show every local point the map numbers (after a
    // load or paste).
    bool m_bCoverMap = false;
    CNodeGridWnd* m_grid;
    // The cells as they were last taken: what a refused cell shows again.
    std::vector<GlobalNodeRow> m_taken;
    std::vector<CSXButton*> m_buttons;
};
