#pragma once
// The experiment project "DAQ System": the measured data of the experiments
// that were measured together (the pulse signal, one excitation per measured
// subsystem with its data sets and channel data), the input range of every
// acquisition channel and the RPM mode. It is the second object of every
// acquisition data file.
#include "core/elements/MElement.h"
#include "core/projectbase/FileStamp.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <map>
#include <vector>

class CArchive;
class CCalcOptions;
class CDAQConfig;
class CDAQExperiment;
class CDaqProject;
class CExcitation;
class CExpDataSet;
class CExpProject;
class COctaveManagerEx;
class COctaveManager;
class COrderList;
class CRPMOptions;
class CRPMSignalData;
class CSensor;
class CSensorGroup;
class CSensorProject;
struct CHANNELINFO;

// What the project tells the document that shows it.
class IExpDocument {
public:
    virtual ~IExpDocument() = default;
    // Updates every view of the document with a hint and an element.
    virtual void UpdateAllViews(int hint, CMElement* element) = 0;
};

// An experiment document as the DAQ project sets it up for a new
// measurement or for a stored experiment.
class IDAQSystemDocument : public IExpDocument {
public:
    // Reads the experiments' .daq files into a new project and keeps it;
    // null (and no project) when they could not all be read, status saying
    // why.
    virtual CExpProject* LoadProject(const CMElementList& experiments, CoreStatus& status) = 0;
    // Replaces the project by an empty "DAQ System"; gives it.
    virtual CExpProject* CreateProject() = 0;
    // Takes a loaded project (owned from now on).
    virtual void SetProject(CExpProject* project) = 0;
    virtual void SetTitle(const QString& title) = 0;
    // Fills the RPM choice of the document's window.
    virtual void FillRpmList() = 0;
    // The views' initial update, then an update of all views.
    virtual void SendInitialUpdate() = 0;
    // Closes the document and its window.
    virtual void CloseDocument() = 0;

private:
    // The set-up of a new measurement, by the DAQ project that made its
    // experiments, alone: no other code writes a window's data through
    // this base.
    friend class CDaqProject;
    // Writes the .daq files of the new experiments of a new measurement (its
    // set-up): done when all were written, else the messages of the files
    // not written. Only files that are not there yet are written: a file
    // found at an experiment's path is left as it is.
    virtual CoreStatus WriteSetUp() = 0;
};

// Archive form (versionable schema 3): the element part (the whole measured
// tree), a 32-bit count and the channels' input ranges (floats), the RPM mode.
class CExpProject : public CMElement {
    DECLARE_SERIAL(CExpProject)
public:
    static constexpr int kSchema = 3;
    static constexpr float kDefaultInputRange = 10.0f;
    static constexpr int kElementChangedHint = 1101;
    // Messages and step id of the progress protocol while the project is written.
    static constexpr UINT kProgressStepMessage = 1327;

    CExpProject();
    CExpProject(const QString& name, CMElement* owner);
    ~CExpProject() override;

    // Settings.
    int GetRpmMode() const { return m_nRpmMode; }
    void SetRpmMode(int mode) { m_nRpmMode = mode; }
    CDaqProject* GetDaqProject() const { return m_pDaqProject; }
    // Links the project to a DAQ project and lends it that project's
    // acquisition settings and calculation options.
    void SetDaqProject(CDaqProject* project);
    // The acquisition settings and calculation options the project reads
    // (null: the records' defaults are used).
    void SetProjectRecords(CDAQConfig* config, CCalcOptions* options);
    CDAQConfig* GetDAQConfig() const { return m_pDAQConfig; }
    CCalcOptions* GetCalcOptions() const { return m_pCalcOptions; }
    IExpDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(IExpDocument* document) { m_pDocument = document; }
    // The analysis band set: the one set here, else the DAQ project's.
    COctaveManagerEx* GetOctaveManagerEx() const;
    void SetOctaveManagerEx(COctaveManagerEx* bands) { m_pOctaveManagerEx = bands; }
    // The band definition of the root project (through the DAQ project).
    COctaveManager* GetOctaveManager() const;

    // Calculation. CalculateBands empties results and fills it with the
    // result functions of every subsystem over the RPM points; 1 on
    // success, 0 when there is no pulse signal data. With the marker file
    // in the marker folder the calculation manager stays as a child.
    int CalculateBands(CMElementList& results);
    // The band (or order) result function of one subsystem label at the
    // given RPM points; null for an unknown label or without options. The
    // caller owns the function.
    CMElement* MakeRpmFunc(const QString& label, const CRPMOptions* options);
    CMElement* MakeFuncElement(const QString& label, const CRPMOptions* options);
    // The folder where the marker file is looked for (the program's folder
    // unless set; an empty text restores that); gives the one before.
    static QString SetMarkerFolder(QString folder);
    static QString GetMarkerFolder();
    static constexpr const char* kMarkerFileName = "as_tree_item.flg";

    // The experiments (not owned; they belong to the DAQ project's tree).
    const CMElementList& GetChildList() const { return m_experiments; }
    CMElementList& GetChildList() { return m_experiments; }
    void SetChildList(const CMElementList& experiments);
    // The experiment at list position i, or null.
    CDAQExperiment* GetExperiment(int i) const;

    // Forwards to the acquisition settings.
    int GetBlockMode() const;
    float GetMaxFrequency() const;
    float GetSamplingFrequency() const;
    float GetLimitFrequency() const;
    int GetPulseChannel() const;
    int GetPulseChannelIndex() const;
    float GetDetectionLevel() const;
    float GetPulseCount() const;
    float GetEngineCount() const;
    float GetGearCount() const;
    int GetStartRpm() const;
    int GetEndRpm() const;
    int GetRpmStep() const;
    float GetRecordLength() const;
    int GetFixedRpm() const;
    float GetRoundedRecordLength() const;
    int GetConfigRpmMode() const;
    // Forwards to the calculation options.
    const COrderList* GetOrderList() const;
    void SetOrderList(const COrderList& list);
    float GetOTBandWidth() const;
    void SetOTBandWidth(float width);
    float GetHighPassFrequency() const;
    int GetWindowType() const;
    float GetLineCount() const;

    // The sampling frequency of the first pulse datum; else the settings'.
    float GetDataSamplingFrequency() const;

    // Experiment indexes: 0 the target (second subsystem of the first
    // experiment), i the first subsystem of experiment i - 1.
    int GetExperimentCount() const;
    QString GetExperimentLabel(int i) const;
    int FindExperiment(const QString& name) const;
    CSensorGroup* GetSensorGroup(int i) const;
    int GetGroupMemberCount(int i) const;
    int GetGroupMember(int i, int j) const;
    QString GetSensorName(int i, int j) const;
    CSensorGroup* GetSensorGroupByName(const QString& name) const;
    int GetGroupMemberCountByName(const QString& name) const;
    int GetGroupMemberByName(const QString& name, int j) const;
    QString GetSensorNameByName(const QString& name, int j) const;
    // The sensor of member j in the DAQ project's sensor database, or null.
    CSensor* GetSensor(int i, int j) const;
    CSensor* GetSensorByName(const QString& name, int j) const;
    int GetChannelInfo(int i, int j, CHANNELINFO& out) const;
    // member * 65536 + index of the first member on the channel; -1 when none.
    int FindChannel(int channel) const;
    int SetChannelInfo(const CHANNELINFO& record);
    CSensorProject* GetSensorProject() const;

    // Input ranges by channel (10.0 for a channel never set).
    float GetChannelValue(int channel);
    void SetChannelValue(int channel, float range);
    void EnsureChannelCount();
    int GetChannelCount() const;
    const std::vector<float>& GetChannelValues() const { return m_ranges; }
    void SetChannelValues(const std::vector<float>& ranges) { m_ranges = ranges; }

    int GetLPFlag(const QString& subsystem, int localPoint) const;
    int GetCalcOptionsList(std::vector<CCalcOptions*>& options) const;
    // Writes what a recalculation's options sheet sets (high-pass cut-off,
    // window type, orders, order band width, line count and frequency step)
    // into the calculation options the project reads, the DAQ project's and
    // every experiment's; their local-point choices stay as they are.
    void ApplyRecalculationOptions(const CCalcOptions& edited);

    // The measured tree.
    CRPMSignalData* FindRpmSignalData() const;
    CExcitation* FindExcitation(const QString& name) const;
    CExcitation* FindTargetExcitation() const;
    CExcitation* FindExperimentExcitation(int i) const;
    // The name of the target excitation: the root project's target
    // subsystem, else the target label.
    QString GetTargetSubsystemName() const;
    BOOL HasMeasuredData() const;
    CExpDataSet* NewRpmDataSet();
    CExpDataSet* NewDataSet(int i);
    int BuildTree();
    // Sets a new measurement up: builds the tree when the project has no
    // children, then takes every channel's input range in use from the
    // acquisition interface (the installed channel range reader).
    void Initialize();
    void ExpandDataSetSelection(CMElementList& list) const;

    // A project made to write one experiment's file: deep copies of the pulse
    // holder, the target excitation and the experiment's excitation. Null
    // when the experiment is not listed or an element is missing.
    CExpProject* ExtractExperimentProject(CDAQExperiment* experiment) const;
    // The same project, but lending the original elements instead of
    // copying them: it writes the same bytes and must only be written.
    CExpProject* MakeWritingProject(CDAQExperiment* experiment) const;

    int GetBlockSize(float fs, float lines, float fmax) const;

    // What each data file (by its name in the data folder) held when this
    // project was read from it or written into it; null for a file it has
    // not read or written.
    void SetFileStamp(const QString& fileName, const CFileStamp& stamp) { m_fileStamps[fileName] = stamp; }
    const CFileStamp* FindFileStamp(const QString& fileName) const;
    // Takes the stamps of another project (read from other files) too.
    void AddFileStamps(const CExpProject& other);

    int NotifyViews();
    int NotifyElementChanged(CMElement* element);

    void Serialize(CArchive& ar) override;

private:
    // The three elements a file of that experiment holds; false when one is missing.
    bool ElementsFor(CDAQExperiment* experiment, CMElement* out[3]) const;
    void MakeRangeTable();

    int m_nRpmMode = 0;
    IExpDocument* m_pDocument = nullptr;
    CMElementList m_experiments;
    CDaqProject* m_pDaqProject = nullptr;
    CDAQConfig* m_pDAQConfig = nullptr;
    CCalcOptions* m_pCalcOptions = nullptr;
    std::vector<float> m_ranges;
    COctaveManagerEx* m_pOctaveManagerEx = nullptr;
    // Elements written in place of the children (a writing project only).
    std::vector<const CMElement*> m_lent;
    std::map<QString, CFileStamp> m_fileStamps;
};
