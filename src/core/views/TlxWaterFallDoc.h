#pragma once
// The data of the waterfall window: the RPM spectra sets of a DAQ project
// (octave bands, averaged from its measurements, one set per subsystem) or
// of an external DAQ project (narrow bands read from its universal files,
// one set per measurement point), the set on display and the display
// settings that the window's bar, chart and range dialogs share. Nothing of
// it is saved: the sets are rebuilt when the window opens.
#include "core/results/RPMOptions.h"
#include "core/views/TlxRpmData.h"
#include "platform/CoreStatus.h"
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CDaqProject;
class CExtUFDaqProject;
class IProjectRoot;

namespace WaterfallIds {
constexpr UINT ImportFailed = 21971; // the universal files could not be read
constexpr UINT FileMissing = 21972;  // a universal file of the list is missing (%s: its path)
constexpr UINT Copied = 21973;       // the set was copied to the clipboard
constexpr UINT LoadingCaption = 21974; // "Loading RPM Data... "
constexpr UINT RangeError = 21975;     // an axis range outside the data or not increasing
constexpr UINT NoDataInRange = 21986;  // the octave-band RPM range holds no measured data
// The range holds measured data, but its step passes over them (%s: the
// lowest and highest RPM measured, the step).
constexpr UINT PointsMissData = 7805;
} // namespace WaterfallIds

// The narrow-band sets of one subsystem: parallel arrays, one entry per
// measurement point, ordered by file index.
struct TAG_UFSUBSYSTEM {
    QString name;
    std::vector<int> fileIndex;
    std::vector<int> node;
    std::vector<int> dataIndex;
};

class CTlxWaterFallDoc {
public:
    // Physical kinds of a set; kNone when no set is current.
    enum Kind : int { kNone = 0, kVelocity = 1, kPressure = 2 };
    // The reference of sound pressure levels.
    static constexpr double kPressureRef = 2e-5;
    // A value of magnitude 1e38 or more is invalid: RemoveInvalidRows drops
    // every row holding one.
    static constexpr double kInvalidMagnitude = 1e38;
    // The level of a missing cell (a value of 0 or less, or a point a short
    // dataset does not hold), drawn as a gap. Far below any level a positive
    // value gives (about -6500 dB at the smallest double) yet of magnitude
    // below kInvalidMagnitude, so a missing cell never removes its row.
    // A power of two (-2^100, about -1.27e30): a set held in single
    // precision keeps it exactly.
    static constexpr double kMissingLevel = -0x1p100;

    CTlxWaterFallDoc();
    ~CTlxWaterFallDoc();
    CTlxWaterFallDoc(const CTlxWaterFallDoc&) = delete;
    CTlxWaterFallDoc& operator=(const CTlxWaterFallDoc&) = delete;

    // Binds the document to the project and loads its sets: in octave-band
    // mode averaged over the RPM range of its acquisition settings, in
    // narrow-band mode read from the external project's universal files.
    // The octave-band flag is set before. Gives how the narrow-band import
    // ended (ImportUniversalFiles); done otherwise.
    CoreStatus SetProject(CDaqProject* project);
    CDaqProject* GetProject() const { return m_pProject; }
    const QString& GetProjectName() const { return m_strProjectName; }
    const QString& GetTargetSubsystem() const { return m_strTargetSubsystem; }

    // The index of the set named after the target subsystem, -1 when none.
    int GetCurrentDataIndex() const;
    // "<document title> - [<project name>] Octave Band" (or "Narrow Band").
    QString GetTitleText(const QString& documentTitle) const;
    // The kind of the current set; kNone without one.
    int GetKind() const;
    CTlxRpmData* GetCurrentData() const { return GetData(m_nCurrentDataIndex); }
    CTlxRpmData* GetData(int index) const;
    int GetDataCount() const { return static_cast<int>(m_dataSets.size()); }

    // Level range and hold of the current kind. The range is taken and given
    // in display units (Pa or m/s with linear display) and stored in dB,
    // held within kLowestLevel to kHighestLevel (a linear value of 0 or
    // less is the lowest level).
    void SetLevelRange(double a, double b);
    // The levels the bar's level fields take: in dB, or in linear display
    // their values in the kind's units. Every level within them has a
    // linear value of full precision, so that the range the bar shows in
    // either display is one its fields take back.
    static constexpr double kLowestLevel = -6000.0;
    static constexpr double kHighestLevel = 6000.0;
    static std::pair<double, double> LevelFieldRange(int kind, bool linear);
    double GetLevelMax() const;
    double GetLevelMin() const;
    void SetLevelHold(int hold);
    int GetLevelHold() const;

    // First and last abscissa value of the current set; false without one.
    bool GetFreqDataRange(double& minimum, double& maximum) const;
    // Smallest and largest RPM of the current set; false without rows.
    bool GetRpmDataRange(double& minimum, double& maximum) const;

    // Octave band: averages every subsystem of the model over the RPM range.
    // A cancel keeps the sets loaded before.
    void LoadRpmData();
    // A new octave-band RPM range (the bounds in either order) and reload;
    // false, with nothing changed, for a range whose points would not all
    // be evaluated (CheckRpmRange: a step of 0 or less over a range whose
    // minimum is below its maximum, more than CRPMOptions::kMaxRangePoints
    // points). A cancelled reload keeps the range and the sets of before.
    bool ApplyRpmRange(int a, int b, int step);
    // What CRPMOptions::CheckRange says of the ordered RPM range as the
    // reload evaluates it.
    static CRPMOptions::RangeFault CheckRpmRange(int minimum, int maximum, int step);
    // New axis ranges from the axis-range dialog. An automatic axis takes
    // its data range itself, not the texts its fields show; a typed axis
    // takes its texts, each a number and nothing else (blanks around it
    // allowed), as typed. Both bounds of an axis lie within its data range,
    // the minimum below the maximum. False, with nothing changed, otherwise
    // (the range-error message is the caller's).
    bool ApplyAxisRanges(int freqAuto, const QString& freqMin, const QString& freqMax, int rpmAuto,
                         const QString& rpmMin, const QString& rpmMax);
    // Why the last load made no set: the checked experiments measured
    // within the RPM range but no point of the range lies where they did
    // (PointsMissData), or the range holds no measured data (NoDataInRange).
    CoreStatus NoDataStatus() const;
    // One subsystem's set (none when it has no data); true when made. Only
    // the RPM points within the measured run-up of an averaged experiment
    // make rows (the averaging repeats the end rows beyond it); a range
    // that holds none of them gives no set.
    bool LoadSubsystemRpmData(const QString& name, int kind, CRPMOptions& options);
    // Removes, in every set, the rows holding a value of magnitude 1e38 or more.
    void RemoveInvalidRows();

    // Narrow band: reads every dataset 58 of the external project's files.
    // Fails after a cancel (no message, no set kept) or with the messages of
    // the failure followed by ImportFailed, shown by the caller once the
    // progress window has closed.
    CoreStatus ImportUniversalFiles();
    // Whether the last load or import stopped on the user's cancel.
    bool WasCancelled() const { return m_bCancelled; }
    // The file loop over the given files; fails on the first failure
    // (FileMissing, or the messages of the file's scan), or a cancel.
    CoreStatus ImportFileList(const QStringList& files);
    // Reads the spectra of one file into the sets; fails with the messages
    // of a file that cannot be read (as CUFScanner::ScanFile), or a cancel. On more than one thread (UFReadThreads) blocks of the
    // file's datasets are read side by side and added in file order: the
    // sets are the same as on one.
    // atPercent is told how far the reading is, in whole percent of the
    // file, and stops it by answering false; without it the progress
    // sink's cancel is asked.
    using ProgressCallback = std::function<bool(int percent)>;
    CoreStatus ScanUniversalFile(const QString& path, int fileIndex, const ProgressCallback& atPercent = {});
    // The subsystem records from the external project's node numbers.
    void BuildUfSubsystems();
    // The same with the node numbers of each subsystem's local points
    // given by nodesOf.
    using NodeLookup = std::function<void(const QString& subsystem, std::vector<int>& nodes)>;
    void BuildUfSubsystems(const NodeLookup& nodesOf);
    // "<subsystem>-<file number, 2 digits>-LP#<n>" of a narrow-band set;
    // empty for a set in no record.
    QString GetUfDataName(int index) const;
    // The name a set is shown with (narrow band: GetUfDataName).
    QString GetDisplayName(int index) const;

    // Whether the copy command is enabled (a current set exists).
    bool CanCopy() const { return GetCurrentData() != nullptr; }
    // The current set as the clipboard text: RPM values across, abscissa
    // points down, levels in display units, a missing level as an empty
    // cell. Empty without a current set.
    QString GetCopyText() const;

    // Level conversions: dB of a physical value (v must be above 0) and
    // the physical value of a level.
    static double LevelOf(int kind, double value);
    static double ValueOf(int kind, double level);
    // The level of one narrow-band value: from its magnitude; a magnitude of
    // 0 or less is missing (kMissingLevel).
    static double NarrowBandLevel(int kind, double magnitude);
    // The level of one octave-band average: an invalid value (magnitude
    // kInvalidMagnitude or more) is kept as it stands for RemoveInvalidRows,
    // a value of 0 or less is missing (kMissingLevel).
    static double OctaveBandLevel(int kind, double value);

    // Settings shared with the window (read and written directly).
    int m_nCurrentDataIndex = -1;
    int m_bLinearDisplay = 0;
    int m_bClickMode = 0;
    int m_nRpmMin = 1000;
    int m_nRpmMax = 5000;
    int m_nRpmStep = 50;
    bool m_bCancelled = false;
    CZuSubsystemTable m_subsystems;
    std::vector<std::unique_ptr<CTlxRpmData>> m_dataSets;
    int m_bOctaveBand = 1;
    std::vector<TAG_UFSUBSYSTEM> m_ufSubsystems;
    int m_nRpmSkip = 0;
    double m_dLevelMax[3] = {100.0, 100.0, 100.0};
    double m_dLevelMin[3] = {-100.0, -100.0, -100.0};
    int m_nLevelHold[3] = {0, 0, 0};
    int m_bFreqAuto = 1;
    double m_dFreqAxisMax = -1.0;
    double m_dFreqAxisMin = -1.0;
    int m_bRpmAuto = 1;
    double m_dRpmAxisMax = -1.0;
    double m_dRpmAxisMin = -1.0;
    int m_nOrientation = 0;

private:
    class Scanner;
    friend class Scanner;
    IProjectRoot* Root() const;
    // The narrow-band set of a dataset's node and UID, made when absent.
    CTlxRpmData* FindOrCreateUfData(int points, int node, const QString& uid, int kind, double minimum,
                                    double increment, bool acceleration, bool single);
    void DeleteAllData();

    CDaqProject* m_pProject = nullptr;
    // The lowest and highest RPM of the runs the last load averaged over
    // that reach into its range (the lowest above the highest: none).
    double m_dMeasuredInRangeMin = 0.0;
    double m_dMeasuredInRangeMax = -1.0;
    // Narrow band: the nodes of the local points of acoustic subsystems.
    std::set<int> m_acousticNodes;
    QString m_strProjectName;
    QString m_strTargetSubsystem;
    // The progress text of the file being imported.
    QString m_strImportCaption;
};
