/*
 * Turns the channel manager's flat lists of units and channels into the rows and texts of a status
 * grid. BuildOmraChains makes the rows; the other functions each format or judge one row, column
 * or cell and keep no state. The rows point at the model's boards and channels instead of copying
 * them, so they must not outlive the model's lists.
 */
#include "core/acquisition/OmraStatusGrid.h"

#include "core/channels/TlxConfig.h"
#include "platform/Format.h"

std::vector<OmraChainRow> BuildOmraChains(const CTlxOmraChMgr& model)
{
    std::vector<OmraChainRow> rows;
    const CTlxOmraInfoList& units = model.GetUnits();
    for (int i = 0; i < units.GetSize(); ++i) {
        const CTlxBoardInfo* board = units[i].GetBoard();
        const BYTE chain = units[i].GetPosition();
        bool known = false;
        for (const OmraChainRow& r : rows)
            known = known || (r.board == board && r.chain == chain);
        if (!known)
            rows.push_back(OmraChainRow{board, chain, {}});
    }
    const CTlxOmraChInfoList& channels = model.GetChannels();
    for (OmraChainRow& r : rows) {
        for (int k = 0; k < channels.GetSize(); ++k) {
            const CTlxOmraInfo* unit = channels[k].GetUnit();
            // A channel without a unit lands in no row, and a unit without channels leaves its row
            // empty.
            if (unit && unit->GetBoard() == r.board && unit->GetPosition() == r.chain)
                r.channels.push_back(&channels[k]);
        }
    }
    return rows;
}

QString OmraChainLabel(const OmraChainRow& row)
{
    const QString slot = row.board ? QString::number(row.board->GetBoardNumber()) : QStringLiteral("?");
    const QString chain = row.chain == 0 ? QStringLiteral("A") : row.chain == 1 ? QStringLiteral("B") : QStringLiteral("?");
    return Sprintf(QStringLiteral("Slot %s - Chain %s"), {slot, chain});
}

// Two neighbouring columns share a heading: columns 3 and 4 both give 2.
QString OmraColumnHeader(int column) { return Sprintf(QStringLiteral("OMRA %1d"), {(column - 1) / 2 + 1}); }

QString OmraCellText(const CTlxOmraChInfo& channel)
{
    return Sprintf(QStringLiteral("%s\n#%d"), {channel.GetSerial(), static_cast<int>(channel.GetUnitChannel())});
}

bool OmraCellMarked(const CTlxOmraChInfo& channel)
{
    return channel.GetUnit() && (channel.GetUnit()->GetStatus() & 1) != 0;
}
