/*
 * Fills configuration models from what the driver reports and later compares them with the
 * hardware. ReadModel empties a model, walks the boards of the measuring kind and the measuring
 * modules on their hardware channels, adds board, unit and channel records, and calls Relink at
 * the end. VerifyModel goes the other way, from the channel records back to the driver, and needs
 * a channel's unit and that unit's board to do so. Both join partial results with Then, so one
 * failed block or mismatch does not end the walk. The driver pointers are borrowed and must stay
 * valid while the reader is used.
 */
#include "core/acquisition/TlxConfigReader.h"

#include "core/acquisition/TLXDAQInterface.h"
#include "core/channels/TlxConfig.h"
#include "platform/Resources.h"

#include <utility>

void CTlxConfigReader::SetInterface(CTLXDAQInterface* unit)
{
    m_unit = unit;
    // The driver pointers are copied at this moment, so a unit that gets other drivers later has
    // to be set again. With a null unit both are null: block reads then return 0, counts and kinds
    // -1.
    m_device = unit ? unit->GetDriver() : nullptr;
    m_settings = unit ? unit->GetChannelSettingsDriver() : nullptr;
}

void CTlxConfigReader::SetDriver(ITlxMainDevice* device, ITlxChannelSettings* settings)
{
    m_device = device;
    m_settings = settings;
}

CoreStatus CTlxConfigReader::ReadAll()
{
    CoreStatus told;
    // A null entry makes the whole read fail without a message, whereas VerifyAll passes over it.
    for (CTlxOmraChMgr* m : m_models)
        told = std::move(told).Then(m ? ReadModel(*m) : CoreStatus::Failed());
    return told;
}

CoreStatus CTlxConfigReader::VerifyAll()
{
    CoreStatus told;
    for (CTlxOmraChMgr* m : m_models)
        if (m)
            told = std::move(told).Then(VerifyModel(*m));
    return told;
}

QString CTlxConfigReader::TextAt(const std::vector<std::uint8_t>& block, std::size_t at, std::size_t maxLength)
{
    QByteArray text;
    // The size test comes before the byte is read, so a start past the end gives an empty text.
    // With at 4 and maxLength 5, bytes 4 to 8 are taken at most, fewer when a zero comes first.
    for (std::size_t i = at; i < block.size() && i - at < maxLength && block[i] != 0; ++i)
        text.append(static_cast<char>(block[i]));
    return QString::fromLatin1(text);
}

int CTlxConfigReader::ReadBoardBlock(int board, std::vector<std::uint8_t>& buffer)
{
    // The driver keeps the size of the block it is given, so the size has to be set before the
    // call.
    buffer.assign(kTlxBoardBlockSize, 0);
    return m_device && !TlxFailed(m_device->GetBoardInformation(board, buffer)) ? 1 : 0;
}

int CTlxConfigReader::ReadChannelBlock(int board, int channel, std::vector<std::uint8_t>& buffer)
{
    buffer.assign(kTlxChannelBlockSize, 0);
    return m_settings && !TlxFailed(m_settings->GetChannelInformation(board, channel, buffer)) ? 1 : 0;
}

QString CTlxConfigReader::GetBoardName(int board)
{
    std::vector<std::uint8_t> block;
    return ReadBoardBlock(board, block) ? TextAt(block, 16, block.size()) : QString();
}

QString CTlxConfigReader::GetUnitSerial(int board, int channel)
{
    std::vector<std::uint8_t> block;
    return ReadChannelBlock(board, channel, block) ? TextAt(block, 4, 5) : QString();
}

int CTlxConfigReader::GetBoardCount()
{
    int n = 0;
    return m_device && !TlxFailed(m_device->GetBoardCount(&n)) ? n : -1;
}

std::int64_t CTlxConfigReader::GetBoardKind(int board)
{
    std::uint32_t kind = 0;
    // The kind is widened to 64 bits so that -1, for no driver or a failed call, cannot equal a
    // 32-bit kind such as 0xFFFFFFFF.
    return m_device && !TlxFailed(m_device->GetBoardKind(board, &kind)) ? static_cast<std::int64_t>(kind) : -1;
}

std::int64_t CTlxConfigReader::GetModuleKind(int board, int channel)
{
    std::uint32_t kind = 0;
    return m_device && !TlxFailed(m_device->GetModuleKind(board, channel, &kind)) ? static_cast<std::int64_t>(kind) : -1;
}

int CTlxConfigReader::StatusBit(int board, int channel, std::uint32_t mask)
{
    std::uint32_t bits = 0;
    // A status that cannot be read looks to the caller like a cleared bit.
    if (!m_device || TlxFailed(m_device->GetChannelStatus(board, channel, &bits)))
        return 0;
    return (bits & mask) ? 1 : 0;
}

CoreStatus CTlxConfigReader::ReadModel(CTlxOmraChMgr& model)
{
    const int n = GetBoardCount();
    // The old content goes even when the board count could not be read; a count of -1 then runs no
    // pass of the loop and the model stays empty.
    model.Clear();
    CoreStatus told;
    // A board count read from a driver is bounded by the board numbers a model can hold.
    for (int b = 0; b < n && b < 256; ++b) {
        if (GetBoardKind(b) != static_cast<std::int64_t>(kTlxBoardUnit))
            continue;
        told = std::move(told).Then(ReadBoard(model, b));
        // The modules are searched even when the board's own block could not be read.
        told = std::move(told).Then(ReadUnits(model, b));
    }
    model.Relink();
    return told;
}

CoreStatus CTlxConfigReader::ReadBoard(CTlxOmraChMgr& model, int board)
{
    std::vector<std::uint8_t> block;
    if (!ReadBoardBlock(board, block))
        return CoreStatus::Failed(AcquisitionIds::BoardNotRead, {board + 1});
    CTlxBoardInfo info;
    info.SetBoardNumber(static_cast<BYTE>(board));
    info.SetText1(TextAt(block, 8, block.size()));
    info.SetName(TextAt(block, 16, block.size()));
    info.SetText3(TextAt(block, 24, block.size()));
    model.GetBoards().Add(info);
    return {};
}

CoreStatus CTlxConfigReader::ReadUnits(CTlxOmraChMgr& model, int board)
{
    CoreStatus told;
    for (int channel = 128; channel < 256; ++channel) {
        if (GetModuleKind(board, channel) != static_cast<std::int64_t>(kTlxModuleGX53))
            continue;
        // The lower half of the channel range, 128 to 191, is position 0 and the upper half, 192
        // to 255, position 1; channel 200 gives 1.
        told = std::move(told).Then(ReadChannel(model, board, channel < 192 ? 0 : 1, channel));
    }
    return told;
}

CoreStatus CTlxConfigReader::ReadChannel(CTlxOmraChMgr& model, int board, int position, int channel)
{
    std::vector<std::uint8_t> block;
    if (!ReadChannelBlock(board, channel, block))
        return CoreStatus::Failed(AcquisitionIds::ChannelNotRead, {channel, board + 1});
    const QString serial = TextAt(block, 4, 5);
    // Channels of one unit report the same serial: the first one found adds the unit, later ones
    // add only their channel record.
    if (model.GetUnits().FindBySerial(serial) < 0) {
        CTlxOmraInfo unit;
        unit.SetBoardName(GetBoardName(board));
        unit.SetPosition(static_cast<BYTE>(position));
        unit.SetSerial(serial);
        unit.SetUnitText(TextAt(block, 10, 4));
        unit.SetUnitCode(block[3]);
        unit.SetStatus(0);
        model.GetUnits().Add(unit);
    }
    CTlxOmraChInfo info;
    info.SetSerial(serial);
    info.SetUnitChannel(block[9]);
    info.SetHardwareChannel(static_cast<BYTE>(channel));
    // The size is taken before Add, so the indices start at 0 and run on across the boards.
    info.SetChannelIndex(static_cast<std::int16_t>(model.GetChannels().GetSize()));
    info.SetStatusBits(0);
    model.GetChannels().Add(info);
    return {};
}

CoreStatus CTlxConfigReader::VerifyModel(CTlxOmraChMgr& model)
{
    CoreStatus told;
    CTlxOmraChInfoList& channels = model.GetChannels();
    for (int i = 0; i < channels.GetSize(); ++i) {
        CTlxOmraChInfo& c = channels[i];
        CTlxOmraInfo* unit = c.GetUnit();
        if (!unit || !unit->GetBoard())
            continue;
        const int b = unit->GetBoard()->GetBoardNumber();
        const int h = c.GetHardwareChannel();
        // The board is checked before the serial. On either mismatch the channel is left with the
        // unit status and status bits it had.
        if (GetBoardName(b) != unit->GetBoard()->GetName()) {
            told = std::move(told).Then(CoreStatus::Done(AcquisitionIds::BoardMismatch, {b + 1}).WithBoxType(MB_OK));
            continue;
        }
        const QString serial = GetUnitSerial(b, h);
        if (serial != c.GetSerial()) {
            told = std::move(told).Then(CoreStatus::Done(AcquisitionIds::UnitMismatch, {serial}).WithBoxType(MB_OK));
            continue;
        }
        unit->SetStatus(IsUnitPresent(b, h) ? 1 : 0);
        // Three driver bits are packed into one byte: with 0x200000 and 0x8000 set and 0x400000
        // clear, the result is 8 + 2 = 10.
        BYTE bits = 0;
        if (HasStatus200000(b, h))
            bits += 8;
        if (HasStatus400000(b, h))
            bits += 4;
        if (HasStatus8000(b, h))
            bits += 2;
        c.SetStatusBits(bits);
    }
    return told;
}
