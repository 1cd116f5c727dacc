/*
 * Fills, checks and stores tables of unit serials, four cells to a row. StoreUnitTable writes to a
 * CTLXOmraList only what NormaliseUnitTable has accepted, while UnitTableCellsOf and
 * UnitTableFromModel fill cells without that check.
 */
#include "core/planning/UnitTableRules.h"

#include "core/channels/TlxConfig.h"
#include "core/planning/TLXOmraList.h"
#include "platform/Resources.h"

#include <algorithm>
#include <climits>

int UnitTableRowCount(int channelCount)
{
    // Eight channels a row, rounded up: 8 give 1, 9 give 2. The sum is taken in long long because
    // adding 7 near INT_MAX would overflow int.
    return channelCount > 0 ? static_cast<int>((static_cast<long long>(channelCount) + 7) / 8) : 0;
}

QString NormaliseUnitCell(const QString& text)
{
    const int n = TlxSerialToInt(text);
    return n <= 0 ? QString() : FormatResString(7068, {n});
}

CoreStatus NormaliseUnitTable(UnitTableCells& cells)
{
    // One spelling per number lets the search below compare texts. The caller's cells stay
    // rewritten even when a repeat is found.
    for (auto& row : cells)
        for (QString& cell : row)
            cell = NormaliseUnitCell(cell);
    const int n = static_cast<int>(cells.size()) * 4;
    auto at = [&](int i) -> const QString& { return cells[static_cast<std::size_t>(i / 4)][static_cast<std::size_t>(i % 4)]; };
    for (int i = 0; i < n; ++i) {
        if (at(i).isEmpty())
            continue;
        // Cells are counted row by row; index 6 is reported as row 2, column 3.
        for (int j = i + 1; j < n; ++j)
            if (at(j) == at(i))
                return CoreStatus::Failed(kUnitRepeatedMessage, {at(i), i / 4 + 1, i % 4 + 1, j / 4 + 1, j % 4 + 1});
    }
    return CoreStatus();
}

UnitTableCells UnitTableCellsOf(const CTLXOmraList& table, int rowCount)
{
    UnitTableCells cells(static_cast<std::size_t>(std::clamp(rowCount, 0, CTLXOmraList::kSlots)));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 4; ++c)
            cells[r][static_cast<std::size_t>(c)] = table.GetText(static_cast<int>(r), c);
    return cells;
}

CoreStatus StoreUnitTable(UnitTableCells cells, CTLXOmraList& table)
{
    // The check works on this function's own copy, so a repeat leaves the table untouched.
    const CoreStatus status = NormaliseUnitTable(cells);
    if (!status.ok())
        return status;
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 4; ++c)
            table.SetText(static_cast<int>(r), c, cells[r][static_cast<std::size_t>(c)]);
    return status;
}

UnitTableCells UnitTableFromModel(const CTlxOmraChMgr& model, int rowCount)
{
    UnitTableCells cells(static_cast<std::size_t>(std::max(rowCount, 0)));
    const CTlxOmraChInfoList& channels = model.GetChannels();
    const CTlxOmraInfoList& units = model.GetUnits();
    int previousBoard = INT_MIN;
    int column = 1;
    for (int k = 0; k < channels.GetSize(); ++k) {
        if (channels[k].GetUnitChannel() != 1)
            continue;
        const int u = units.FindBySerial(channels[k].GetSerial());
        if (u < 0 || !units[u].GetBoard())
            continue;
        const int board = units[u].GetBoard()->GetBoardNumber();
        // Units fill a board's row from the left in channel order; a change of board starts at
        // column 1 again.
        if (board != previousBoard)
            column = 1;
        previousBoard = board;
        if (board >= 1 && board <= rowCount && column <= 4) {
            cells[static_cast<std::size_t>(board - 1)][static_cast<std::size_t>(column - 1)] = units[u].GetSerial();
            ++column;
        }
    }
    return cells;
}

int NextUnitTableSystemNo(const std::vector<CTLXOmraList*>& tables)
{
    int largest = 0;
    for (const CTLXOmraList* t : tables)
        if (t)
            largest = std::max(largest, t->GetSystemNo());
    // No tables give 1; INT_MAX is returned unchanged because adding 1 would overflow.
    return largest < INT_MAX ? largest + 1 : INT_MAX;
}
