/*
 * Builds a measured engine run-up without any hardware: it computes the signals, places them in a
 * complete project and can write them out as measurement files. The Experiment constructor makes
 * its own document the open project, creates the groups, sensors and experiments from a Spec,
 * builds the tree and then adds each repeat. AddRepeat makes the pulse signal and the samples of
 * every channel, using SharedWaves so that common sines are computed once per repeat. Equal specs
 * give equal samples, because the phases and noise seeds depend only on the spec and the repeat
 * number.
 */
#include "core/project/SyntheticRunUp.h"

#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/common/OpenProjectProviders.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/SpectralCore.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/DataWriteConsent.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QDir>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>

namespace synthetic {

// The time integral of the linear speed in RpmAt, divided by 60 to get from minutes to seconds.
// From 600 to 1200 rpm in 10 s, t = 10 gives (6000 + 3000) / 60 = 150 revolutions, the same as 10
// s at the mean of 900 rpm. The duration must not be 0.
double Revolutions(double t, double rpm0, double rpm1, double duration)
{
    return (rpm0 * t + (rpm1 - rpm0) * t * t / (2.0 * duration)) / 60.0;
}

double RpmAt(double t, double rpm0, double rpm1, double duration)
{
    return rpm0 + (rpm1 - rpm0) * t / duration;
}

std::vector<float> PulseSweep(float fs, int n, double rpm0, double rpm1, double pulsesPerRevolution, float high)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    const double duration = n / static_cast<double>(fs);
    for (int i = 0; i < n; ++i) {
        const double phase = Revolutions(i / static_cast<double>(fs), rpm0, rpm1, duration) * pulsesPerRevolution;
        x[static_cast<std::size_t>(i)] = phase - std::floor(phase) < 0.5 ? high : 0.0f;
    }
    return x;
}

namespace {

// Sample i of a sine of amplitude 1 at a fixed frequency.
double FixedWaveAt(double fs, double frequency, double phase, int i)
{
    return std::sin(2.0 * std::numbers::pi * frequency * i / fs + phase);
}

// Sample i of a sine of amplitude 1 that follows an engine order over a
// run-up of that duration.
double OrderWaveAt(double fs, double order, double rpm0, double rpm1, double duration, double phase, int i)
{
    // The phase has to come from the revolutions covered so far. Taking the momentary frequency
    // times the time instead would make the tone sweep twice as fast as the speed. This way order
    // 2 passes through 40 Hz just when the speed is 1200 rpm.
    const double cycles = order * Revolutions(i / fs, rpm0, rpm1, duration);
    return std::sin(2.0 * std::numbers::pi * cycles + phase);
}

} // namespace

std::vector<float> Sine(float fs, int n, double amplitude, double frequency, double phase)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * FixedWaveAt(fs, frequency, phase, i));
    return x;
}

std::vector<float> OrderSine(float fs, int n, double amplitude, double order, double rpm0, double rpm1, double phase)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    const double duration = n / static_cast<double>(fs);
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * OrderWaveAt(fs, order, rpm0, rpm1, duration, phase, i));
    return x;
}

// One period of noise as a sum of sines on the lines k * df, each with its own random phase. Every
// line completes a whole number of cycles within the period, so the result can be repeated end to
// end without a jump, as ChannelSamples does.
std::vector<double> NoisePeriod(float fs, const Noise& noise, const std::function<double(double hz)>& gain)
{
    std::vector<double> out(static_cast<std::size_t>(kNoisePeriod), 0.0);
    // The negated test also turns away a NaN; the answer is silence of the usual length.
    if (!(fs > 0.0f))
        return out;
    const double df = fs / static_cast<double>(kNoisePeriod);
    const int first = std::max(1, static_cast<int>(std::ceil(noise.low / df)));
    const int last = std::min(kNoisePeriod / 2 - 1, static_cast<int>(std::floor(noise.high / df)));
    // The spectrum of the period, turned into time by one inverse transform:
    // z(n) = sum a e^(j (2 pi k n / N + phi)), whose imaginary part is the
    // sum of the sines.
    std::vector<float> z(2 * static_cast<std::size_t>(kNoisePeriod), 0.0f);
    // The engine's number sequence is fixed by the C++ standard, so a seed gives the same phases
    // everywhere. One number is drawn per line starting at first, so moving the lower band edge
    // shifts the phases of all lines.
    std::mt19937 draw(noise.seed);
    for (int k = first; k <= last; ++k) {
        const double f = k * df;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(draw()) / 4294967296.0;
        // A sine of amplitude a has the power a * a / 2, here level * df / f, so the density falls
        // with 1/f and each octave carries equal power. Below the corner the amplitude drops in
        // proportion: at half the corner it is halved. With a corner of 0 the first branch is not
        // taken, so nothing is divided by it.
        const double a = std::sqrt(2.0 * noise.level * df / f) * (f < noise.corner ? f / noise.corner : 1.0)
                         * (gain ? gain(f) : 1.0);
        z[2 * static_cast<std::size_t>(k)] = static_cast<float>(a * std::cos(phase));
        z[2 * static_cast<std::size_t>(k) + 1] = static_cast<float>(a * std::sin(phase));
    }
    ComplexFFT(z.data(), kNoisePeriod, 1);
    for (int i = 0; i < kNoisePeriod; ++i)
        out[static_cast<std::size_t>(i)] = z[2 * static_cast<std::size_t>(i) + 1];
    return out;
}

// The path is set before the document becomes the open project and before the data folder is
// derived from it. prepare runs while the document is already open but before the target, the
// sensors and the DAQ project are set up, so it can rely on the open project but not on those.
Experiment::Experiment(const QString& folder, const Spec& spec, const std::function<void(CVARNODoc&)>& prepare)
    : m_spec(spec)
{
    m_doc.SetPathName(QDir(folder).filePath(spec.fileName));
    m_providers.Install(SetOpenProjectDocument, &m_doc);
    InstallOpenProjectProviders(&m_providers);
    MakeProjectDataFolder(m_doc.GetPathName());
    if (prepare)
        prepare(m_doc);
    CVARNOProject* root = m_doc.GetProject();
    root->SetTargetSubsystem(spec.target.name);
    daq = root->AddDaqProject();
    config.SetSamplingFrequency(spec.fs);
    config.SetEngineCount(static_cast<float>(spec.engineCount));
    config.SetPulseCount(static_cast<float>(spec.pulseCount));

    // Runs on across all groups, target first: with 2 target channels and 3 per first subsystem,
    // the target has 0 and 1, the first subsystem 2 to 4, the next 5 to 7.
    int channel = 0;
    auto fillGroup = [&](CSensorGroup& group, const Subsystem& s) {
        for (const Channel& c : s.channels) {
            SENSORGROUPMEMBER m;
            m.strSensorID = c.sensorId;
            m.nBundle = 0;
            // The position is the distance from the start of the vector, which works only because
            // c is a reference to the element and not a copy.
            m.nPosition = static_cast<int>(&c - s.channels.data());
            m.nChannel = channel++;
            group.AddMember(m);
            SENSORINFO info = SENSORINFO::NewSensor();
            info.strID = c.sensorId;
            info.channel.nUnitCode = c.unitCode;
            info.channel.nGFlag = 0;
            info.channel.fSensitivity = c.sensitivity;
            info.channel.fLimit = c.limit;
            // An id already known, from prepare or an earlier channel, keeps its existing sensor
            // entry.
            if (!root->GetSensorProject()->FindSensor(c.sensorId))
                root->GetSensorProject()->AddSensor(info);
        }
    };
    // Filled once outside the loop: all experiments share the same target channels, and filling it
    // again would use up further channel numbers.
    CSensorGroup targetGroup;
    fillGroup(targetGroup, spec.target);
    CMElementList list;
    for (std::size_t k = 0; k < spec.firsts.size(); ++k) {
        const Subsystem& s = spec.firsts[k];
        // The sources count from 1, so k = 0 gives "S1/P0".
        const QString label = Sprintf(QStringLiteral("S%d/P%d"), {static_cast<int>(k) + 1, 0});
        auto* group = new CVARNOExp(label, daq, ElementKind::GroupAcousticAcoustic);
        group->SetPairLabel(label);
        group->SetFirstSubsystemName(s.name);
        group->SetSecondSubsystemName(spec.target.name);
        daq->AddChild(group);
        auto* e = new CDAQExperiment(QString(), group);
        e->SetNumber(1);
        group->SetExperimentCounter(1);
        e->UpdateElementName();
        e->SetProjectNumber(daq->GetID());
        e->SetExpName(label);
        e->SetCheck(1);
        // Stamped when made, as a measurement is when it is taken.
        e->GetExpInfo()->SetDate(CTime::GetCurrentTime());
        CSensorGroup firstGroup;
        fillGroup(firstGroup, s);
        e->GetExpInfo()->SetSubsystemName(0, s.name);
        e->GetExpInfo()->SetSubsystemName(1, spec.target.name);
        e->GetExpInfo()->SetSensorGroup(0, &firstGroup);
        e->GetExpInfo()->SetSensorGroup(1, &targetGroup);
        e->SetLocalPointInfo(&options);
        group->AddChild(e);
        experiments.push_back(e);
        list.Add(e);
    }

    project = std::make_unique<CExpProject>(QStringLiteral("DAQ System"), nullptr);
    project->SetDaqProject(daq);
    project->SetProjectRecords(&config, &options);
    project->SetChildList(list);
    project->BuildTree();
    // Gives each channel a value of its own: 1 for channel 0, 2 for channel 1 and so on.
    for (int i = 0; i < project->GetChannelCount(); ++i)
        project->SetChannelValue(i, 1.0f + static_cast<float>(i));
    // Comes last because AddRepeat looks up the speed signal and the excitations in the finished
    // project tree.
    for (int r = 0; r < spec.repeats; ++r)
        AddRepeat(r);
}

// The project goes first, while this document is still the open one; only then do the hooks return
// to what was installed before.
Experiment::~Experiment()
{
    project.reset();
    m_providers.RestoreAll();
}

// Rounded to the nearest sample, so that a product falling just short of a whole number does not
// lose one.
int Experiment::SampleCount() const
{
    return static_cast<int>(std::lround(m_spec.seconds * m_spec.fs));
}

namespace {

// A map key that tells every double apart (a NaN, and 0 from -0, too).
std::uint64_t KeyOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

} // namespace

// What the channels of one repeat have in common, sample by sample: the
// speed, its growths and the sines of their fixed frequencies and engine
// orders (each with the repeat's phase), worked out once when first asked
// for, with the same operations as one channel's would be, so that every
// channel's samples are those it would have alone.
class Experiment::SharedWaves {
public:
    // Keeps a reference to the spec, which must outlive this object.
    SharedWaves(const Spec& spec, int n, double phase)
        : m_spec(spec), m_n(n), m_phase(phase), m_fs(spec.fs), m_duration(n / m_fs)
    {
    }

    // The speed.
    const std::vector<double>& Rpm()
    {
        // An empty vector marks a wave not yet computed. The test of m_n keeps a negative count
        // away from resize.
        if (m_rpm.empty() && m_n > 0) {
            m_rpm.resize(static_cast<std::size_t>(m_n));
            for (std::size_t i = 0; i < m_rpm.size(); ++i)
                m_rpm[i] = RpmAt(static_cast<double>(i) / m_fs, m_spec.rpm0, m_spec.rpm1, m_duration);
        }
        return m_rpm;
    }

    // The growth with the speed to that power: (rpm / kReferenceRpm) ^ rise.
    const std::vector<double>& Growth(double rise)
    {
        // The returned reference stays valid while further waves are added, since a std::map does
        // not move its elements; ChannelSamples holds several such references at once. At twice
        // the reference speed a rise of 2 gives 4, and a rise of 0 gives 1 throughout.
        std::vector<double>& growth = m_growth[KeyOf(rise)];
        if (growth.empty() && m_n > 0) {
            const std::vector<double>& rpm = Rpm();
            growth.resize(rpm.size());
            for (std::size_t i = 0; i < rpm.size(); ++i)
                growth[i] = std::pow(rpm[i] / kReferenceRpm, rise);
        }
        return growth;
    }

    // A sine of amplitude 1 at a fixed frequency.
    const std::vector<double>& FixedSine(double frequency)
    {
        std::vector<double>& wave = m_fixed[KeyOf(frequency)];
        if (wave.empty() && m_n > 0) {
            wave.resize(static_cast<std::size_t>(m_n));
            for (int i = 0; i < m_n; ++i)
                wave[static_cast<std::size_t>(i)] = FixedWaveAt(m_fs, frequency, m_phase, i);
        }
        return wave;
    }

    // A sine of amplitude 1 that follows an engine order.
    const std::vector<double>& OrderSine(double order)
    {
        std::vector<double>& wave = m_order[KeyOf(order)];
        if (wave.empty() && m_n > 0) {
            wave.resize(static_cast<std::size_t>(m_n));
            for (int i = 0; i < m_n; ++i)
                wave[static_cast<std::size_t>(i)] =
                    OrderWaveAt(m_fs, order, m_spec.rpm0, m_spec.rpm1, m_duration, m_phase, i);
        }
        return wave;
    }

private:
    const Spec& m_spec;
    const int m_n;
    const double m_phase;
    // Must stay declared before m_duration, whose initializer divides by it; members are
    // initialized in the order of declaration.
    const double m_fs;
    const double m_duration;
    std::vector<double> m_rpm;
    std::map<std::uint64_t, std::vector<double>> m_growth;
    std::map<std::uint64_t, std::vector<double>> m_fixed;
    std::map<std::uint64_t, std::vector<double>> m_order;
};

// Uses the same phase step of 0.25 rad per repeat as AddRepeat, so a channel computed alone equals
// the one in the project. The two must be changed together.
std::vector<float> Experiment::ChannelSamples(const Channel& c, int r) const
{
    SharedWaves waves(m_spec, SampleCount(), 0.25 * r);
    return ChannelSamples(c, r, waves);
}

// Adds up the channel's main sine, its tones and its noise. waves must have been made for the same
// repeat r, as it carries the phase of the sines while r itself only moves the noise seeds.
std::vector<float> Experiment::ChannelSamples(const Channel& c, int r, SharedWaves& waves) const
{
    const int n = SampleCount();
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    // As Sine and OrderSine make it.
    const std::vector<double>& firstWave = c.order > 0.0 ? waves.OrderSine(c.order) : waves.FixedSine(c.frequency);
    // Rounded to float before the sum begins, so a channel without tones and noise matches Sine or
    // OrderSine, and adding a tone of amplitude 0 does not alter it. Neither the gain nor a growth
    // applies to this main sine.
    std::vector<float> first(count);
    for (std::size_t i = 0; i < count; ++i)
        first[i] = static_cast<float>(c.amplitude * firstWave[i]);
    if (c.tones.empty() && c.noise.empty())
        return first;
    std::vector<double> sum(first.begin(), first.end());
    const auto gain = [&](double f) { return c.gain ? c.gain(f) : 1.0; };
    for (const Tone& t : c.tones) {
        if (t.order > 0.0) {
            // The speed and the growth of orders, sample by sample.
            const std::vector<double>& rpm = waves.Rpm();
            const std::vector<double>& orderGrowth = waves.Growth(c.orderRise);
            const std::vector<double>& wave = waves.OrderSine(t.order);
            // The gain is asked at the momentary frequency of the order, which moves with the
            // speed: order 2 at 3000 rpm is 100 Hz.
            for (std::size_t k = 0; k < count; ++k)
                sum[k] += t.amplitude * orderGrowth[k] * gain(t.order * rpm[k] / 60.0) * wave[k];
        } else {
            // The frequency stays put, so one gain value serves all samples; fixed tones do not
            // grow with the speed.
            const double fixed = t.amplitude * gain(t.frequency);
            const std::vector<double>& wave = waves.FixedSine(t.frequency);
            for (std::size_t k = 0; k < count; ++k)
                sum[k] += fixed * wave[k];
        }
    }
    for (const Noise& noise : c.noise) {
        Noise repeat = noise;
        // Each repeat gets different but reproducible noise. Seeds within one channel should lie
        // at least the number of repeats apart: with seeds 7 and 8, repeat 1 of the first draws
        // the same phases as repeat 0 of the second.
        repeat.seed += static_cast<std::uint32_t>(r);
        const std::vector<double> period = NoisePeriod(m_spec.fs, repeat, c.gain);
        const std::vector<double>& noiseGrowth = waves.Growth(c.noiseRise);
        // The period is repeated for longer signals: sample kNoisePeriod + 3 takes element 3
        // again. The growth still follows the actual sample, so the noise rises on through the
        // repetitions.
        for (int i = 0; i < n; ++i)
            sum[static_cast<std::size_t>(i)] +=
                period[static_cast<std::size_t>(i % kNoisePeriod)] * noiseGrowth[static_cast<std::size_t>(i)];
    }
    return std::vector<float>(sum.begin(), sum.end());
}

// Reduces the status of WriteFiles to a yes or no; call that one directly when the reason of a
// failure matters.
BOOL Experiment::SaveFiles()
{
    return WriteFiles().ok() ? TRUE : FALSE;
}

} // namespace synthetic

// The maker of the consent of the demo's and the synthetic run-ups' writes
// (a friend of it): the files of their own experiments, in the folder they
// were made for.
class CSyntheticRunWrite {
public:
    // Takes the names from the very writer that will save, so the consent covers exactly that
    // writer's files.
    static CDataWriteConsent Of(const CDAQIO& files) { return CDataWriteConsent(files.FileNames(), {}); }
};

namespace synthetic {

// The configuration is copied into the DAQ project at the time of writing, so changes made to
// config after construction still reach the files.
CoreStatus Experiment::WriteFiles()
{
    *daq->GetDAQConfig() = config;
    CDAQIO writer(ExperimentList());
    return writer.SaveAll(project.get(), CSyntheticRunWrite::Of(writer));
}

CMElementList Experiment::ExperimentList() const
{
    CMElementList list;
    for (CDAQExperiment* e : experiments)
        list.Add(e);
    return list;
}

// Adds one data set to the speed signal and one to each subsystem. The repeat number is not
// stored, so the order of the calls decides the order of the sets.
void Experiment::AddRepeat(int r)
{
    const int n = SampleCount();
    CExpDataSet* pulseSet = project->FindRpmSignalData()->AddDataSet();
    auto* pulse = new CExpData(ResString(MeasurementIds::PulseDataName), pulseSet, ElementKind::PulseData);
    pulse->SetEngineCount(m_spec.engineCount);
    pulse->SetPulseCount(m_spec.pulseCount);
    pulse->SetSamplingFrequency(m_spec.fs);
    // The cast keeps the division from dropping a fraction: 1 pulse over an engine count of 2 must
    // give 0.5 per revolution, not 0.
    const std::vector<float> sweep = PulseSweep(m_spec.fs, n, m_spec.rpm0, m_spec.rpm1,
                                                static_cast<double>(m_spec.pulseCount) / m_spec.engineCount);
    pulse->Samples().assign(sweep.begin(), sweep.end());
    pulseSet->AddChild(pulse);
    // The parts every channel has in common are worked out once.
    SharedWaves waves(m_spec, n, 0.25 * r);
    // Within a subsystem lp is the local point number and index from 0, while the visible name
    // counts from 1. The sensor data repeat those the constructor gave the project's sensor list,
    // so both places need the same change.
    auto fill = [&](const Subsystem& s) {
        CExpDataSet* set = project->FindExcitation(s.name)->AddDataSet();
        for (std::size_t lp = 0; lp < s.channels.size(); ++lp) {
            const Channel& c = s.channels[lp];
            const int kind =
                c.unitCode == kUnitCodeAcceleration ? ElementKind::StructureData : ElementKind::AcousticData;
            auto* d = new CExpData(FormatResString(MeasurementIds::ChannelDataName, {s.name, static_cast<int>(lp) + 1}),
                                   set, kind);
            d->SetLocalPointNumber(static_cast<int>(lp));
            SENSORINFO info = SENSORINFO::NewSensor();
            info.strID = c.sensorId;
            info.channel.nUnitCode = c.unitCode;
            info.channel.nGFlag = 0;
            info.channel.fSensitivity = c.sensitivity;
            info.channel.fLimit = c.limit;
            info.channel.nIndex = static_cast<int>(lp);
            d->SetSensorInfo(info);
            d->SetSamplingFrequency(m_spec.fs);
            const std::vector<float> samples = ChannelSamples(c, r, waves);
            d->Samples().assign(samples.begin(), samples.end());
            set->AddChild(d);
        }
    };
    fill(m_spec.target);
    for (const Subsystem& s : m_spec.firsts)
        fill(s);
}

// The counter k runs on through all channels, target first, so no two have the same values. With
// one target channel and two per first subsystem, T1 gets 0.5, 50 and 10, F1-1 gets 1.5, 100 and
// 11, and F2-1 gets 3.5, 200 and 13. Building the target later would change all these numbers.
Spec MakeSpec(int firstCount, int nTarget, int nFirst, float fs, double seconds)
{
    Spec spec;
    spec.fs = fs;
    spec.seconds = seconds;
    int k = 0;
    auto channels = [&](const QString& prefix, int n) {
        std::vector<Channel> out;
        for (int i = 0; i < n; ++i, ++k)
            out.push_back({prefix + QString::number(i + 1), 0.5 + k, 50.0 * (k + 1), 10.0f + static_cast<float>(k)});
        return out;
    };
    spec.target = {QStringLiteral("Cab (air)"), channels(QStringLiteral("T"), nTarget)};
    for (int f = 0; f < firstCount; ++f)
        spec.firsts.push_back(
            {QStringLiteral("Floor Panel %1").arg(f + 1), channels(QStringLiteral("F%1-").arg(f + 1), nFirst)});
    return spec;
}

} // namespace synthetic
