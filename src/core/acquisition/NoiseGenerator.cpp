/*
 * Feeds generated noise to a sound output that pulls it for as long as it plays. Open gets an
 * output from the installed factory and hands it this object as source, Start resumes it, and
 * ReadSamples copies from one buffer, refills it through the virtual FillBuffer when it is used up
 * and turns to the other. The derived constructors fill both buffers themselves, since the base
 * constructor cannot reach their overrides.
 */
#include "core/acquisition/NoiseGenerator.h"

#include "platform/UiSink.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// The texts this file shows.
constexpr UINT kNoSoundDevice = 7437; // "No Sound Output Device"
constexpr UINT kNoCardCapabilities = 7438; // "Noise Generator Cannot determine card capabilities"
constexpr UINT kSoundDeviceNotOpened = 7439; // "Noise Generator Cannot Open Sound Device"
} // namespace

namespace {
SoundOutputFactory& Factory()
{
    static SoundOutputFactory factory;
    return factory;
}
} // namespace

SoundOutputFactory SetSoundOutputFactory(SoundOutputFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

bool HasSoundOutputFactory() { return static_cast<bool>(Factory()); }

// ---------------------------------------------------------------- base

CNoiseGenerator::CNoiseGenerator(int channels, int bits, int rate) : m_channels(channels), m_bits(bits), m_rate(rate)
{
    for (auto& b : m_buffers)
        b.assign(kBufferBytes / 2, 0);
    ClearBuffers();
}

CNoiseGenerator::~CNoiseGenerator() { Close(); }

void CNoiseGenerator::FillBuffer(int) {}

void CNoiseGenerator::ClearBuffers()
{
    for (auto& b : m_buffers)
        std::fill(b.begin(), b.begin() + kPlayedSamples, 0);
}

int CNoiseGenerator::Open()
{
    if (m_opened)
        return 1;
    // Without a factory the pointer stays null and counts as NoDevice. After a failed open the
    // local pointer destroys the output, so m_output holds only opened ones.
    std::unique_ptr<ISoundOutput> output = Factory() ? Factory()() : nullptr;
    const ISoundOutput::OpenResult r =
        output ? output->Open(m_channels, m_bits, m_rate, this) : ISoundOutput::OpenResult::NoDevice;
    switch (r) {
    case ISoundOutput::OpenResult::Opened:
        m_output = std::move(output);
        m_opened = 1;
        return 1;
    case ISoundOutput::OpenResult::NoDevice:
        AfxMessageBox(kNoSoundDevice);
        return 0;
    case ISoundOutput::OpenResult::NoCapabilities:
        AfxMessageBox(kNoCardCapabilities);
        return 0;
    case ISoundOutput::OpenResult::CannotOpen:
        break;
    }
    AfxMessageBox(kSoundDeviceNotOpened);
    return 0;
}

int CNoiseGenerator::Start()
{
    if (!m_opened)
        return 0;
    // Pause leaves m_playing at 1, so a Start after it goes on at the same sample instead of
    // rewinding.
    if (!m_playing) {
        std::lock_guard lock(m_mutex);
        m_current = 0;
        m_position = 0;
    }
    m_playing = 1;
    return m_output->Resume() ? 1 : 0;
}

void CNoiseGenerator::Pause()
{
    if (m_opened)
        m_output->Pause();
}

void CNoiseGenerator::Close()
{
    if (m_opened && m_output) {
        m_output->Pause();
        m_playing = 0;
        m_output->Close();
    }
    m_output.reset();
    m_opened = 0;
}

int CNoiseGenerator::ReadSamples(std::int16_t* out, int count)
{
    // Held across FillBuffer too, so an override must not call Start or ReadSamples.
    std::lock_guard lock(m_mutex);
    int written = 0;
    while (out && written < count) {
        // Stops at the buffer's end: from position 4000, a request for 200 takes 96 samples,
        // switches, then takes 104 from the other buffer.
        const int n = std::min(count - written, kPlayedSamples - m_position);
        std::memcpy(out + written, Buffer(m_current) + m_position, static_cast<std::size_t>(n) * sizeof(std::int16_t));
        written += n;
        m_position += n;
        if (m_position == kPlayedSamples) {
            // The buffer has been played: refill it while the other one plays.
            FillBuffer(m_current);
            m_current ^= 1;
            m_position = 0;
        }
    }
    return written;
}

// ---------------------------------------------------------------- white

CWhiteNoiseGenerator::CWhiteNoiseGenerator(int channels, int bits, int rate) : CNoiseGenerator(channels, bits, rate)
{
    FillBuffer(0);
    FillBuffer(1);
}

void CWhiteNoiseGenerator::FillBuffer(int index)
{
    std::int16_t* b = Buffer(index);
    // 10000 has the bits 8192, 1024, 512, 256 and 16 set, so each sample is a multiple of 16 from
    // 0 to 10000.
    for (int i = 0; i < kPlayedSamples; ++i)
        b[i] = static_cast<std::int16_t>(std::rand() & m_amplitude);
}

// ---------------------------------------------------------------- pink

CPinkNoiseGenerator::CPinkNoiseGenerator(int channels, int bits, int rate) : CNoiseGenerator(channels, bits, rate)
{
    // Without these first values row 4 would add 0 to the first 15 samples, as bit 4 first changes
    // at counter 16.
    for (int& row : m_rows)
        row = std::rand() % (m_amplitude / kRows);
    FillBuffer(0);
    FillBuffer(1);
}

void CPinkNoiseGenerator::FillBuffer(int index)
{
    std::int16_t* b = Buffer(index);
    const int rowRange = m_amplitude / kRows;
    for (int i = 0; i < kPlayedSamples; ++i) {
        const int old = m_counter;
        m_counter = m_counter + 1 > kCounterWrap ? 0 : m_counter + 1;
        // The differing bits pick the rows to renew: 3 to 4 gives 7, so rows 0 to 2 change; the
        // wrap from 31 to 0 renews all five.
        const int changed = old ^ m_counter;
        int sum = 0;
        for (int k = 0; k < kRows; ++k) {
            if (changed & (1 << k))
                m_rows[k] = std::rand() % rowRange;
            sum += m_rows[k];
        }
        b[i] = static_cast<std::int16_t>(sum);
    }
}
