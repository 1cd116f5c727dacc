#pragma once
// The making of the demo project, headless: the model project from a model
// file, and, when the model has a cavity and a shell, a DAQ project from a
// synthetic run-up (a microphone in the first cavity, accelerometer-like
// channels on up to two shells) with an RPM and an order-tracking analysis,
// identified and solved: the cavity's SPL, a shell's vibration level, the
// dominant paths and power contributions into the cavity, and a second RPM
// analysis solved with the last shell's input power alone to compare with;
// beside them an external DAQ project over universal files of a narrow-band
// run-up.
#include "core/planning/UfGen.h"
#include "core/project/SyntheticRunUp.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace demo {

// The version of what a demo holds, written into its folder's marker file;
// a demo marked otherwise, unmarked or that does not open is made again.
constexpr int kVersion = 11;
// The marker file in the demo's folder.
inline constexpr const char* kMarkerFile = "Demo.version";

// The subsystems a run-up measures on a model: the target (the first
// cavity) and the sources (up to two shells); both empty when the model
// lacks either.
struct RunUpPlan {
    QString target;
    QStringList sources;
};
RunUpPlan PlanRunUp(const QString& modelFile);

// The model data text of the model file: a hybrid model built from the
// analytical model, then a "[Src]" line per source. TRUE when written.
BOOL WriteModelDataFile(const QString& modelFile, const QString& dataFile, const QStringList& sources);

// The run-up's description. A short run-up over 950 to 6050 RPM in 4 s,
// sampled at 12800 Hz (what the acquisition settings take for the 5000 Hz
// maximum frequency). Every channel carries the same parts, times a weight
// of its own: fixed lines of the velocity amplitudes kLineVelocity (m/s),
// orders 2, 3 and 4 of kOrderAcceleration m/s2 at 1000 RPM growing as the
// speed, and broadband noise of kNoiseLevel (m/s2)^2 per unit of ln f from
// kNoiseLow to kNoiseHigh Hz (in amplitude times f / kNoiseCorner below
// kNoiseCorner; seed kNoiseSeed) growing as the speed to the power 1.5 in
// amplitude; in velocity, as the analyses show a structure, it falls with
// frequency. On every source four accelerometers of the weights
// kAccelerometerWeight (the second source at kSecondSourceScale of the
// first); in the target two microphones of the weights kMicrophoneWeight,
// whose parts pass the cabin's transfer (CabinTransferDb, Pa per m/s2).
// Both weights have the mean 0.9, so that the cabin's band level is the
// transfer's times the first source's.
inline constexpr double kLineVelocity[3][2] = {{100.0, 0.010}, {125.0, 0.008}, {160.0, 0.006}};
inline constexpr double kOrderAcceleration[3] = {3.0, 1.2, 1.8};
inline constexpr double kOrderRise = 1.0;
inline constexpr double kNoiseLevel = 2.0;
inline constexpr double kNoiseLow = 20.0;
inline constexpr double kNoiseHigh = 5760.0;
inline constexpr double kNoiseCorner = 100.0;
inline constexpr std::uint32_t kNoiseSeed = 1;
inline constexpr double kNoiseRise = 1.5;
inline constexpr double kAccelerometerWeight[4] = {1.0, 0.8, 0.6, 1.2};
inline constexpr double kMicrophoneWeight[2] = {1.1, 0.7};
inline constexpr double kSecondSourceScale = 0.6;
// The cabin's transfer in dB re 1 Pa per m/s2: kCabinTransferDb at 100, 125
// and 160 Hz, the centres of the model's bands, straight in between over
// log f; below 100 Hz the value there times 100 Hz / f, as the model turns
// the sources' velocity into pressure; above 160 Hz falling by
// kCabinTransferSlope dB per octave. The three values are the ratio of the
// cabin's pressure that the hybrid model predicts to the first source's
// acceleration, as the program's identification and prediction give it for
// these sources (-21.2, -22.0 and -22.8 dB), with a scatter of the demo's
// own (+0.7, -0.6 and +0.5 dB): a model fits its car within a dB or so,
// not exactly. Another model or other sources need other values; the
// demo's tests compare the prediction with the cabin band by band.
inline constexpr double kCabinTransferDb[3] = {-20.5, -22.6, -22.3};
inline constexpr double kCabinTransferSlope = 3.0;
double CabinTransferDb(double hz);
synthetic::Spec RunUpSpec(const RunUpPlan& plan);

// The orders of the order-tracking analysis.
std::vector<double> DemoOrders();

// Gives the DAQ project the acquisition settings of the run-up (5000 Hz
// maximum frequency, the sampling frequency of its data and the limit
// frequency of that), and it and its experiments the demo's orders and no
// high-pass filter, writes the run-up's .daq files and recalculates its
// experiments quietly with order tracking on (held for the calculation, not
// written to the user's options). TRUE on success.
BOOL RecalculateRunUp(synthetic::Experiment& run);

// Makes an RPM and an order-tracking analysis of the run-up's DAQ project,
// identifies the sources' input powers and calculates the energy response,
// the target's SPL, the first source's vibration level, the dominant paths
// and power contributions into the target. TRUE when all were made.
BOOL AnalyseRunUp(synthetic::Experiment& run, const RunUpPlan& plan);

// A second RPM analysis of the run-up with the RPM options and bands of the
// first, identified as the first and solved with the input power of the
// last source alone: the result data set with which the result chooser
// compares the first analysis's SPL and vibration level (what that source
// alone causes). TRUE when it was made.
BOOL AddLastSourceAnalysis(synthetic::Experiment& run, const RunUpPlan& plan);

// The measurement set-up of the run-up's subsystems: the sensor assignment
// gives the target and the first source a local point per sensor of the
// run-up (the sensors themselves, microphones and accelerometers with
// their limits, come with the run-up). TRUE when it was made.
BOOL AddMeasurementSetUp(CVARNOProject& root, const synthetic::Spec& spec);

// The narrow-band run-up of the external DAQ project: spectra of 400 lines
// by 1.25 Hz at 1000 to 6000 RPM by 50, on the first two local points of
// the target (pressure, lines at 125 and 250 Hz) and of the first source
// (acceleration, lines at 100, 125 and 160 Hz), each growing with the RPM,
// with orders 2, 3 and 4 and a background falling with frequency and
// growing with the RPM on every point; nodes 1 and 2 in the target, 11 and
// 12 in the source.
ufgen::RunUp NarrowBandRunUp(const synthetic::Spec& spec);

// Writes the narrow-band run-up into the data folder, one universal file
// per subsystem ("Demo_<n>.unv"), and adds an external DAQ project
// over the files with the run-up's node table (also written as the
// project's "UFNodeTable.txt"). Subsystems the sensor assignment lacks get
// the run-up's sensors as local points. TRUE when all was made.
BOOL AddExternalRunUp(CVARNOProject& root, const QString& dataFolder, const synthetic::Spec& spec);

// An experiment plan "Plan 1" on the first unit list, whose slot 0 takes
// the serials of four of the first simulated unit's measuring units (two
// channels each; first the one on its sound channels): the target's local
// points from the first unit on, then the first source's on units of their
// own. The channel database and the units'
// bundles are made from the plan, so a new experiment lists both
// subsystems with ready sensor groups. TRUE when the plan was made.
BOOL AddDemoPlan(CVARNOProject& root, const synthetic::Spec& spec);

// The messages of a demo that could not be made.
namespace DemoIds {
constexpr UINT NotMade = 7780;         // the demo's folder, why (a reason below or the system's)
constexpr UINT NoModelFile = 7781;     // reason: the example model file (its path) is not there
constexpr UINT ModelUnreadable = 7782; // reason: the example model file (its path) gave no model
constexpr UINT NotWritten = 7783;      // reason: a file of the demo could not be written, for no reason the system gave
} // namespace DemoIds

// Makes "<folder>/Demo/Demo.vrn" from the model file unless a demo of this
// version opens there; an older or damaged one is made again. Gives the
// project file; empty on failure, with status saying that the demo could
// not be made, in which folder and why (the model file missing or
// unreadable, or the system's reason why the folder cannot be made or
// written).
QString MakeDemoProjectFile(const QString& folder, const QString& modelFile, CoreStatus& status);
// The same where the reason is not told (the tests' and tools' demos).
QString MakeDemoProjectFile(const QString& folder, const QString& modelFile);

} // namespace demo
