#pragma once
// The signals of a simulated engine run-up: a linear sweep of engine speed
// over the measure time, a 0/5 V tacho pulse once per revolution, and on
// the other channels engine orders 2, 4 and 6 whose amplitudes rise with
// speed and with two structural resonances, plus broadband noise shaped by
// the same resonances. Sound channels carry smaller orders, a cavity
// resonance and more noise. Values are volts at the unit's input.
#include <cstdint>

class CSimRunUp {
public:
    enum class Kind { Tacho, Vibration, Sound };

    // What one channel carries.
    struct Channel {
        Kind kind = Kind::Vibration;
        double order[3] = {0.0, 0.0, 0.0};  // peak volts of orders 2, 4, 6 at 6500 RPM without resonance
        double phase[3] = {0.0, 0.0, 0.0};  // radians
        double noise = 0.0;                 // RMS volts of the broadband floor
        double resonant = 0.0;              // RMS volts of the noise through the resonances
        std::uint64_t seed = 1;
    };

    static constexpr int kOrders[3] = {2, 4, 6};
    static constexpr double kReferenceRpm = 6500.0;
    static constexpr double kTachoHigh = 5.0;

    // A run of count samples at fs Hz sweeping from rpm0 to rpm1.
    CSimRunUp(double fs, int count, double rpm0, double rpm1);

    double SamplingFrequency() const { return m_fs; }
    int SampleCount() const { return m_count; }
    double Duration() const { return m_duration; }
    // Engine speed and revolutions since the start at t seconds.
    double RpmAt(double t) const;
    double RevolutionsAt(double t) const;

    // The channel of a unit: tacho on the tacho channel, sound on the last
    // two channels of the unit (on the first unit of 16 channels, whose
    // channel 15 is the tacho, on channels 12 to 14), vibration elsewhere;
    // amplitudes and phases vary from channel to channel.
    static Channel ChannelFor(int unit, int channel, int channelCount, bool tacho);

    // Peak amplitude (volts) of order k (2, 4 or 6) of the channel at that speed.
    static double OrderAmplitude(const Channel& c, int order, double rpm);
    // Gain of the resonances of the channel's kind at f Hz (1 far from them).
    static double ResonanceGain(Kind kind, double f);

    // Writes the first count samples (at most the run's) of the channel,
    // clipped to +-clip volts.
    void Generate(const Channel& c, float* out, int count, float clip) const;

private:
    void GenerateTacho(float* out, int count, float clip) const;

    double m_fs;
    int m_count;
    double m_rpm0;
    double m_rpm1;
    double m_duration;
};
