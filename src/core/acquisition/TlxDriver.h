#pragma once
// The driver of one TLX acquisition unit: the main device and the three
// interfaces it hands out (master board, channel settings, cascade). Every
// call gives a result code; a negative code is a failure. Boards are the
// driver's board indices; channels are hardware channels 128..255.
//
// The program makes its drivers through a factory; the built-in factory
// makes simulated units (SimTlxUnit.h).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TLXRESULT = int;
constexpr TLXRESULT TLX_OK = 0;
constexpr TLXRESULT TLX_FAIL = -1;
inline bool TlxFailed(TLXRESULT r) { return r < 0; }

// Board and module kinds: the characters read from the most significant byte down.
constexpr std::uint32_t kTlxBoardMaster = 0x51544234;  // "QTB4", the timing master board
constexpr std::uint32_t kTlxBoardUnit = 0x4B203237;    // "K 27", a board that carries measuring modules
constexpr std::uint32_t kTlxModuleGX53 = 0x47583533;   // "GX53", a measuring module at a hardware channel

constexpr int kTlxBoardBlockSize = 1030;
constexpr int kTlxChannelBlockSize = 256;

class ITlxMasterBoard {
public:
    virtual ~ITlxMasterBoard() = default;
    // Mode 1: a single triggered run.
    virtual TLXRESULT SetMode(int board, int sub, int mode) = 0;
    virtual TLXRESULT SetLevel(int board, int sub, float level) = 0;
};

class ITlxChannelSettings {
public:
    virtual ~ITlxChannelSettings() = default;
    // 0 none, 1 hammer channel, 2 hammer level armed.
    virtual TLXRESULT SetTriggerRole(int board, int channel, int role) = 0;
    virtual TLXRESULT SetSampleCount(int board, int channel, int count) = 0;
    // 2: single run.
    virtual TLXRESULT SetChannelMode(int board, int channel, int mode) = 0;
    // 0..3: 102400, 51200, 25600, 12800 Hz.
    virtual TLXRESULT SetRateCode(int board, int channel, int code) = 0;
    virtual TLXRESULT GetRateCode(int board, int channel, int* code) = 0;
    virtual TLXRESULT SetTriggerLevel(int board, int channel, float volts) = 0;
    // 0..2: 0.1, 1 and 10 V.
    virtual TLXRESULT SetRangeCode(int board, int channel, int code) = 0;
    virtual TLXRESULT GetRangeCode(int board, int channel, int* code) = 0;
    // Fills the block (its size is kept; 256 bytes are asked for).
    virtual TLXRESULT GetChannelInformation(int board, int channel, std::vector<std::uint8_t>& block) = 0;
};

class ITlxCascade {
public:
    virtual ~ITlxCascade() = default;
    // 0 first, 1 middle, 2 last.
    virtual TLXRESULT SetRole(int board, int sub, int role) = 0;
    virtual TLXRESULT Commit() = 0;
};

class ITlxMainDevice {
public:
    virtual ~ITlxMainDevice() = default;
    virtual TLXRESULT Connect(int a, int b) = 0;
    virtual TLXRESULT Start() = 0;
    virtual TLXRESULT Stop() = 0;
    // Arms the unit for the next start.
    virtual TLXRESULT Prepare() = 0;
    virtual TLXRESULT SoftwareTrigger() = 0;
    virtual TLXRESULT Reinitialize() = 0;
    virtual TLXRESULT Disconnect() = 0;
    // 0 not connected, 1 connected.
    virtual TLXRESULT GetState(int* state) = 0;
    virtual TLXRESULT GetLastError(int* error) = 0;
    virtual TLXRESULT EnableChannel(int board, int channel, int enable) = 0;
    // Fills the array (its size is kept) with the channel's samples from the first on.
    virtual TLXRESULT GetData(int board, int channel, std::vector<float>& data) = 0;
    virtual TLXRESULT GetCounts(int board, int channel, int* acquired, int* total, int* extra1, int* extra2) = 0;
    virtual TLXRESULT GetModuleKind(int board, int channel, std::uint32_t* kind) = 0;
    virtual TLXRESULT GetBoardKind(int board, std::uint32_t* kind) = 0;
    virtual TLXRESULT GetBoardCount(int* count) = 0;
    // Fills the block (its size is kept; 1030 bytes are asked for).
    virtual TLXRESULT GetBoardInformation(int board, std::vector<std::uint8_t>& block) = 0;
    virtual TLXRESULT SetHammerChannel(int board, int channel) = 0;
    virtual TLXRESULT GetChannelStatus(int board, int channel, std::uint32_t* bits) = 0;
    virtual TLXRESULT IsChannelPresent(int board, int channel, int* present) = 0;
    virtual TLXRESULT IsChannelBusy(int board, int channel, int* busy) = 0;
    virtual TLXRESULT GetAddress(QString* address) = 0;
    virtual TLXRESULT SetAddress(const QString& address) = 0;

    // The interfaces of the same driver object (owned by it); null when it has none.
    virtual ITlxMasterBoard* GetMasterBoard() = 0;
    virtual ITlxChannelSettings* GetChannelSettings() = 0;
    virtual ITlxCascade* GetCascade() = 0;
};

// Makes a driver object (on the simulated units); null when it cannot.
std::unique_ptr<ITlxMainDevice> CreateTlxDriver();
