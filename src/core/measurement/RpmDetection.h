#pragma once
// Engine speed from a sampled pulse signal (tachometer or ignition pulses):
// rising crossings of a detection level, interpolated crossing times, one
// instantaneous RPM per pulse interval, and the FFT block length a band
// definition needs. A small value object; it owns nothing.
#include "core/measurement/RpmInfo.h"

#include <vector>

class COctaveManager;

class CRpmDetection {
public:
    CRpmDetection() = default;
    virtual ~CRpmDetection() = default;

    // Pulses per engine-count revolutions.
    void SetPulseCount(int count) { m_nPulseCount = count; }
    int GetPulseCount() const { return m_nPulseCount; }
    // Engine revolutions that correspond to pulse-count pulses.
    void SetEngineCount(int count) { m_nEngineCount = count; }
    int GetEngineCount() const { return m_nEngineCount; }
    void SetSamplingFrequency(float fs) { m_fSamplingFrequency = fs; }
    float GetSamplingFrequency() const { return m_fSamplingFrequency; }
    // The band definition of the block-length operations (not owned).
    void SetOctaveManager(const COctaveManager* bands) { m_pOctaveManager = bands; }
    const COctaveManager* GetOctaveManager() const { return m_pOctaveManager; }

    // (minimum + maximum) / 2 of the samples; 0 without samples.
    float GetMidLevel(const float* samples, int count) const;
    // The first index i + 1 at or after start with x(i) < level < x(i+1),
    // or -1. A level <= 0 means the mid level.
    int FindRisingCrossing(int start, const float* samples, int count, float level) const;
    // The time in seconds at which the signal passes the level between
    // samples index - 1 and index (linear interpolation); index >= 1.
    double GetCrossingTime(const float* samples, int index, float level) const;
    // The RPM between the crossings at index1 and index2; -1 when it cannot
    // be given (pulse count 0, sampling frequency <= 0, equal times).
    double GetRpm(const float* samples, int index1, int index2, float level) const;
    // The RPM of the first pulse interval at the mid level; -1 with fewer
    // than two crossings or when no RPM can be given.
    double GetFirstRpm(const float* samples, int count) const;
    // Empties the list and fills it with every crossing index; gives the
    // count. A level <= 0 means the mid level.
    int GetPulsePositions(const float* samples, int count, std::vector<int>& positions, float level) const;
    // Empties the list and fills it with one record per pulse interval at
    // the mid level (RPM truncated toward zero, first crossing, samples to
    // the next); gives the record count. Empty when no RPM can be given.
    int GetRpmInfo(const float* samples, int count, CRPMInfoListInt& list) const;
    // The same with the RPM as a double and the fractional sample position
    // of the first crossing.
    int GetRpmInfoFloat(const float* samples, int count, CRPMInfoListFloat& list) const;
    // The largest minus the smallest interval RPM; 0 with fewer than three
    // crossings or when no RPM can be given. A level <= 0 means the mid level.
    double GetRpmVariation(const float* samples, int count, float level) const;
    // The FFT block length whose line spacing is at most half the width of
    // the first band: 2^ceil(log2(fs / (width / 2))); 0 without a band
    // definition, with a band width <= 0, a sampling frequency <= 0 or a
    // length beyond 2^30.
    int GetBlockLength() const;
    // Block length / sampling frequency in seconds; 0 when either is not > 0.
    double GetBlockDuration() const;

private:
    // Every crossing index at the level, in order.
    std::vector<int> FindCrossings(const float* samples, int count, float level) const;
    // The crossing at index as a fractional sample position.
    double CrossingPosition(const float* samples, int index, float level) const;
    // RPM from two crossing positions, or -1.
    double IntervalRpm(double position1, double position2) const;
    bool CanGiveRpm() const { return m_nPulseCount != 0 && m_fSamplingFrequency > 0.0f; }

    int m_nPulseCount = 0;
    int m_nEngineCount = 0;
    float m_fSamplingFrequency = 0.0f;
    const COctaveManager* m_pOctaveManager = nullptr;
};
