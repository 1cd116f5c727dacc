#pragma once
// The simulated TLX acquisition system behind the driver interface: a pool
// of units, each with a timing master board (board 0) and a "K 27" board
// (board 1) carrying two "GX53" modules of up to 8 channels at hardware
// channels 128..135 and 192..199. A module is a chain of four measuring
// units of two channels each, every one with a serial of its own (unit u's
// channels 2k and 2k + 1 are channels 1 and 2 of unit 10000 + 100 (u + 1) +
// k + 1); a module given a serial in the setup reports it for all its
// channels, numbered 1 to 8. A driver object that connects takes the
// next free unit; with none free the connect fails. A started unit acquires
// at its sampling rate as the acquisition clock runs, and its data are an
// engine run-up (SimRunUp.h) over the measure time. A channel's range code
// is a gain (0: 0.1, 1: 1, 2: 10) and its input clips at the full scale of
// that gain, 1 V / gain (10, 1 and 0.1 V); every channel powers up at gain
// 0.1, the least sensitive.
//
// The number of units, their channel counts, the run-up and faults come
// from the settings store (key "TLX" of the application, values "SimUnits",
// "SimChannels", "SimStartRpm", "SimEndRpm", "SimFaults" with bits 1
// connect, 2 start, 4 transfer, 8 board name, 16 unit check (the status
// that asks the user to check the unit), "SimFaultUnit" (-1 every
// unit) and "SimMissingChannel") or from Configure, which tests use; tests
// read back what the program sent through Record and Log.
#include "core/acquisition/TlxDriver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <vector>

struct CSimUnitSetup {
    int channels = 16;            // 1..16: 8 on the first module, the rest on the second
    bool failConnect = false;
    bool failStart = false;
    bool failTransfer = false;    // every data request fails
    bool wrongBoardName = false;  // the board answers with another name once its configuration was read
    int missingChannel = -1;      // a unit channel the driver reports as absent
    bool needsCheck = false;      // every channel reports the unit-check status bit
    QByteArray serials[2];        // the modules' 5 serial bytes; empty: the measuring units' own
};

struct CSimTlxSetup {
    std::vector<CSimUnitSetup> units = std::vector<CSimUnitSetup>(1);
    double startRpm = 800.0;
    double endRpm = 6500.0;
    int tachoUnit = 0;
    int tachoChannel = 15;
};

class CSimTlxDevice;

class CSimTlxSystem {
public:
    // What the program has sent to one unit (a copy).
    struct Record {
        bool connected = false;
        int connects = 0;
        int reinitialisations = 0;
        std::vector<int> rateCode, rangeCode, sampleCount, channelMode, triggerRole, enabled;
        std::vector<float> triggerLevel;
        std::vector<int> sentRateCodes;                  // every rate code sent, in order
        std::vector<std::pair<int, int>> sentRangeCodes; // (unit channel, code), in order
        int masterMode = -1;
        float masterLevel = 0.0f;
        int hammerChannel = -1;   // unit channel
        int cascadeRole = -1;
        int commits = 0;
        int prepares = 0;
        int starts = 0;
        std::int64_t startTimeMs = -1;
        int stops = 0;
        int softwareTriggers = 0;
        int boardReads = 0;
    };

    static CSimTlxSystem& Instance();

    // Replaces the system by a new one of that setup; every unit is free
    // and driver objects of the old system read as disconnected.
    void Configure(const CSimTlxSetup& setup);
    // Configures from the settings store.
    void LoadSettings();
    CSimTlxSetup Setup() const;
    // Changes the faults and serials of one unit at once (its channel
    // count stays); false for an unknown unit.
    bool SetUnitFaults(int unit, const CSimUnitSetup& faults);
    int UnitCount() const;
    Record GetRecord(int unit) const;
    // Cascade roles, commits and starts of every unit in order ("u0 role 0",
    // "u1 commit", "u0 start").
    QStringList Log() const;
    void ClearLog();

    // The hardware channel of a unit channel, and back (-1 when none).
    static int HardwareChannel(int unitChannel);
    static int UnitChannel(int hardwareChannel);
    // Measuring units of two channels each.
    static constexpr int kUnitChannels = 2;
    // The 5-character serial of the measuring unit holding a channel of a
    // unit, and that channel's number on it (1-based).
    QByteArray Serial(int unit, int unitChannel) const;
    int ChannelNumber(int unit, int unitChannel) const;
    // The sampling frequency of a rate code, 0 for another code.
    static double RateOf(int code);
    // The gain of a range code, 0 for another code.
    static double RangeOf(int code);
    // The full scale (volts) of a range code: 1 V / its gain; 0 for another code.
    static double FullScaleOf(int code);
    // The range code every channel powers up with.
    static constexpr int kPowerOnRangeCode = 0;

private:
    friend class CSimTlxDevice;
    struct Unit {
        CSimUnitSetup setup;
        Record record;
        const CSimTlxDevice* owner = nullptr;
        bool armed = false;
        bool started = false;
        std::int64_t frozenAcquired = 0;  // acquired when stopped
    };
    CSimTlxSystem();
    void ConfigureLocked(const CSimTlxSetup& setup);
    // The serial the setup gives the module of a unit channel, empty when none.
    QByteArray ModuleSerial(int unit, int unitChannel) const;
    std::int64_t AcquiredLocked(const Unit& u, int unitChannel) const;

    mutable std::mutex m_mutex;
    CSimTlxSetup m_setup;
    std::vector<Unit> m_units;
    QStringList m_log;
    int m_generation = 0;
};

// One driver object of the simulated system.
class CSimTlxDevice : public ITlxMainDevice, ITlxMasterBoard, ITlxChannelSettings, ITlxCascade {
public:
    explicit CSimTlxDevice(CSimTlxSystem& system) : m_system(system) {}
    ~CSimTlxDevice() override;

    TLXRESULT Connect(int a, int b) override;
    TLXRESULT Start() override;
    TLXRESULT Stop() override;
    TLXRESULT Prepare() override;
    TLXRESULT SoftwareTrigger() override;
    TLXRESULT Reinitialize() override;
    TLXRESULT Disconnect() override;
    TLXRESULT GetState(int* state) override;
    TLXRESULT GetLastError(int* error) override;
    TLXRESULT EnableChannel(int board, int channel, int enable) override;
    TLXRESULT GetData(int board, int channel, std::vector<float>& data) override;
    TLXRESULT GetCounts(int board, int channel, int* acquired, int* total, int* extra1, int* extra2) override;
    TLXRESULT GetModuleKind(int board, int channel, std::uint32_t* kind) override;
    TLXRESULT GetBoardKind(int board, std::uint32_t* kind) override;
    TLXRESULT GetBoardCount(int* count) override;
    TLXRESULT GetBoardInformation(int board, std::vector<std::uint8_t>& block) override;
    TLXRESULT SetHammerChannel(int board, int channel) override;
    TLXRESULT GetChannelStatus(int board, int channel, std::uint32_t* bits) override;
    TLXRESULT IsChannelPresent(int board, int channel, int* present) override;
    TLXRESULT IsChannelBusy(int board, int channel, int* busy) override;
    TLXRESULT GetAddress(QString* address) override;
    TLXRESULT SetAddress(const QString& address) override;
    ITlxMasterBoard* GetMasterBoard() override { return this; }
    ITlxChannelSettings* GetChannelSettings() override { return this; }
    ITlxCascade* GetCascade() override { return this; }

    // Master board.
    TLXRESULT SetMode(int board, int sub, int mode) override;
    TLXRESULT SetLevel(int board, int sub, float level) override;
    // Channel settings.
    TLXRESULT SetTriggerRole(int board, int channel, int role) override;
    TLXRESULT SetSampleCount(int board, int channel, int count) override;
    TLXRESULT SetChannelMode(int board, int channel, int mode) override;
    TLXRESULT SetRateCode(int board, int channel, int code) override;
    TLXRESULT GetRateCode(int board, int channel, int* code) override;
    TLXRESULT SetTriggerLevel(int board, int channel, float volts) override;
    TLXRESULT SetRangeCode(int board, int channel, int code) override;
    TLXRESULT GetRangeCode(int board, int channel, int* code) override;
    TLXRESULT GetChannelInformation(int board, int channel, std::vector<std::uint8_t>& block) override;
    // Cascade.
    TLXRESULT SetRole(int board, int sub, int role) override;
    TLXRESULT Commit() override;

    // The simulated unit this object is connected to, -1 when none.
    int UnitIndex() const;

private:
    // The unit when connected (mutex held), else null.
    CSimTlxSystem::Unit* UnitLocked() const;
    // The unit channel of (board 1, hardware channel) when connected and present in the setup, else -1.
    int ChannelLocked(int board, int hardwareChannel) const;

    CSimTlxSystem& m_system;
    int m_unit = -1;
    int m_generation = -1;
    QString m_address = QStringLiteral("0.0.0.0");
    int m_lastError = 0;
};
