#pragma once
// The rules of the unit tables (which unit serials sit in which slot and
// chain position of an acquisition system) that need no grid: the number
// of slots shown, the normal form of a cell, the check that no unit appears
// twice, and the cells read from the hardware's configuration model.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <array>
#include <vector>

class CTLXOmraList;
class CTlxOmraChMgr;

// The cells of a table as the grid shows them: one row per slot, four
// positions each.
using UnitTableCells = std::vector<std::array<QString, 4>>;

// The slots shown: one per acquisition unit of the channel count (eight
// channels a unit), rounded up.
int UnitTableRowCount(int channelCount);

// A cell's text in normal form: empty when its leading integer is not above
// 0, else string 7068 with that integer (the unit's label).
QString NormaliseUnitCell(const QString& text);

// Normalises every cell in place, then checks that no non-empty cell
// appears twice: the first repeat gives message 7119 with the text, its
// row and column and the other's row and column (grid rows and columns
// from 1, in reading order).
constexpr UINT kUnitRepeatedMessage = 7119;
CoreStatus NormaliseUnitTable(UnitTableCells& cells);

// The table's cells for the first rowCount slots; and the cells written
// back into the table (the cells normalised and checked first; nothing is
// written when the check fails).
UnitTableCells UnitTableCellsOf(const CTLXOmraList& table, int rowCount);
CoreStatus StoreUnitTable(UnitTableCells cells, CTLXOmraList& table);

// The cells read from the hardware: the serial of each unit whose first
// channel is in the model, in the row of its board number (rows from 1;
// a board number below 1 or beyond rowCount has no row), at the next free
// position of that board's run of units (positions restart at 1 whenever
// the board number changes from one unit to the next), at most four.
UnitTableCells UnitTableFromModel(const CTlxOmraChMgr& model, int rowCount);

// The system number of a new table: one more than the largest in the list
// (counting from 0).
int NextUnitTableSystemNo(const std::vector<CTLXOmraList*>& tables);
