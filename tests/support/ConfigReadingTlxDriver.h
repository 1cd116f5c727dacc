/*
 * Answers a main unit's calls with fixed values and keeps no state, so a setting made through it
 * is not seen by a later read. One object plays both the main device and its channel settings,
 * since the device hands out itself when asked for them. Commands and setters report success,
 * measured data and counts report failure, and there is neither a master board nor a cascade.
 * Callers must pass valid pointers for the state, error, presence, busy and code results, which
 * are written unchecked.
 */
#pragma once

#include "core/acquisition/TlxDriver.h"

#include <QString>

#include <cstdint>
#include <vector>

// A unit driver for the configuration reader: everything the reader does
// not ask answers as an idle unit, so that a test or a fuzz target writes
// only the board count, the kinds, the information blocks and the channel
// status.
class ConfigReadingTlxDriver : public ITlxMainDevice, public ITlxChannelSettings {
public:
    TLXRESULT Connect(int, int) override { return TLX_OK; }
    TLXRESULT Start() override { return TLX_OK; }
    TLXRESULT Stop() override { return TLX_OK; }
    TLXRESULT Prepare() override { return TLX_OK; }
    TLXRESULT SoftwareTrigger() override { return TLX_OK; }
    TLXRESULT Reinitialize() override { return TLX_OK; }
    TLXRESULT Disconnect() override { return TLX_OK; }
    TLXRESULT GetState(int* state) override { *state = 1; return TLX_OK; }
    TLXRESULT GetLastError(int* error) override { *error = 0; return TLX_OK; }
    TLXRESULT EnableChannel(int, int, int) override { return TLX_OK; }
    // Fails without touching the vector, so a caller cannot take the answer for an empty but good
    // measurement.
    TLXRESULT GetData(int, int, std::vector<float>&) override { return TLX_FAIL; }
    TLXRESULT GetCounts(int, int, int*, int*, int*, int*) override { return TLX_FAIL; }
    TLXRESULT SetHammerChannel(int, int) override { return TLX_OK; }
    TLXRESULT IsChannelPresent(int, int, int* present) override { *present = 0; return TLX_OK; }
    TLXRESULT IsChannelBusy(int, int, int* busy) override { *busy = 0; return TLX_OK; }
    // Reports success but leaves the caller's string as it was.
    TLXRESULT GetAddress(QString*) override { return TLX_OK; }
    TLXRESULT SetAddress(const QString&) override { return TLX_OK; }
    ITlxMasterBoard* GetMasterBoard() override { return nullptr; }
    // The same object under its other interface: a derived class's overrides of the settings calls
    // are reached through it, and the pointer is good only while the driver lives.
    ITlxChannelSettings* GetChannelSettings() override { return this; }
    ITlxCascade* GetCascade() override { return nullptr; }
    TLXRESULT SetTriggerRole(int, int, int) override { return TLX_OK; }
    TLXRESULT SetSampleCount(int, int, int) override { return TLX_OK; }
    TLXRESULT SetChannelMode(int, int, int) override { return TLX_OK; }
    TLXRESULT SetRateCode(int, int, int) override { return TLX_OK; }
    TLXRESULT GetRateCode(int, int, int* code) override { *code = 0; return TLX_OK; }
    TLXRESULT SetTriggerLevel(int, int, float) override { return TLX_OK; }
    TLXRESULT SetRangeCode(int, int, int) override { return TLX_OK; }
    TLXRESULT GetRangeCode(int, int, int* code) override { *code = 0; return TLX_OK; }
};
