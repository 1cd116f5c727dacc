#pragma once
// Test noise through the computer's sound output: a generator fills two
// alternating buffers of 4096 signed 16-bit samples (white: rand() AND
// 10000; pink: the Voss algorithm over five rows) and the sound output
// pulls them as it plays. The sound output is installed by the program
// (Qt Multimedia in the GUI); without one there is no output device.
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Where the sound output takes its samples.
class ISoundSource {
public:
    virtual ~ISoundSource() = default;
    // Writes up to count samples; gives how many.
    virtual int ReadSamples(std::int16_t* out, int count) = 0;
};

// One playing stream of the computer's sound output.
class ISoundOutput {
public:
    enum class OpenResult { Opened, NoDevice, NoCapabilities, CannotOpen };
    virtual ~ISoundOutput() = default;
    // Opens the default output device for PCM of that format, paused; the
    // source is pulled while playing and must outlive the output.
    virtual OpenResult Open(int channels, int bits, int rate, ISoundSource* source) = 0;
    // Plays from where it was paused; false when it cannot.
    virtual bool Resume() = 0;
    virtual void Pause() = 0;
    // Stops and closes the device.
    virtual void Close() = 0;
};

using SoundOutputFactory = std::function<std::unique_ptr<ISoundOutput>()>;
// Installs the factory of sound outputs (empty: none); gives the one before.
SoundOutputFactory SetSoundOutputFactory(SoundOutputFactory factory);
bool HasSoundOutputFactory();

class CNoiseGenerator : public ISoundSource {
public:
    static constexpr int kBufferBytes = 16384;
    static constexpr int kPlayedSamples = 4096;  // the first 8192 bytes of a buffer are played

    CNoiseGenerator(int channels, int bits, int rate);
    ~CNoiseGenerator() override;
    CNoiseGenerator(const CNoiseGenerator&) = delete;
    CNoiseGenerator& operator=(const CNoiseGenerator&) = delete;

    // Writes new samples into the played part of buffer index (0 or 1).
    virtual void FillBuffer(int index);
    // Zeroes the played part of both buffers.
    virtual void ClearBuffers();

    // Opens the sound output: 1 (also when already open), or 0 after showing
    // why it cannot ("No Sound Output Device", ...).
    int Open();
    // 0 when not opened; else plays (a second call only resumes); 1.
    int Start();
    // Pauses the output when opened.
    void Pause();

    int ReadSamples(std::int16_t* out, int count) override;

    int IsOpened() const { return m_opened; }
    int IsPlaying() const { return m_playing; }
    int GetChannels() const { return m_channels; }
    int GetBitsPerSample() const { return m_bits; }
    int GetSampleRate() const { return m_rate; }
    int GetBlockAlign() const { return m_channels * m_bits / 8; }
    int GetAverageBytesPerSecond() const { return m_channels * m_bits * m_rate / 8; }
    int GetAmplitude() const { return m_amplitude; }
    // The played samples of buffer index.
    const std::int16_t* GetBuffer(int index) const { return m_buffers[static_cast<std::size_t>(index & 1)].data(); }

protected:
    std::int16_t* Buffer(int index) { return m_buffers[static_cast<std::size_t>(index & 1)].data(); }
    int m_amplitude = 10000;

private:
    void Close();

    int m_channels;
    int m_bits;
    int m_rate;
    std::array<std::vector<std::int16_t>, 2> m_buffers;
    std::unique_ptr<ISoundOutput> m_output;
    int m_opened = 0;
    int m_playing = 0;
    std::mutex m_mutex;  // the buffers and the play position, between the UI and the output's pulls
    int m_current = 0;
    int m_position = 0;
};

class CWhiteNoiseGenerator : public CNoiseGenerator {
public:
    CWhiteNoiseGenerator(int channels, int bits, int rate);
    // Each sample: rand() AND the amplitude 10000 (a bit mask, not a remainder).
    void FillBuffer(int index) override;
};

class CPinkNoiseGenerator : public CNoiseGenerator {
public:
    static constexpr int kRows = 5;
    static constexpr int kCounterWrap = 31;

    CPinkNoiseGenerator(int channels, int bits, int rate);
    // Voss: a counter runs 0..31; row k takes a new rand() % 2000 when bit k
    // of the counter changes; each sample is the sum of the rows (0..9995).
    void FillBuffer(int index) override;

private:
    int m_rows[kRows] = {};
    int m_counter = 0;
};
