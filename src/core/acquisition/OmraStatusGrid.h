#pragma once
// The unit status grid: one row per chain of acquisition units on a board
// slot, one cell per unit channel, each cell marked by the status of its
// unit.
#include "platform/Types.h"

#include <QString>
#include <vector>

class CTlxBoardInfo;
class CTlxOmraChInfo;
class CTlxOmraChMgr;

struct OmraChainRow {
    const CTlxBoardInfo* board = nullptr;  // null for units without a linked board
    BYTE chain = 255;
    std::vector<const CTlxOmraChInfo*> channels; // in the model's channel order
};

// One row per (board, chain) of the units, in the order the units first
// name them, each with every channel of the model whose unit sits on that
// board and chain.
std::vector<OmraChainRow> BuildOmraChains(const CTlxOmraChMgr& model);

// "Slot %s - Chain %s": the board's slot number ("?" without a board) and
// the chain letter ("A" for 0, "B" for 1, "?" for any other).
QString OmraChainLabel(const OmraChainRow& row);
// The heading of grid column c (1 to 8): "OMRA %1d" with (c - 1) / 2 + 1.
QString OmraColumnHeader(int column);
// A cell: the channel's serial and its unit channel number, "%s\n#%d".
QString OmraCellText(const CTlxOmraChInfo& channel);
// Whether a cell is marked (yellow): its unit has status bit 0 set.
bool OmraCellMarked(const CTlxOmraChInfo& channel);
