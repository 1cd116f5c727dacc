#pragma once
// The DAQ project: the child project that holds acquisition measurements.
// Its children are the experiment groups; it keeps its own acquisition
// settings, channel count, the calculation options that new experiments
// take, its band set, the database-check settings and the last average.
#include "core/channels/DAQConfig.h"
#include "core/results/CalcOptions.h"
#include "core/projectbase/BaseProject.h"

#include <QString>
#include <memory>
#include <vector>

class CDAQExperiment;
class CoreStatus;
class COctaveManager;
class COctaveManagerEx;
class CRPMOptions;
class CSensorProject;
class CSubsystemLPInfo;
class CVARNOExp;
class CExpInfo;
class CExpInfoList;
class CExpProject;
class IDAQSystemDocument;
class CZuSubsystemTable;

namespace MeasurementIds {
constexpr UINT RecalcDone = 6170;      // shown after a recalculation
constexpr UINT RecalcFailed = 7091;    // "%s": the error file's path
// "%d of %d ... (%d; ...):\n%s": the experiments recalculated, of
// how many, and the files that were not, one a line with its reason.
constexpr UINT RecalcIncomplete = 7770;
constexpr UINT RecalcErrorFile = 7771;  // "%s": the error file that holds the list
constexpr UINT RecalcNoneChosen = 7772; // "%s": the DAQ project, none of whose experiments is ticked
} // namespace MeasurementIds

// Archive form: a version byte (8), the project base part, the acquisition
// settings in place, the calculation options as an object, the channel
// count, the band set in place, the database-check file, RPM and value
// (two doubles) and the database-check items (a 32-bit count, then ints).
class CDaqProject : public CBaseProject {
    DECLARE_SERIAL(CDaqProject)
public:
    static constexpr int kDefaultChannelCount = 16;
    static constexpr BYTE kVersion = 8;
    // The name of the recalculation's error file in the data folder.
    static constexpr const char* kErrorFileName = "_daq_recalc.err";

    CDaqProject();
    explicit CDaqProject(const QString& name);
    ~CDaqProject() override;

    CDAQConfig* GetDAQConfig() { return &m_config; }
    const CDAQConfig* GetDAQConfig() const { return &m_config; }
    CCalcOptions* GetCalcOptions() { return &m_calcOptions; }
    const CCalcOptions* GetCalcOptions() const { return &m_calcOptions; }
    int GetChannelCount() const { return m_nChannelCount; }
    void SetChannelCount(int count) { m_nChannelCount = count; }

    // The root project's band definition (null without a root).
    COctaveManager* GetOctaveManager() const;
    // The project's own band set, built on first use from the root's band
    // type and first band up to the acquisition settings' maximum frequency.
    COctaveManagerEx* GetOctaveManagerEx();
    // Replaces the band set (owned; null drops it).
    void SetOctaveManagerEx(COctaveManagerEx* bands);
    CSensorProject* GetSensorProject() const;

    // Database-check settings (edited elsewhere, only stored here).
    const QString& GetDBCheckFile() const { return m_strDBCheckFile; }
    void SetDBCheckFile(const QString& path) { m_strDBCheckFile = path; }
    const std::vector<std::int32_t>& GetDBCheckItems() const { return m_dbCheckItems; }
    void SetDBCheckItems(const std::vector<std::int32_t>& items) { m_dbCheckItems = items; }
    double GetDBCheckRpm() const { return m_dDBCheckRpm; }
    void SetDBCheckRpm(double rpm) { m_dDBCheckRpm = rpm; }
    double GetDBCheckValue() const { return m_dDBCheckValue; }
    void SetDBCheckValue(double value) { m_dDBCheckValue = value; }

    // Groups and experiments.
    CVARNOExp* FindExperimentGroup(const QString& first, const QString& second) const;
    CVARNOExp* FindExperimentGroupFor(const QString& first) const;
    CVARNOExp* CreateExperimentGroup(const QString& first, const QString& second);
    int GetCheckedExperiments(CMElementList& list) const;
    int GetCheckedExperimentsFor(const QString& first, CMElementList& list) const;
    int GetCheckedExperimentsWithSubsystem(const QString& name, CMElementList& list) const;
    int GetMeasuredSubsystems(CZuSubsystemTable& table) const;
    int GetSubsystemsWithResults(CZuSubsystemTable& table) const;

    // Sets a new measurement document up for the records (each stamped
    // with the current time): one new experiment per record in the group
    // of its subsystem pair (made when missing), the document's project
    // made empty, its .daq files written. A new experiment takes a name
    // that no file of the data folder has and no other project file there
    // reads: a file found is left as it is. FALSE
    // without a document, with no record or without a project, and when
    // the data folder cannot take the experiments' files: then nothing is
    // made. told receives what the caller shows: why nothing was made, or
    // the files that could not be written followed by the files passed
    // over that no saved project file reads.
    [[nodiscard]] BOOL OpenDAQSystemDocument(IDAQSystemDocument* document, CExpInfoList& records, CoreStatus& told);
    // Opens the experiment's file in a new document of its own; null when
    // one already shows it, or when the file cannot be read (the document
    // closed, and each error in the status, for the caller to show). Gives
    // the project read.
    CExpProject* OpenExperimentDocument(CDAQExperiment* experiment, CoreStatus& status);

    // Forwards the calculation options (replaced first by options when
    // given) and a local-point entry to the checked experiments; out lists
    // those to recalculate. Gives the list's size.
    int ApplyCalcOptionsToExperiments(CMElementList& out, const CCalcOptions* options = nullptr,
                                      const CSubsystemLPInfo* entry = nullptr, BOOL force = FALSE);
    // Recalculates the experiments from their .daq files. When every one
    // was recalculated it says that the processing has finished (6170);
    // otherwise it writes the error file and says how many were
    // recalculated and which files were not, each with its reason (7770,
    // with 7771 naming the error file when it was written). An empty list
    // says that nothing was recalculated (7772); a cancel says nothing.
    // TRUE when every experiment was calculated.
    BOOL Recalculate(const CMElementList& experiments, BOOL flag = TRUE);
    // Whether a recalculation has nothing to start from: every experiment's
    // .daq file was read (without the samples of its channels) and none
    // holds a data set. A file that cannot be read may hold data: false.
    // What the reads told of files put right (their old bytes put back
    // after a save of them cut short) goes into told, to be shown.
    bool HoldsNoMeasuredData(CoreStatus* told = nullptr);
    // Whether an experiment of the project holds order results (order
    // values, local-point order values or the count per RPM step).
    bool HoldsOrderResults() const;
    // The error file's path in the data folder (empty without one).
    static QString GetErrorFilePath();

    // Averages of the named subsystem over the project's checked
    // experiments; the project keeps the result (the previous one deleted).
    CMElement* AverageExperimentData(const QString& subsystem, BOOL interactive, CRPMOptions* options = nullptr);
    CMElement* AverageExperimentDataOT(const QString& subsystem, BOOL interactive);
    // Setting an averaged result records the experiments checked at that
    // moment as those it was made from.
    CMElement* GetAveragedResult() const { return m_pAveraged; }
    void SetAveragedResult(CMElement* result);
    // Whether the averaged result held was made while that experiment was
    // checked (false without one).
    bool AverageMadeFromExperiment(const CMElement* experiment) const;

    void Serialize(CArchive& ar) override;

private:
    CDAQConfig m_config;
    int m_nChannelCount = kDefaultChannelCount;
    CCalcOptions m_calcOptions;
    CMElement* m_pAveraged = nullptr;
    // The experiments checked when m_pAveraged was made; compared only.
    std::vector<const CMElement*> m_averagedFrom;
    std::unique_ptr<COctaveManagerEx> m_pOctaveManagerEx;
    QString m_strDBCheckFile;
    std::vector<std::int32_t> m_dbCheckItems;
    double m_dDBCheckRpm = 0.0;
    double m_dDBCheckValue = 0.0;
};
