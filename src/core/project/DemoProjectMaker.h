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

// The version of what a demo holds, written into its folder's marker file.
constexpr int kVersion = 12;
// The marker file in the demo's folder: the version and the project file's
// digest, then each file the maker wrote there with its digest as written.
inline constexpr const char* kMarkerFile = "Demo.version";
// The record of a making under way, in the demo's folder, as the marker
// is written (the version, then each file written so far with its digest as
// written), written again before each step that writes files, naming those
// files and the folders it makes ("writing" and the path, in place of a
// digest and the path); it goes once the marker is written. A folder that
// holds it and no marker holds a making cut short, whose files the record
// names as written by the step under way are the maker's whatever they hold.
inline constexpr const char* kMakingFile = "Demo.making";

// The subsystems a run-up measures on a model: the target (the first
// cavity) and the sources (up to two shells); both empty when the model
// lacks either.
struct RunUpPlan {
    QString target;
    QStringList sources;
};
RunUpPlan PlanRunUp(const QString& modelFile);

// The bands the demo's model covers at least: the third-octave bands from
// kModelLowestBand to kModelHighestBand Hz, which hold orders 2 to 4 over
// the whole run-up (order 2 at 950 RPM is 31.7 Hz, order 4 at 6050 RPM
// 403 Hz), so that each order reads the band of its own frequency.
inline constexpr double kModelLowestBand = 31.5;
inline constexpr double kModelHighestBand = 400.0;

// Writes the demo's model into the folder (made when missing; not the
// model's own): the model file, of the model's file name, with its band set
// widened to cover kModelLowestBand to kModelHighestBand, and beside it its
// data file (".dat") with a value in every band for every row of band
// values (modal density, wave number, intrinsic DLF, CLF): in the model's
// own bands the model's values
// (a CLF's empty bands filled as the model reader fills them); in a band
// added below or above, the row's trend carried on: the power of the
// frequency through its first and last band's values (the exponent held
// within -2 and 2), or the nearest band's value when either is not above 0.
// A model of another band type than octave or one-third octave, or one
// that covers the bands already, is copied as it is. Gives the model file
// written, empty on failure; status then names the file or folder that
// could not be written or made and the system's reason
// (DemoIds::NotWrittenBecause), or the model file or its data file that
// could not be read (DemoIds::ModelUnreadable) with the reader's reason as
// its detail; a model file that is the one to write fails with nothing to
// tell.
[[nodiscard]] QString WriteDemoModelFiles(const QString& modelFile, const QString& folder, CoreStatus& status);

// The model data text of the model file: a hybrid model built from the
// analytical model, then a "[Src]" line per source. Done when written;
// else failed naming the file and the system's reason when the file could
// not be written (DemoIds::NotWrittenBecause), or the model file that gave
// no model (DemoIds::ModelUnreadable) with the reader's reason as its
// detail; failed with nothing to tell when the export gave nothing.
CoreStatus WriteModelDataFile(const QString& modelFile, const QString& dataFile, const QStringList& sources);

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
// transfer's times the first source's. The levels are those of a car's body
// and cabin under a full-load run-up: the accelerometers peak at about 23
// m/s2 (230 mV, a quarter of the 1 V of their channels' scale), the cabin at
// about 56 dB(A) at 1000 RPM rising to 74 dB(A) at 6000 RPM.
inline constexpr double kLineVelocity[3][2] = {{100.0, 0.0010}, {125.0, 0.0008}, {160.0, 0.0006}};
inline constexpr double kOrderAcceleration[3] = {0.5, 0.1, 0.3};
inline constexpr double kOrderRise = 1.0;
inline constexpr double kNoiseLevel = 0.02;
inline constexpr double kNoiseLow = 20.0;
inline constexpr double kNoiseHigh = 5760.0;
inline constexpr double kNoiseCorner = 100.0;
inline constexpr std::uint32_t kNoiseSeed = 1;
inline constexpr double kNoiseRise = 1.5;
inline constexpr double kAccelerometerWeight[4] = {1.0, 0.8, 0.6, 1.2};
inline constexpr double kMicrophoneWeight[2] = {1.1, 0.7};
inline constexpr double kSecondSourceScale = 0.6;
// The cabin's transfer in dB re 1 Pa per m/s2: kCabinTransferDb at the
// centres kCabinTransferHz, the third-octave bands of the demo's model,
// straight in between over log f; below the first centre the value there
// times that centre / f, as the model turns the sources' velocity into
// pressure; above the last falling by kCabinTransferSlope dB per octave.
// The values are the ratio of the cabin's pressure that the hybrid model
// predicts to the first source's acceleration, as the program's
// identification and prediction give it for these sources (-17.4, -18.1,
// -18.8, -19.5, -20.4, -21.2, -22.1, -22.8, -23.6, -24.5, -25.3 and -26.0
// dB), with a scatter of the demo's own (+0.6, -0.5, +0.4, -0.7, +0.5, +0.7,
// -0.6, +0.5, -0.4, +0.6, -0.5 and +0.4 dB): a model fits its car within a
// dB or so, not exactly. Another model or other sources need other values;
// the demo's tests compare the prediction with the cabin band by band.
inline constexpr double kCabinTransferHz[12] = {31.5,  40.0,  50.0,  63.0,  80.0,  100.0,
                                                125.0, 160.0, 200.0, 250.0, 315.0, 400.0};
inline constexpr double kCabinTransferDb[12] = {-16.8, -18.6, -18.4, -20.2, -19.9, -20.5,
                                                -22.7, -22.3, -24.0, -23.9, -25.8, -25.6};
inline constexpr double kCabinTransferSlope = 3.0;
double CabinTransferDb(double hz);
synthetic::Spec RunUpSpec(const RunUpPlan& plan);

// The width in Hz of the lines around an order's frequency that measure the
// order: four lines of the run-up's spectra, narrower than the 16.7 Hz
// between neighbouring orders at 1000 RPM, so that each order reads its own
// lines and not its neighbours'.
inline constexpr float kOrderBandWidth = 12.5f;

// The lines of the run-up's spectra: 4096 samples at 12800 Hz, 3.125 Hz
// apart, so that the lowest bands of the model (31.5 Hz: 28.2 to 35.5 Hz)
// hold lines enough to read a level from.
inline constexpr float kLineCount = 1600.0f;

// The orders of the order-tracking analysis.
std::vector<double> DemoOrders();

// Gives the DAQ project the acquisition settings of the run-up (5000 Hz
// maximum frequency, the sampling frequency of its data and the limit
// frequency of that), and it and its experiments the demo's orders and
// order band width, kLineCount lines through a Hann window and no
// high-pass filter, writes the run-up's .daq files and recalculates its
// experiments quietly with order tracking on (held for the calculation, not
// written to the user's options). Done on success; failed naming a .daq
// file that could not be written and the system's reason, or with nothing
// to tell when the calculation failed.
CoreStatus RecalculateRunUp(synthetic::Experiment& run);

// Makes an RPM and an order-tracking analysis (orders measured over
// kOrderBandWidth) of the run-up's DAQ project, identifies the sources'
// input powers and calculates the energy response, the target's SPL, the
// first source's vibration level, the dominant paths and power
// contributions into the target. Done when all were made, else failed
// with nothing to tell.
CoreStatus AnalyseRunUp(synthetic::Experiment& run, const RunUpPlan& plan);

// A second RPM analysis of the run-up with the RPM options and bands of the
// first, identified as the first and solved with the input power of the
// last source alone: the result data set with which the result chooser
// compares the first analysis's SPL and vibration level (what that source
// alone causes). Done when it was made, else failed with nothing to tell.
CoreStatus AddLastSourceAnalysis(synthetic::Experiment& run, const RunUpPlan& plan);

// The measurement set-up of the run-up's subsystems: the sensor assignment
// gives the target and the first source a local point per sensor of the
// run-up (the sensors themselves, microphones and accelerometers with
// their limits, come with the run-up). Done when it was made, else failed
// with nothing to tell.
CoreStatus AddMeasurementSetUp(CVARNOProject& root, const synthetic::Spec& spec);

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
// the run-up's sensors as local points. Done when all was made; else
// failed naming a file or folder that could not be written or made and the
// system's reason (DemoIds::NotWrittenBecause), or with nothing to tell.
CoreStatus AddExternalRunUp(CVARNOProject& root, const QString& dataFolder, const synthetic::Spec& spec);

// An experiment plan "Plan 1" on the first unit list, whose slot 0 takes
// the serials of four of the first simulated unit's measuring units (two
// channels each; first the one on its sound channels): the target's local
// points from the first unit on, then the first source's on units of their
// own. The channel database and the units'
// bundles are made from the plan, so a new experiment lists both
// subsystems with ready sensor groups. Done when the plan was made, else
// failed with nothing to tell.
CoreStatus AddDemoPlan(CVARNOProject& root, const synthetic::Spec& spec);

// The messages of a demo that could not be made.
namespace DemoIds {
constexpr UINT NotMade = 7780;         // the demo's folder, why (a reason below or the system's)
constexpr UINT NoModelFile = 7781;     // reason: the example model file (its path) is not there
constexpr UINT ModelUnreadable = 7782; // reason: the example model file (its path) gave no model
constexpr UINT NotWritten = 7783;      // reason: a file of the demo could not be written, for no reason the system gave
constexpr UINT MadeBeside = 7810;      // the new demo's folder, the folder of the demo whose files differ from its marker's record
constexpr UINT NotWrittenBecause = 7811; // reason: the file, the system's reason
constexpr UINT NotReplaced = 7812;     // reason: the older demo's file that could not be removed, the system's reason
constexpr UINT MadeBesideUnlisted = 7945; // as MadeBeside: the older demo's marker lists no file the maker wrote
constexpr UINT MadeBesideForeign = 7946;  // as MadeBeside: the older demo holds a link, a special file or an unreadable folder
constexpr UINT MadeBesideNewer = 7947;    // as MadeBeside: the demo there is of a newer version
constexpr UINT OlderDemoAside = 7948;     // the folder the older demo waits in, its own folder, the system's reason
constexpr UINT MadeBesideUnreadable = 7949; // as MadeBeside: the older demo's marker is missing or cannot be read
constexpr UINT MadeBesideNotAFolder = 7950; // as MadeBeside: the demo's name there is a link or no folder
constexpr UINT MadeBesideHalfMade = 7961;  // as MadeBeside: a making cut short there, its folder changed since
constexpr UINT HalfMadeOlderAside = 7962;  // the folder of a making cut short, changed since; the folder the older demo waits in
} // namespace DemoIds

// Gives the project file of the demo of this version in the folder, made
// from the model file when there is none (its model widened by
// WriteDemoModelFiles into its folder's "Model"). The demo lives in
// "<folder>/Demo", else in "Demo 2", "Demo 3", ..., the first of these
// that does not exist deciding where the search ends:
//   - a demo of this version opens as it is, changed by the user or not;
//   - the maker never removes or writes over a file it did not write, nor
//     one changed since it wrote it, and follows no link: an older demo
//     whose folder holds only the files the maker wrote there, each an
//     unchanged regular file in a folder the maker made for it, is
//     replaced; any other (a changed file, a file or folder added, a
//     link or a file that is not a regular file, an older marker that
//     does not list the files, or a demo of a newer version) stays as it
//     is, and the new demo is made in the next folder that does not
//     exist, with status Done and a message naming both folders and why
//     the older stays (files that differ from its marker's record, a
//     marker missing or that cannot be read, ...), once; a "Demo ..." that
//     is a link or no folder is passed over, and told the same way;
//   - a replaced demo goes only once the new one is made whole: it waits
//     beside under another name meanwhile, and comes back whole when the
//     making fails; when one of its files could not be removed, nothing
//     of it goes and nothing is made; when the program ended in between,
//     the next making first puts it back (what the making cut short
//     wrote goes, only when its folder holds nothing but that, unchanged,
//     as the making's record tells; beside a demo made whole, the older
//     demo's own files go instead), or tells where it waits and why it
//     could not go back (the cut-short folder then stays as it is, and
//     the message names both folders);
//   - a making cut short with no older demo to put back is made again in
//     its folder when that holds only what its record tells, unchanged (or
//     named as written by the step under way), or nothing but a killed
//     write's leftovers; else it stays as it is and is told as above;
//   - a making that fails removes what it wrote.
// Empty on failure, with status saying that the demo could not be made, in
// which folder and why (the model file missing or unreadable with the
// reader's reason, the file that could not be written and the system's
// reason, or the system's reason why the folder cannot be made or written).
QString MakeDemoProjectFile(const QString& folder, const QString& modelFile, CoreStatus& status);
// The same where the reason is not told (the tests' and tools' demos).
QString MakeDemoProjectFile(const QString& folder, const QString& modelFile);

} // namespace demo
