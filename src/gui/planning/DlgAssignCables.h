#pragma once
// Gives each ticked cable of the cable map a slot of the system: a row per
// slot ("Slot %d") whose drop-down cell chooses one of the ticked cables.
// Choosing the cable that another row holds exchanges the two rows, so
// every cable stays on exactly one slot. Enter does not close the dialog;
// only its buttons do.
#include "platform/Types.h"

#include <QDialog>
#include <vector>

class CEmbeddedGridWnd;

class CDlgAssignCables : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4101, IDC_GRID = 3152 };

    explicit CDlgAssignCables(QWidget* parent = nullptr);

    // The ticked cables (indices, ascending), before the dialog is shown;
    // slot i starts with the i-th of them.
    void SetCables(const std::vector<int>& cables);
    // The cables in slot order (element i is the cable of slot i).
    void GetCables(std::vector<int>& cables) const { cables = m_cables; }

    CEmbeddedGridWnd* Grid() const { return m_grid; }
    // The grid's message that the user changed a cell (column x 65536 + row).
    void OnCellChanged(int cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildGrid();

    std::vector<int> m_ticked;
    std::vector<int> m_cables;
    CEmbeddedGridWnd* m_grid;
};
