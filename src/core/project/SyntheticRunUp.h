#pragma once
// A synthetic run-up: a pulse square wave over a known linear RPM sweep and
// sine channels of known amplitude, sensitivity and frequency (fixed, or
// following an engine order), in an experiment project whose experiments
// stand in groups of a DAQ project of a project document of its own (so
// that .daq paths exist). It makes measured data without hardware, for the
// demo project and the tests.
#include "core/channels/DAQConfig.h"
#include "core/channels/Sensor.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpProject.h"
#include "core/project/VARNODoc.h"
#include "core/results/CalcOptions.h"
#include "platform/CoreStatus.h"
#include "platform/ScopedHook.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace synthetic {

// Engine revolutions after t seconds of a linear sweep from rpm0 to rpm1
// over the duration T: (rpm0 t + (rpm1 - rpm0) t^2 / (2 T)) / 60.
double Revolutions(double t, double rpm0, double rpm1, double duration);
// The speed at t seconds.
double RpmAt(double t, double rpm0, double rpm1, double duration);
// A square wave with pulsesPerRevolution rising edges per revolution: high
// during the first half of each pulse period, low during the second.
std::vector<float> PulseSweep(float fs, int n, double rpm0, double rpm1, double pulsesPerRevolution,
                              float high = 5.0f);
std::vector<float> Sine(float fs, int n, double amplitude, double frequency, double phase = 0.0);
// A sine that follows an engine order over the sweep: order cycles per
// revolution.
std::vector<float> OrderSine(float fs, int n, double amplitude, double order, double rpm0, double rpm1,
                             double phase = 0.0);

// The period in samples of the broadband noise of a channel.
inline constexpr int kNoisePeriod = 8192;
// The speed at which the parts of a channel that grow with the speed have
// the amplitude given.
inline constexpr double kReferenceRpm = 1000.0;

// A further sine of a channel: at a fixed frequency, or, with an order above
// 0, following that engine order; amplitude in sensor units (an order's at
// the reference speed).
struct Tone {
    double frequency = 0.0;
    double order = 0.0;
    double amplitude = 0.0;
};

// Broadband noise: sines on every multiple k df of df = fs / kNoisePeriod
// from low to high Hz (both included), k ascending. Sine k has the peak
// amplitude sqrt(2 level df / f_k), a density of level / f (level is the
// mean square per unit of ln f: a third-octave band holds level x ln 10 /
// 10), below the corner frequency times f_k / corner; and the phase
// 2 pi u / 2^32, u the next draw of a std::mt19937 seeded with seed. The
// sum repeats every kNoisePeriod samples.
struct Noise {
    double level = 0.0;
    double low = 20.0;
    double high = 5760.0;
    std::uint32_t seed = 1;
    double corner = 0.0;
};

// A channel: a sine of that amplitude (in sensor units) at a fixed
// frequency, or, with an order above 0, following that engine order. The
// sensor is a microphone unless another unit code is given; limit is its
// measuring limit in sensor units (0: none given).
// Beside it the channel may carry further tones and broadband noise: the
// tones that follow an order grow with the speed as (rpm / kReferenceRpm) ^
// orderRise, the noise as (rpm / kReferenceRpm) ^ noiseRise, fixed tones
// keep their amplitude. A gain, when given, multiplies every part but the
// first sine at its frequency (a tone that follows an order at its frequency
// of the moment, order x rpm / 60).
struct Channel {
    QString sensorId;
    double amplitude = 1.0;
    double frequency = 100.0;
    float sensitivity = 1.0f;
    double order = 0.0;
    int unitCode = kUnitCodeMicrophone;
    float limit = 0.0f;
    std::vector<Tone> tones{};
    std::vector<Noise> noise{};
    double orderRise = 0.0;
    double noiseRise = 0.0;
    std::function<double(double hz)> gain{};
};

// One period (kNoisePeriod samples at fs) of the noise, each sine
// multiplied by the gain at its frequency when one is given.
std::vector<double> NoisePeriod(float fs, const Noise& noise, const std::function<double(double hz)>& gain = {});


struct Subsystem {
    QString name;
    std::vector<Channel> channels;
};

struct Spec {
    float fs = 10240.0f;
    double seconds = 2.0;
    double rpm0 = 1000.0;
    double rpm1 = 3000.0;
    int engineCount = 2;
    int pulseCount = 4;
    int repeats = 1;
    Subsystem target;
    std::vector<Subsystem> firsts;
    // The project document's file name in the folder.
    QString fileName = QStringLiteral("project.vrn");
};

// A project document open on folder/<file name>, its DAQ project, one group
// and one experiment (number 1, checked) per first subsystem and the
// experiment project with the measured data. The document is the open
// project document while the run-up lives; the one open before is open
// again afterwards.
class Experiment {
public:
    // prepare runs on the new document before the DAQ project is added
    // (e.g. to make the model project, which replaces every child project).
    Experiment(const QString& folder, const Spec& spec, const std::function<void(CVARNODoc&)>& prepare = {});
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    int SampleCount() const;
    // The samples a channel of a subsystem holds in repeat r (its sines'
    // phase r / 4, its noise's seeds plus r).
    std::vector<float> ChannelSamples(const Channel& c, int r) const;
    // Writes the .daq file of every experiment (the DAQ project takes the
    // measurement's settings); TRUE when all were written.
    BOOL SaveFiles();
    // The same, with the writer's status: which file was not written and why.
    CoreStatus WriteFiles();
    // The experiments as a list.
    CMElementList ExperimentList() const;

    CVARNODoc m_doc;
    CDaqProject* daq = nullptr;
    CDAQConfig config;
    CCalcOptions options;
    std::vector<CDAQExperiment*> experiments;
    std::unique_ptr<CExpProject> project;

private:
    class SharedWaves;
    // The same, with what the channels of the repeat share.
    std::vector<float> ChannelSamples(const Channel& c, int r, SharedWaves& waves) const;
    void AddRepeat(int r);

    Spec m_spec;
    // The open project (the document) and its providers while the
    // experiment lives.
    CHookInstallations m_providers;
};

// A spec with nTarget target channels and, per first subsystem, nFirst
// channels; channel k has amplitude 0.5 + k, frequency 50 (k + 1) Hz and
// sensitivity 10 + k.
Spec MakeSpec(int firstCount, int nTarget, int nFirst, float fs = 2048.0f, double seconds = 1.0);

} // namespace synthetic
