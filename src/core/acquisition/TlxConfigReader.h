#pragma once
// Reads which boards, units and channels a unit's driver reports into a
// configuration model, then checks the model against the hardware and
// records each unit's presence and each channel's status bits. Board
// information blocks (1030 bytes) hold zero-terminated texts at bytes 8,
// 16 (the board name) and 24; channel information blocks (256 bytes) hold
// the unit code at byte 3, the unit serial at bytes 4..8, the 1-based unit
// channel number at byte 9 and the unit text at bytes 10..13.
#include "core/acquisition/TlxDriver.h"
#include "platform/CoreStatus.h"

#include <QString>

#include <cstdint>
#include <vector>

class CTLXDAQInterface;
class CTlxOmraChMgr;

namespace AcquisitionIds {
constexpr unsigned BoardMismatch = 7008;  // formatted with the 1-based board number
constexpr unsigned UnitMismatch = 7009;   // formatted with the serial read
constexpr unsigned BoardNotRead = 7610;   // the 1-based board number
constexpr unsigned ChannelNotRead = 7611; // the hardware channel and the 1-based board number
} // namespace AcquisitionIds

class CTlxConfigReader {
public:
    static constexpr std::uint32_t kStatusPresent = 0x10000000;
    static constexpr std::uint32_t kStatus8000 = 0x8000;
    static constexpr std::uint32_t kStatus400000 = 0x400000;
    static constexpr std::uint32_t kStatus200000 = 0x200000;

    // Takes the unit and its main-device and channel-settings drivers.
    void SetInterface(CTLXDAQInterface* unit);
    // The drivers alone (without a unit).
    void SetDriver(ITlxMainDevice* device, ITlxChannelSettings* settings);
    void AddModel(CTlxOmraChMgr* model) { m_models.push_back(model); }

    // Reads every model; the models are read whole all the same. Failed,
    // telling each board and channel whose information block the driver
    // did not give (7610, 7611), when one was missing.
    CoreStatus ReadAll();
    // Checks every model against the hardware; the status tells each board
    // and unit that does not match what the model holds (the others are
    // checked all the same).
    CoreStatus VerifyAll();
    CoreStatus ReadModel(CTlxOmraChMgr& model);
    CoreStatus VerifyModel(CTlxOmraChMgr& model);

    int ReadBoardBlock(int board, std::vector<std::uint8_t>& buffer);
    int ReadChannelBlock(int board, int channel, std::vector<std::uint8_t>& buffer);
    QString GetBoardName(int board);
    QString GetUnitSerial(int board, int channel);
    int GetBoardCount();
    std::int64_t GetBoardKind(int board);
    std::int64_t GetModuleKind(int board, int channel);
    int IsUnitPresent(int board, int channel) { return StatusBit(board, channel, kStatusPresent); }
    int HasStatus8000(int board, int channel) { return StatusBit(board, channel, kStatus8000); }
    int HasStatus400000(int board, int channel) { return StatusBit(board, channel, kStatus400000); }
    int HasStatus200000(int board, int channel) { return StatusBit(board, channel, kStatus200000); }

    // The zero-terminated text at a byte of a block (at most up to its end).
    static QString TextAt(const std::vector<std::uint8_t>& block, std::size_t at, std::size_t maxLength);

private:
    CoreStatus ReadBoard(CTlxOmraChMgr& model, int board);
    CoreStatus ReadUnits(CTlxOmraChMgr& model, int board);
    CoreStatus ReadChannel(CTlxOmraChMgr& model, int board, int position, int channel);
    int StatusBit(int board, int channel, std::uint32_t mask);

    CTLXDAQInterface* m_unit = nullptr;
    ITlxMainDevice* m_device = nullptr;
    ITlxChannelSettings* m_settings = nullptr;
    std::vector<CTlxOmraChMgr*> m_models;
};
