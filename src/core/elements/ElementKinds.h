#pragma once
// The element kinds of the program: the number every element carries in
// its kind field. Finds, comparisons and the images of the project tree go
// by these numbers. A few numbers mean different things in places of the tree
// that never meet (2 is an eta matrix inside SEA data and a data set inside
// a measurement); each meaning has its own name.

namespace ElementKind {

// No kind of its own: rows of RPM functions, elements made for loading.
constexpr int None = -1;

// Projects and their histories.
constexpr int Project = 0;             // a child project of the root project, a DAQ project that records
                                       // measurements, a plain grouping element (the sensor folders)
constexpr int ExternalDaqProject = 1;  // a DAQ project over external universal files
constexpr int ProjectHistory = 6;      // the project history and its entries written by this program
                                       // (other entries carry their origin, CProjectHistory::kOrigin...)

// Model data under a model project.
constexpr int AnalyticalModel = 1;     // analytical SEA model
constexpr int ModelFile = 21;          // the model file object of an analytical model
constexpr int HybridModel = 48;        // hybrid SEA model
constexpr int GlobalClfData = 49;      // global CLF data of a hybrid model
constexpr int ClfDlfMatrixData = 50;   // CLF and total DLF matrix data
constexpr int ClfData = 58;            // CLF data
constexpr int TotalDlfData = 59;       // total DLF data
constexpr int InputPowerData = 60;     // an input power set
constexpr int IntrinsicDlfData = 67;   // intrinsic DLF data
constexpr int ExpTargetERs = 107;      // measured target energy ratios
constexpr int ModelTargetERs = 108;    // model target energy ratios
constexpr int TransmissionClfs = 109;  // model transmission CLFs

// Functions inside SEA data.
constexpr int EtaMatrix = 2;             // eta matrix
constexpr int ModalDensity = 4;          // modal density vector
constexpr int ClfDlfMatrix = 31;         // CLF and total DLF matrix function of general data
constexpr int WaveNumber = 35;           // wave number vector
constexpr int ClfFunction = 36;          // CLF function of a subsystem pair
constexpr int TotalDlf = 42;             // total DLF function of a subsystem
constexpr int IntrinsicDlf = 43;         // intrinsic DLF function of a subsystem
constexpr int ModalEnergy = 52;          // modal energy; also each cached 1 W energy response
constexpr int Folder = 70;               // folder of SEA data (the 1 W responses), global CLF group
constexpr int ConnectedGlobalClf = 82;   // global CLF of a connected pair
constexpr int UnconnectedGlobalClf = 83; // global CLF of an unconnected pair

// Result elements.
constexpr int HybridResult = 51;       // hybrid SEA result data (the items of the result menus)
constexpr int DominantPaths = 55;      // dominant paths
constexpr int PowerContribution = 56;  // power contribution
constexpr int EnergyRatio = 57;        // energy-ratio function
constexpr int InputEnergyFolder = 88;  // folder of the input energies of an analysis
constexpr int InputPowerFolder = 89;   // folder of the input powers of an analysis
constexpr int RpmResultData = 90;      // result data of an RPM analysis
constexpr int OtResultData = 95;       // result data of an order-tracking analysis
constexpr int SplFolder = 97;          // folder of the SPLs by single input

// Measurement elements.
constexpr int DataSet = 2;                    // a data set of an excitation
constexpr int Excitation = 9;                 // an excitation (the data sets of one measured subsystem)
constexpr int StructureData = 11;             // measured data of a structure
constexpr int AcousticData = 12;              // measured data of a cavity
constexpr int PulseData = 19;                 // the engine RPM pulse signal and its holder
constexpr int GroupStructureStructure = 72;   // experiment group: structure to structure
constexpr int GroupStructureAcoustic = 73;    // experiment group: structure to cavity
constexpr int GroupAcousticStructure = 74;    // experiment group: cavity to structure
constexpr int GroupAcousticAcoustic = 75;     // experiment group: cavity to cavity
constexpr int Experiment = 84;                // an acquisition experiment

// Sensors, under the sensor folder of their kind.
constexpr int Accelerometer = 1;
constexpr int Microphone = 2;
constexpr int ImpactHammer = 3;

// Data kinds of functions: what the values are (units, dB, averaging).
constexpr int InputPower = 3;                        // input power [W]
constexpr int Energy = 5;                            // energy [J]
constexpr int VibrationLevel = 53;                   // vibration level [dB]
constexpr int Spl = 54;                              // sound pressure level [dB]
constexpr int Pressure = 64;                         // pressure [Pa]
constexpr int Force = 65;                            // force [N]
constexpr int Velocity = 66;                         // velocity [m/s]
constexpr int BandResponse = 87;                     // band spectrum over RPM of one subsystem
constexpr int VibrationLevelComparison = 91;         // calculated vibration level against measurement
constexpr int SplComparison = 92;                    // calculated SPL against measurement
constexpr int OrderResponse = 93;                    // order values over RPM of one subsystem
constexpr int CountPerRpmStep = 94;                  // count per RPM step (order band multipliers)
constexpr int SplBySingleInput = 96;                 // SPL by single input
constexpr int LocalPointBandResponse = 103;          // band spectrum over RPM per local point
constexpr int ResultVibrationLevelComparison = 104;  // vibration level of two analysis results
constexpr int ResultSplComparison = 105;             // SPL of two analysis results
constexpr int LocalPointOrderResponse = 106;         // order values per local point
constexpr int FrequencyResponse = 110;               // response over frequency

// The highest kind the program uses.
constexpr int Last = 110;

} // namespace ElementKind
