#pragma once
// The acquisition settings of one acquisition project: sampling and analysis
// frequencies, the engine-pulse detection, the RPM sweep window and the
// record length.
#include "platform/Object.h"

#include <QString>

class CArchive;

class CDAQConfig : public CObject {
    DECLARE_SERIAL(CDAQConfig)
public:
    // The version byte this program writes, and the oldest one it reads.
    static constexpr BYTE kVersion = 5;
    static constexpr BYTE kOldestVersion = 4;

    CDAQConfig();
    CDAQConfig(const CDAQConfig&) = default;
    CDAQConfig& operator=(const CDAQConfig&) = default;
    ~CDAQConfig() override = default;

    // A version byte, then the settings; a version below 4 is refused with
    // a bad-schema archive exception, version 4 has no block mode. Settings
    // that FindUnusableSetting names are refused with a generic archive
    // exception; a refused read changes nothing.
    void Serialize(CArchive& ar) override;

    // Copies all sixteen settings.
    void Copy(const CDAQConfig& other) { *this = other; }
    void CopyFrom(const CDAQConfig* other)
    {
        if (other)
            Copy(*other);
    }

    // The fastest sampling frequency of the acquisition units, Hz.
    static constexpr float kMaxSamplingFrequency = 102400.0f;
    // The widest RPM setting the program makes: the engine rotation set-up
    // takes RPMs up to 1000000, and the universal-file import lays RPMs of
    // up to +-1000000 out on a grid whose step and last value stay within
    // twice that.
    static constexpr int kMaxRpmSetting = 2000000;
    // The longest record, s: the engine rotation set-up takes record
    // lengths up to 1000 s; rounding up to whole blocks stays within twice that.
    static constexpr float kMaxRecordLength = 2000.0f;

    // The first setting no acquisition run can take, named for a message,
    // or empty when all can: a sampling frequency not above 0 or above
    // kMaxSamplingFrequency (NaN and infinity included); a pulse or engine
    // count that is not finite or whose whole part is no int; a start RPM,
    // end RPM or RPM step beyond -kMaxRpmSetting .. kMaxRpmSetting; a record
    // length or rounded record length below 0 or above kMaxRecordLength
    // (NaN and infinity included), which would size the sample buffers. Reading
    // refuses such settings, and a run does not start on them.
    QString FindUnusableSetting() const;
    bool IsUsableForRun() const { return FindUnusableSetting().isEmpty(); }

    // The record length rounded up to whole blocks at the sampling frequency
    // (a block is the smallest power of two of samples not below the
    // sampling frequency); a length that fills whole blocks stays as it is.
    // Without a positive, finite sampling frequency there is no block and
    // the length is kept unrounded.
    static float RoundRecordLength(float length, float samplingFrequency);

    float GetMaxFrequency() const { return m_fMaxFrequency; }
    void SetMaxFrequency(float v) { m_fMaxFrequency = v; }
    // The record's first value, the maximum frequency.
    void SetFirstFrequency(float v) { m_fMaxFrequency = v; }
    float GetSamplingFrequency() const { return m_fSamplingFrequency; }
    void SetSamplingFrequency(float v) { m_fSamplingFrequency = v; }
    float GetLimitFrequency() const { return m_fLimitFrequency; }
    void SetLimitFrequency(float v) { m_fLimitFrequency = v; }
    int GetPulseChannel() const { return m_nPulseChannel; }
    void SetPulseChannel(int v) { m_nPulseChannel = v; }
    float GetDetectionLevel() const { return m_fDetectionLevel; }
    void SetDetectionLevel(float v) { m_fDetectionLevel = v; }
    float GetPulseCount() const { return m_fPulseCount; }
    void SetPulseCount(float v) { m_fPulseCount = v; }
    float GetEngineCount() const { return m_fEngineCount; }
    void SetEngineCount(float v) { m_fEngineCount = v; }
    float GetGearCount() const { return m_fGearCount; }
    void SetGearCount(float v) { m_fGearCount = v; }
    int GetStartRpm() const { return m_nStartRpm; }
    void SetStartRpm(int v) { m_nStartRpm = v; }
    int GetEndRpm() const { return m_nEndRpm; }
    void SetEndRpm(int v) { m_nEndRpm = v; }
    int GetRpmStep() const { return m_nRpmStep; }
    void SetRpmStep(int v) { m_nRpmStep = v; }
    float GetRecordLength() const { return m_fRecordLength; }
    void SetRecordLength(float v) { m_fRecordLength = v; }
    // Kept as a float; read back truncated toward zero.
    int GetFixedRpm() const;
    void SetFixedRpm(int v) { m_fFixedRpm = static_cast<float>(v); }
    float GetRoundedRecordLength() const { return m_fRoundedRecordLength; }
    // Stores the given length rounded to whole blocks; the record length
    // itself does not change.
    void SetRoundedRecordLength(float length);
    // Stores a measuring time the engine rotation set-up already rounded to
    // whole blocks of its own block rule (and told), as it is.
    void SetRoundedRecordLengthAsTold(float seconds) { m_fRoundedRecordLength = seconds; }
    int GetRpmMode() const { return m_nRpmMode; }
    void SetRpmMode(int v) { m_nRpmMode = v; }
    int GetBlockMode() const { return m_nBlockMode; }
    void SetBlockMode(int v) { m_nBlockMode = v; }

private:
    float m_fMaxFrequency = 5000.0f;
    float m_fSamplingFrequency = 16000.0f;
    float m_fLimitFrequency = 8000.0f;
    std::int32_t m_nPulseChannel = 15;
    float m_fDetectionLevel = 0.8f;
    float m_fPulseCount = 1.0f;
    float m_fEngineCount = 1.0f;
    float m_fGearCount = 1.0f;
    std::int32_t m_nStartRpm = 1000;
    std::int32_t m_nEndRpm = 6000;
    std::int32_t m_nRpmStep = 50;
    float m_fRecordLength = 10.0f;
    float m_fFixedRpm = 3000.0f;
    float m_fRoundedRecordLength = 10.24f;
    std::int32_t m_nRpmMode = 0;
    std::int32_t m_nBlockMode = 0;
};
