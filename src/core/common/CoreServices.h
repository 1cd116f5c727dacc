#pragma once
// What the core asks of the parts of the program built above the library
// that asks: the open project and its document, the project window, the
// result tables' display options, the prompts in the middle of a flow and
// the windows a result closes or colours. The project layer and the
// application install these at start-up (each Set... gives what was
// installed before; null or empty removes it). Without one the core gives
// the neutral answer documented at each.
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <functional>

class CBaseProject;
class CDaqProject;
class CMElement;
class CMElementList;
class IDAQSystemDocument;
class CModelProject;
class COctaveManager;
class CPictureElement;
class CRPMOptions;
class CVARNODoc;

// ---------------------------------------------------------------- open project

// The open project: its band set, channel count and subsystem aliases.
class IProjectProvider {
public:
    virtual ~IProjectProvider() = default;
    // The band set of the project's model data; null without one.
    virtual const COctaveManager* GetOctaveManager() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual void SetChannelCount(int count) = 0;
    // The display name of a model subsystem: its alias, else the name itself.
    virtual QString GetSubsystemAlias(const QString& name) const = 0;
};

// The model data of the open project.
class IModelProvider {
public:
    virtual ~IModelProvider() = default;
    // The model subsystem of that name (without wave suffix): its type code,
    // mass and volume; false when there is no model data or no such subsystem.
    virtual bool GetModelSubsystem(const QString& name, int& typeCode, double& mass, double& volume) const = 0;
};

// The open project's sensor database and sensor assignment.
class ISensorProvider {
public:
    virtual ~ISensorProvider() = default;
    // The sensitivity (mV per unit) of the sensor; false when there is none.
    virtual bool GetSensorSensitivity(const QString& sensorId, double& sensitivity) const = 0;
    // Fills sensorIds with the sensor IDs of the subsystem's local points, in
    // local-point order; gives what the sensor assignment gives (the number
    // of local points, -1 when the subsystem is not assigned).
    virtual int GetSensorAssignment(const QString& subsystem, QStringList& sensorIds) const = 0;
};

// Conversion of old result functions (the result tables).
class IResultUpgrader {
public:
    virtual ~IResultUpgrader() = default;
    // Replaces the old multi-vector result functions under the element by
    // order-tracking ones.
    virtual void UpgradeToOTMultiVecFunctions(CMElement* element) = 0;
};

IProjectProvider* SetProjectProvider(IProjectProvider* provider);
IProjectProvider* GetProjectProvider();
IModelProvider* SetModelProvider(IModelProvider* provider);
IModelProvider* GetModelProvider();
ISensorProvider* SetSensorProvider(ISensorProvider* provider);
ISensorProvider* GetSensorProvider();
IResultUpgrader* SetResultUpgrader(IResultUpgrader* upgrader);
IResultUpgrader* GetResultUpgrader();

// The open project document as the child projects see it: the project
// document registers itself while it is the open one.
class IProjectDocument {
public:
    virtual ~IProjectDocument() = default;
    virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
    // The path of the project file; empty before the first save.
    virtual const QString& GetPathName() const = 0;
};

IProjectDocument* OpenProjectDocument();
IProjectDocument* SetOpenProjectDocumentLink(IProjectDocument* document);

// ---------------------------------------------------------------- project window

// The project window as the core sees it: one tab per child project, each
// with the element tree of that project. Without one the core works on and
// only the window updates are skipped.
class IProjectWindow {
public:
    virtual ~IProjectWindow() = default;
    // Adds an element to the tree of a tab (-1: the active tab); the
    // element is already a child of an element of that tab's project.
    virtual LRESULT AddElement(int tab, CMElement* element) = 0;
    // Takes an element (and its items) out of the tree of a tab (-1: the
    // active tab) before it is deleted.
    virtual LRESULT RemoveElement(int tab, CMElement* element) = 0;
    // Appends a tab named after the project, with the project as the root
    // of its tree.
    virtual void AddProjectTab(CBaseProject* project) = 0;
    // Removes the tab at that index with its tree.
    virtual void RemoveTab(int index) = 0;
    // Removes every tab.
    virtual void RemoveAllTabs() = 0;
    // Makes the tab at that index the active one.
    virtual void ActivateTab(int index) = 0;
};

// The window in use, or null.
IProjectWindow* ProjectWindow();
// Installs a window (not owned; null removes it); gives the one before.
IProjectWindow* SetProjectWindow(IProjectWindow* window);

// ---------------------------------------------------------------- result tables

// What the open project answers for the result tables.
class IResultEnvironment {
public:
    virtual ~IResultEnvironment() = default;
    // The "HSS_ShowDataInDB" option of the open project (non-zero = dB).
    virtual BOOL GetShowDataInDB() const = 0;
    // The "WeightingFilter" option of the open project (1 = A-weighting).
    virtual int GetWeightingFilter() const = 0;
    // Whether the root project classes the subsystem as a structure.
    virtual BOOL IsStructure(const QString& subsystemName) const = 0;
    // Whether the root project classes the subsystem as an acoustic space.
    virtual BOOL IsAcoustic(const QString& subsystemName) const = 0;
};

// The environment in use; null when none is installed.
IResultEnvironment* ResultEnvironment();
// Installs an environment (not owned; null removes it); gives the previous one.
IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment);

// Gives the band set of an element when it is an analysis project, else null.
using AnalysisBandSetHook = std::function<const COctaveManager*(const CMElement*)>;
void SetAnalysisBandSetHook(AnalysisBandSetHook hook);
const AnalysisBandSetHook& GetAnalysisBandSetHook();

// The 3-D model that a power-contribution table colours.
class IModelSubsystemHighlighter {
public:
    virtual ~IModelSubsystemHighlighter() = default;
    // Marks the model subsystem of that name (without wave suffix) for
    // highlighting; FALSE when the model has no such subsystem.
    virtual BOOL Highlight(const QString& subsystemName) = 0;
    // Gives the model subsystem the colour (components 0 to 1) and marks it
    // for highlighting; FALSE when the model has no such subsystem.
    virtual BOOL HighlightWithColor(const QString& subsystemName, float red, float green, float blue) = 0;
    // Ends the highlighting of every subsystem (models that keep none do nothing).
    virtual void ClearSelection() {}
};

// ---------------------------------------------------------------- picture windows

// The picture windows of picture elements, one per element at most.
class IPictureWindows {
public:
    virtual ~IPictureWindows() = default;
    // Opens and shows a picture window of the element when none is open;
    // the window closes when the element goes.
    virtual void ShowForElement(CPictureElement* element) = 0;
};

// The windows in use, or null (then pictures are not shown).
IPictureWindows* PictureWindows();
// Installs the windows (not owned; null removes them); gives the ones before.
IPictureWindows* SetPictureWindows(IPictureWindows* windows);

// ---------------------------------------------------------------- prompts in a flow

// The RPM range dialog of averaging over experiments: edits start, end and
// step of the record; false when cancelled. Without one the dialog counts
// as cancelled.
using RpmSettingPrompt = std::function<bool(CRPMOptions&)>;
void SetRpmSettingPrompt(RpmSettingPrompt prompt);
const RpmSettingPrompt& GetRpmSettingPrompt();

// The model information prompt of a new analytical model: gives the chosen
// model file, empty when cancelled. Without one, an open-file prompt asks.
using ModelInfoPrompt = std::function<QString(CModelProject&)>;
void SetModelInfoPrompt(ModelInfoPrompt prompt);
const ModelInfoPrompt& GetModelInfoPrompt();

// The steps of making a new project that need the application: the
// new-project dialog, the model import and the windows shown afterwards.
class INewProjectHandler {
public:
    virtual ~INewProjectHandler() = default;
    // Asks for the parent folder and the name of the new project; false
    // when cancelled.
    virtual bool AskNewProject(QString& folder, QString& name) = 0;
    // Makes the model project of the document's root project; null when
    // the import failed or was cancelled.
    virtual CModelProject* ImportModel(CVARNODoc& doc) = 0;
    // Shows the model of the new project.
    virtual void OpenModelView(CModelProject*) {}
    // Refreshes the main window's title.
    virtual void UpdateFrameTitle() {}
};

INewProjectHandler* NewProjectHandler();
INewProjectHandler* SetNewProjectHandler(INewProjectHandler* handler);

// ---------------------------------------------------------------- acquisition

// The input range in use of an acquisition channel, as the process-wide
// acquisition interface reports it. Without one the experiment project
// keeps its own values.
using ChannelRangeReader = std::function<float(int channel)>;
void SetChannelRangeReader(ChannelRangeReader reader);
const ChannelRangeReader& GetChannelRangeReader();

// Automation: opens the acquisition data of an experiment (a
// CDAQExperiment of the DAQ project) in a new experiment document and
// gives the experiment project read from it; null when none opened. Empty:
// nothing opens.
using OpenDAQRawDataHook = std::function<CMElement*(CMElement* daqProject, CMElement* experiment)>;
void SetOpenDAQRawDataHook(OpenDAQRawDataHook hook);
const OpenDAQRawDataHook& GetOpenDAQRawDataHook();

// ---------------------------------------------------------------- experiment documents

// What the experiment documents ask of the application: their windows, the
// sampling progress form and the main window's command routing. Without
// one no document opens and the other calls do nothing.
class IExperimentShell {
public:
    virtual ~IExperimentShell() = default;
    // A new document of a new measurement (run state 0); null when one is
    // already running a measurement and force is FALSE.
    virtual IDAQSystemDocument* NewDAQSystemDocument(BOOL force) = 0;
    // A new document to show a stored experiment (run state 1); null when
    // one already shows it.
    virtual IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement* experiment) = 0;
    // Destroys the sampling progress form of a run, when one is open.
    virtual void DestroyProgressForm() = 0;
    // Sends a command to the main window, routed through the command chain.
    virtual void SendMainWindowCommand(UINT id) = 0;
    // Whether the program is shutting down (the main window closes itself).
    virtual bool IsShuttingDown() const = 0;
    // Compares the measured data of the groups (after a measurement closes
    // without going on); nothing until the comparison is there.
    virtual void ShowExpDataComparison(CDaqProject*, const CMElementList&) {}
};

IExperimentShell* ExperimentShell();
// Installs the shell (not owned; null removes it); gives the one before.
IExperimentShell* SetExperimentShell(IExperimentShell* shell);
