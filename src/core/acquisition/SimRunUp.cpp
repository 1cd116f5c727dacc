#include "core/acquisition/SimRunUp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Resonance {
    double f0;
    double damping;
    double weight;
};
// Two structural modes, and a cavity mode with one panel mode for sound.
constexpr Resonance kVibrationModes[2] = {{180.0, 0.05, 0.35}, {420.0, 0.04, 0.25}};
constexpr Resonance kSoundModes[2] = {{95.0, 0.06, 0.4}, {310.0, 0.05, 0.2}};

const Resonance* ModesOf(CSimRunUp::Kind kind)
{
    return kind == CSimRunUp::Kind::Sound ? kSoundModes : kVibrationModes;
}

// xorshift64*: a small fast generator, the same sequence on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Uniform in [-1, 1).
    double Next()
    {
        m_s ^= m_s >> 12;
        m_s ^= m_s << 25;
        m_s ^= m_s >> 27;
        const std::uint64_t r = m_s * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
    std::uint64_t Bits() { Next(); return m_s; }

private:
    std::uint64_t m_s;
};

// A two-pole resonator y = 2 r cos(w) y1 - r^2 y2 + x, scaled to unit RMS
// gain for white input.
struct Resonator {
    double a1 = 0.0, a2 = 0.0, g = 0.0, y1 = 0.0, y2 = 0.0;
    Resonator(double f0, double damping, double fs)
    {
        const double w = kTwoPi * f0 / fs;
        const double r = std::exp(-damping * w);
        a1 = 2.0 * r * std::cos(w);
        a2 = -r * r;
        // Output variance of white unit-variance input through 1 / (1 - a1 z^-1 - a2 z^-2).
        const double var = (1.0 - a2) / ((1.0 + a2) * ((1.0 - a2) * (1.0 - a2) - a1 * a1));
        g = 1.0 / std::sqrt(var);
    }
    double Step(double x)
    {
        const double y = a1 * y1 + a2 * y2 + x;
        y2 = y1;
        y1 = y;
        return g * y;
    }
};

inline float Clip(double v, float clip)
{
    const float f = static_cast<float>(v);
    return f > clip ? clip : (f < -clip ? -clip : f);
}

} // namespace

CSimRunUp::CSimRunUp(double fs, int count, double rpm0, double rpm1)
    : m_fs(fs > 0.0 ? fs : 1.0), m_count(count > 0 ? count : 0), m_rpm0(rpm0), m_rpm1(rpm1)
{
    m_duration = m_count > 0 ? m_count / m_fs : 1.0;
}

double CSimRunUp::RpmAt(double t) const { return m_rpm0 + (m_rpm1 - m_rpm0) * t / m_duration; }

double CSimRunUp::RevolutionsAt(double t) const
{
    return (m_rpm0 * t + (m_rpm1 - m_rpm0) * t * t / (2.0 * m_duration)) / 60.0;
}

CSimRunUp::Channel CSimRunUp::ChannelFor(int unit, int channel, int channelCount, bool tacho)
{
    Channel c;
    c.seed = 0x51A7ull * 1000003ull + static_cast<std::uint64_t>(unit) * 7919ull + static_cast<std::uint64_t>(channel) * 104729ull;
    if (tacho) {
        c.kind = Kind::Tacho;
        return c;
    }
    // The last two channels of the unit carry sound; on the first unit, whose
    // channel 15 is the tacho, channels 12 to 14 do (12 and 13 make the
    // measuring unit before the tacho's, for a pair of microphones).
    int soundFrom = channelCount - 2;
    if (unit == 0 && channelCount >= 16)
        soundFrom = 12;
    const bool sound = channel >= soundFrom && channel >= 0;
    Random r(c.seed);
    const double spread = 0.75 + 0.25 * r.Next();  // 0.5 .. 1.0
    if (sound) {
        c.kind = Kind::Sound;
        c.order[0] = 0.05 * spread;
        c.order[1] = 0.02 * spread;
        c.order[2] = 0.012 * spread;
        c.noise = 0.004;
        c.resonant = 0.006;
    } else {
        c.kind = Kind::Vibration;
        c.order[0] = 0.5 * spread;
        c.order[1] = 0.2 * spread;
        c.order[2] = 0.1 * spread;
        c.noise = 0.01;
        c.resonant = 0.02;
    }
    for (double& p : c.phase)
        p = std::numbers::pi * r.Next();
    return c;
}

double CSimRunUp::ResonanceGain(Kind kind, double f)
{
    double g = 1.0;
    for (int i = 0; i < 2; ++i) {
        const Resonance& m = ModesOf(kind)[i];
        const double q = f / m.f0;
        g += m.weight / std::sqrt((1.0 - q * q) * (1.0 - q * q) + (2.0 * m.damping * q) * (2.0 * m.damping * q));
    }
    return g;
}

double CSimRunUp::OrderAmplitude(const Channel& c, int order, double rpm)
{
    int k = -1;
    for (int i = 0; i < 3; ++i)
        if (kOrders[i] == order)
            k = i;
    if (k < 0 || c.kind == Kind::Tacho)
        return 0.0;
    const double s = rpm / kReferenceRpm;
    return c.order[k] * s * s * ResonanceGain(c.kind, order * rpm / 60.0);
}

void CSimRunUp::Generate(const Channel& c, float* out, int count, float clip) const
{
    count = std::min(count, m_count);
    if (!out || count <= 0)
        return;
    if (c.kind == Kind::Tacho) {
        GenerateTacho(out, count, clip);
        return;
    }
    const double dt = 1.0 / m_fs;
    const double sweep = (m_rpm1 - m_rpm0) / (2.0 * m_duration);
    double cosPhase[3], sinPhase[3];
    for (int k = 0; k < 3; ++k) {
        cosPhase[k] = std::cos(c.phase[k]);
        sinPhase[k] = std::sin(c.phase[k]);
    }
    Random random(c.seed ^ 0xA5A5A5A5ull);
    const Resonance* modes = ModesOf(c.kind);
    Resonator res1(modes[0].f0, modes[0].damping, m_fs);
    Resonator res2(modes[1].f0, modes[1].damping, m_fs);
    const double uniformToUnit = std::sqrt(3.0);  // a uniform [-1, 1) value has RMS 1/sqrt(3)
    const double floor = c.noise * uniformToUnit;
    const double resonant = c.resonant * uniformToUnit / std::sqrt(2.0);

    constexpr int kSegment = 64;  // the order amplitudes change slowly: once per segment
    for (int start = 0; start < count; start += kSegment) {
        const int end = std::min(count, start + kSegment);
        const double rpm = RpmAt((start + 0.5 * (end - start)) * dt);
        double a[3];
        for (int k = 0; k < 3; ++k)
            a[k] = OrderAmplitude(c, kOrders[k], rpm);
        // Order k: a sin(k theta + phase) = a (sin k theta cos phase + cos k theta sin phase).
        const double ac[3] = {a[0] * cosPhase[0], a[1] * cosPhase[1], a[2] * cosPhase[2]};
        const double as[3] = {a[0] * sinPhase[0], a[1] * sinPhase[1], a[2] * sinPhase[2]};
        for (int i = start; i < end; ++i) {
            const double t = i * dt;
            const double rev = (m_rpm0 * t + sweep * t * t) / 60.0;
            const double theta = kTwoPi * (rev - std::floor(rev));
            const double s1 = std::sin(theta);
            const double c1 = std::cos(theta);
            const double s2 = 2.0 * s1 * c1;
            const double c2 = 1.0 - 2.0 * s1 * s1;
            const double s4 = 2.0 * s2 * c2;
            const double c4 = 1.0 - 2.0 * s2 * s2;
            const double s6 = s4 * c2 + c4 * s2;
            const double c6 = c4 * c2 - s4 * s2;
            double v = ac[0] * s2 + as[0] * c2 + ac[1] * s4 + as[1] * c4 + ac[2] * s6 + as[2] * c6;
            v += floor * random.Next();
            v += resonant * (res1.Step(random.Next()) + res2.Step(random.Next()));
            out[i] = Clip(v, clip);
        }
    }
}

void CSimRunUp::GenerateTacho(float* out, int count, float clip) const
{
    // High during the first half of each revolution. Each edge is a ramp
    // two samples wide centred on the exact edge time, so a crossing of the
    // mid level interpolated between samples falls on the edge.
    const double dt = 1.0 / m_fs;
    for (int i = 0; i < count; ++i) {
        const double t = i * dt;
        const double rev = RevolutionsAt(t);
        const double frac = rev - std::floor(rev);
        const double perSample = std::max(RpmAt(t), 1e-9) / 60.0 * dt;  // revolutions per sample
        auto ramp = [&](double distance) {  // distance in samples after an edge (negative: before)
            return std::clamp(0.5 + distance / 2.0, 0.0, 1.0);
        };
        double high;
        if (frac < 0.25)
            high = ramp(frac / perSample);  // after the rising edge at frac 0
        else if (frac < 0.75)
            high = 1.0 - ramp((frac - 0.5) / perSample);  // around the falling edge at 0.5
        else
            high = ramp((frac - 1.0) / perSample);  // before the next rising edge
        out[i] = Clip(kTachoHigh * high, clip);
    }
}
