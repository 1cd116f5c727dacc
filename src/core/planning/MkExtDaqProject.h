#pragma once
// The universal-file import into an external DAQ project: the settings and
// files asked from the user, splitting, scanning of every dataset 58,
// entries per subsystem and time, groups by measurement time with their RPM
// grid, and experiments with band and order functions over RPM. Also the
// choice between the acquisition system and external data for a new DAQ
// project, and the settings copied between external projects.
//
// The dialogs of these steps are reached through UFImportPrompts, which the
// application installs and tests script; progress and cancel go through the
// progress sink. The messages of the import are given back in the status
// it returns, to be shown once the progress window has closed.
#include "platform/CoreStatus.h"
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"
#include "platform/UiSink.h"

#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CCalcOptions;
class CExtUFDaqProject;
class CHALVFreqData;
class CHALVUFIndex;
class CMElement;
class CMElementList;
class COctaveManager;
class COctaveManagerEx;
class CRPMOptions;
class CUFDaqData;
class CUFNodeMap;
class CZuValueStore;
class IProjectRoot;

namespace PlanningIds {
constexpr UINT ImportDone = 6168;        // information: the import has finished
constexpr UINT ImportFailed = 6169;      // the universal files could not be read
constexpr UINT TimeToleranceValue = 6299; // the option's value name (seconds)
constexpr UINT BadSpectrumScale = 6266;  // the scale factor is not a number above 0
constexpr UINT NoNodeAssignment = 22852; // the files were read without any global node numbers
constexpr UINT NoMatchingData = 22853;   // no measurement of the files belongs to a subsystem of the import
constexpr UINT NoDataset58 = 22854;      // the files hold no dataset 58
constexpr UINT NoSpectrum = 22855;       // no dataset 58 is a spectrum over frequency (count, function types)
constexpr UINT ShortDataset = 22856;     // a spectrum holds fewer values than its header gives (file, ID line 1, held, given)
constexpr UINT NoRpmGrid = 22857;        // the RPMs of a group give no grid (fewer than two, or no step)
constexpr UINT UnreadSpectra = 7411;     // below a refusal of spectra in an unsupported data form: the file and how many
constexpr UINT UnreadSpectraOfFile = 7740; // below any other refusal of spectra: the file and how many
constexpr UINT NoSpectrumRead = 7412;    // no spectrum of the files could be read: nothing imported
constexpr UINT ImportPartlyDone = 7786;  // the import ended with spectra not read: how many were imported, how many not
constexpr int kDefaultTimeTolerance = 59;
constexpr UINT OpenWizardCommand = 1231;
} // namespace PlanningIds

// What the import dialog edits. The file list, node table, band set and
// calculation options are the project's, edited in place.
struct UFImportSettings {
    CZuStringList* files = nullptr;
    CUFNodeMap* nodes = nullptr;
    COctaveManagerEx* bands = nullptr;
    CCalcOptions* options = nullptr;
    int readOnly = 0;
    int spectrumForm = 1;       // 1 amplitude form (scale factor used), 0 power form
    int rpmMode = 1;            // 0 one fixed RPM, 1 RPM sweep
    int fixedRpm = 3000;
    int gSetting = 0;           // 1: structural data in g
    QString scaleText;          // the spectrum scale factor as text
    int identifyByName = 0;
    int useFirstRpmList = 0;

    // The scale factor of the text: a number above 0, else false (the
    // dialog then shows message 6266 and stays open).
    static bool ParseScale(const QString& text, double& value);
};

// The dialogs of the import and of the analysis of external data. Each
// returns false (or -1, or null) for a cancel; an empty function counts as
// cancelled.
struct UFImportPrompts {
    // The acquisition-system choice of a new DAQ project: 0 the acquisition
    // system, 1 external universal-file data, -1 cancelled.
    std::function<int()> selectDAQSystem;
    // The import dialog.
    std::function<bool(UFImportSettings&)> importSettings;
    // The data check: the entries found (their use flags are the ticks),
    // the subsystem table and the clear-all flag.
    std::function<bool(std::vector<CUFDaqData*>& entries, const CZuSubsystemTable& table, int& clearAll)> dataCheck;
    // The band-set sheet: edits the new band set, shown over the model's.
    std::function<bool(const COctaveManager& model, COctaveManagerEx& edited)> bandSet;
    // The RPM set-up sheet (list mode).
    std::function<bool(CRPMOptions& options)> rpmSetup;
    // Opens the modeless subsystem chooser over the subsystems (all ticked);
    // it reports to the main frame with the message and the element.
    std::function<void(UINT message, CMElement* element, const CZuSubsystemTable& subsystems)> subsystemChooser;
};

// Installs the prompts (a copy); gives the ones before.
UFImportPrompts SetUFImportPrompts(const UFImportPrompts& prompts);
const UFImportPrompts& GetUFImportPrompts();

// One group of datasets measured at about the same time.
struct TAG_UFRPMINFO {
    qint64 nTime = 0;
    std::vector<double> rpms;  // ascending, without duplicates
    std::vector<int> grid;     // indices into rpms, one per grid RPM
};

class CMkExtDaqProject {
public:
    // With an external DAQ project (its root is used) or none.
    explicit CMkExtDaqProject(CExtUFDaqProject* project);
    // Without a project, on a root (for the system choice).
    explicit CMkExtDaqProject(IProjectRoot* root);
    ~CMkExtDaqProject();
    CMkExtDaqProject(const CMkExtDaqProject&) = delete;
    CMkExtDaqProject& operator=(const CMkExtDaqProject&) = delete;

    // The system choice; with 1 the root makes a new external DAQ project
    // (with its tab), which becomes this object's project; the caller then
    // opens the pre-processing wizard on it (command 1231). Gives the
    // choice, -1 when cancelled. nodeTable gets what reading (or writing)
    // the new project's node table told.
    int SelectDAQSystem(CoreStatus& nodeTable);
    // The whole import. Done with the message that it has finished; failed
    // without a message after a cancel (the project as it was), or with the
    // messages of what went wrong, in order.
    CoreStatus Import();
    // Settings, nodes, plans and layout of another external DAQ project.
    void CopySettingsFrom(const CExtUFDaqProject& source);
    // Reads "UFNodeTable.txt" of the project folder into the project's node
    // table. A table that cannot be read leaves the project's own (the user
    // assigns the nodes in the import wizard), and the status names the
    // table and the field it could not read.
    CoreStatus LoadNodeTable();
    // Writes the project's node table as "UFNodeTable.txt" of the project
    // folder. Done, or failed with the file and the system's reason (the
    // old file kept). Without a project folder (the document has no path
    // yet) nothing is written: the table waits for the first save of the
    // project to a path (WriteWaitingNodeTables).
    CoreStatus SaveNodeTable();
    // The same into the folder given.
    CoreStatus SaveNodeTableIn(const QString& folder);
    // The node table's file in a project folder ("UFNodeTable.txt").
    static QString NodeTableFile(const QString& folder);

    CExtUFDaqProject* GetProject() const { return m_pProject; }

    // Steps, open for tests and tools.
    // Reads the files: split, scan, sort, data check. Fails without a
    // message after a cancel of the reading or of the data check; with the
    // reason when there is nothing to import; with the messages of files
    // that cannot be read followed by ImportFailed.
    CoreStatus ImportFiles();
    // Scans one file into the entries and groups; fails with the messages
    // of a file that cannot be read.
    CoreStatus ScanFile(const QString& path, int fileIndex);
    // Scans the files on worker threads and places their datasets in list
    // order, as ScanFile file after file does; fails where that would stop,
    // with the same messages.
    CoreStatus ScanFiles(const CZuStringList& files, int threads);
    // Sets the acquisition settings up for a group; fails as DetectRpmGrid.
    CoreStatus SetupGroup(TAG_UFRPMINFO& group);
    // The RPM grid of a group; fails (NoRpmGrid) for RPMs without a step.
    CoreStatus DetectRpmGrid(TAG_UFRPMINFO& group);
    void ImportTargetData(const TAG_UFRPMINFO& group);
    // The result functions of an entry for a group (the caller owns them).
    void MakeFunctions(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElementList& out);
    int GetLocalPointCount(const QString& subsystem) const;
    // Places a dataset (its point resolved) in an entry and a group; a
    // dataset whose RPM cannot be used fails (UFScanIds::IndexFailed), as
    // one whose header cannot be read.
    CoreStatus AddDataset(std::unique_ptr<CHALVUFIndex> index, int fileIndex);
    // Whether the import reads a dataset: an auto spectrum or a spectrum
    // over frequency.
    static bool IsImportedSpectrum(const CHALVUFIndex& index);

    static int InsertRpm(double value, std::vector<double>& list);
    static int NearestRpm(double value, std::vector<double>& list);
    static int NearestIndex(double value, const std::vector<double>& list);

    std::vector<std::unique_ptr<CUFDaqData>>& Entries() { return m_entries; }
    std::vector<std::unique_ptr<TAG_UFRPMINFO>>& Groups() { return m_groups; }

    // Import settings (set by the import dialog).
    int m_nConstantRpmFlag = -1;
    int m_nConstantRpm = 3000;
    int m_nRpmStep = 0;
    double m_dSpectrumScale = 0.3321125;
    int m_nGSetting = 0;
    int m_nSpectrumForm = 1;
    int m_nIdentifyByName = 0;
    int m_nUseFirstRpmList = 0;
    int m_nClearAll = 0;
    bool m_bCancelled = false; // the user cancelled the running import
    int m_nTolerance = PlanningIds::kDefaultTimeTolerance;

private:
    friend class CUFImportScanner;
    // The root's global subsystem table, then the target subsystem.
    void MakeSubsystemTable();
    CoreStatus RunImportDialog();
    // ImportFiles; again tells a cancelled data check (the import dialog
    // comes back).
    CoreStatus ReadFiles(bool& again);
    CoreStatus Split();
    bool ResolvePoint(CHALVUFIndex& index) const;
    double GroupScale() const;
    void FillBandVectors(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElement* vectors);
    void MakeOrderVectors(CUFDaqData& entry, const TAG_UFRPMINFO& group, CMElement* vectors);
    CUFDaqData* FindEntry(const QString& name, qint64 time) const;
    CUFDaqData* NewEntry(const QString& name, qint64 time);
    void ClearRun();
    // Notes a spectrum whose values could not be read, with why (told once
    // per file and reason, with the number of its spectra refused).
    void NoteRefusal(const CHALVFreqData* dataset, const CoreStatus& why);
    // The refusals noted, each once, in the order met; done (the import
    // went on without those spectra).
    CoreStatus Refusals() const;

    IProjectRoot* m_pRoot = nullptr;
    CExtUFDaqProject* m_pProject = nullptr;
    QString m_strTarget;
    CZuSubsystemTable m_subsystems;
    std::vector<std::unique_ptr<TAG_UFRPMINFO>> m_groups;
    // What the scan found, to say why nothing could be imported: the
    // datasets 58, the spectra among them and the function types of the
    // others, ascending.
    int m_nDatasets58 = 0;
    int m_nSpectra = 0;
    std::vector<int> m_otherFunctionTypes;
    // The spectra memory entries let go, for the next entries to fill.
    std::vector<std::shared_ptr<CZuValueStore>> m_spareStores;
    // Spectra whose values could not be read, by file and reason in the
    // order met, and the spectra the import tried to read and read.
    struct Refusal {
        QString file;
        CoreStatus why;
        std::unordered_set<const CHALVFreqData*> spectra;
    };
    std::vector<Refusal> m_refusals;
    int m_nSpectraTried = 0;
    int m_nSpectraRead = 0;
    std::vector<std::unique_ptr<CUFDaqData>> m_entries;
};
