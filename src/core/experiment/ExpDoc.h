#pragma once
// The experiment document "DAQ System": one experiment project (the measured
// data of the experiments measured together), either a new measurement
// (run state 0) or a stored experiment shown again (run state 1). It sets up
// the acquisition channels, starts a run through its run manager, takes the
// run's callbacks, copies the acquired samples into new data sets and writes
// every experiment's .daq file. It is never saved otherwise: the .daq files
// are its only data.
//
// Everything runs on the UI thread: the acquisition messages of a run reach
// the document through the window of its tree view, which calls the
// run-message operations below.
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/DAQInterface.h"
#include "platform/CoreStatus.h"
#include "core/experiment/ExpOptions.h"
#include "core/measurement/ExpProject.h"
#include "core/projectbase/DataWriteConsent.h"
#include "platform/Commands.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CCalcOptions;
class CDAQExperiment;
class CDaqProject;
class CExpData;
class CExpInfoList;
class CMultiTLXInterface;
class QObject;

namespace ExpDocIds {
constexpr UINT Template = 104;            // the document string: title, then "DAQSystem"
constexpr UINT StartFailed = 6069;
constexpr UINT ReadFailed = 6070;
constexpr UINT SetupFailed = 6071;
constexpr UINT SettingsUnusable = 6089;   // the DAQ project's acquisition settings cannot drive a run
constexpr UINT RecalcFailed = 6077;
constexpr UINT ContinueQuestion = 6243;
constexpr UINT ChannelUnusable = 7053;    // "%d": the channel, 1-based
constexpr UINT NoUnitConnected = 7743;    // below 6069: the interface has no unit
constexpr UINT UnitRefusedStart = 7744;   // below 6069: the interface or its run refused the start
constexpr UINT SensorMissing = 7107;      // "%s": the sensor ID
// "%s": the files a run's end left unwritten, for another program or window
// wrote them since the document read or wrote them.
constexpr UINT RunNotWrittenOverChange = 7822;
// "%s": the files a save left unwritten, for another program or window wrote
// them while the question of the save was open.
constexpr UINT ChangedWhileAsked = 7935;
// The data check of the experiment tree, sent to the main window after a run.
constexpr UINT DataCheckCommand = 1090;
// The update hint after valid data were stored.
constexpr int DataStoredHint = 1000;
} // namespace ExpDocIds

// The RPM choice of the experiment window.
class IExpRpmChoice {
public:
    virtual ~IExpRpmChoice() = default;
    virtual void SetRpmList(const std::vector<double>& values) = 0;
};

// A view of the document (the tree, the diagnosis and the data chart).
class IExpView {
public:
    virtual ~IExpView() = default;
    virtual void OnInitialUpdate() {}
    // hint and element as the sender gave them (0 and null: redraw).
    virtual void OnUpdate(IExpView* sender, int hint, CMElement* element) = 0;
    // The RPM choice of the window that holds the view; null when none.
    virtual IExpRpmChoice* GetRpmChoice() const { return nullptr; }
    // The window that takes the acquisition messages of a run (the tree
    // view); null for the other views.
    virtual QObject* GetRunWindow() const { return nullptr; }
    // Told before the element (and everything below it) is deleted: a view
    // that shows it lets go of it.
    virtual void ReleaseElement(const CMElement*) {}
    // The document took its copy again from its files (ReadFilesAgain): the
    // view shows the new copy, kept as it was as far as its elements are
    // there still. samePlace gives, for an element of the old copy, the one
    // at its place in the new copy, else the nearest of its owners there.
    // Called once the new copy is the document's, while the old one
    // (oldCopy) still stands; it goes after the last view was told. A view
    // that shows none of it need do nothing; by default the view lets go of
    // the old copy (ReleaseElement).
    virtual void TakeCopyReadAgain(const CMElement* oldCopy, const std::function<CMElement*(const CMElement*)>& samePlace)
    {
        (void)samePlace;
        ReleaseElement(oldCopy);
    }
};

// The element at the place of old (an element of the copy below oldRoot)
// in the copy below newRoot: the same chain of names and element classes
// down from the root (at the same positions where they are, else the first
// of that name and class); where the chain breaks, the last element of it
// found there. An element that is not below oldRoot is its own place; null
// gives null.
CMElement* SamePlaceIn(const CMElement* old, const CMElement* oldRoot, CMElement* newRoot);

// The RPM values of the window's choice: in RPM mode 0 the start, start +
// step, ... up to the last value not above the end (the start alone when
// the step is 0 or less); in mode 1 the fixed RPM; otherwise none.
std::vector<double> MakeRpmList(int rpmMode, int startRpm, int endRpm, int rpmStep, int fixedRpm);

class CExpDoc : public CCmdTarget, public IDAQSystemDocument, public IDAQExeSupport {
public:
    CExpDoc();
    ~CExpDoc() override;
    CExpDoc(const CExpDoc&) = delete;
    CExpDoc& operator=(const CExpDoc&) = delete;

    // A new measurement of the records: a new document (run state 0, none
    // when another one is running a measurement), set up by the DAQ
    // project, then its channels (the document stays when that fails).
    // Null when no document could be made or set up. setupResult, when
    // given, receives the channel set-up's result, or -1 when the set-up
    // refused and told says why (the data folder cannot take the files).
    // told gives, in order, what the set-up of the DAQ project has to tell
    // (files not written, files passed over), then why the channels
    // could not be set up followed by message 6071; every message carries
    // its box type.
    static CExpDoc* CreateForRun(CDaqProject* daq, CExpInfoList& records, CoreStatus& told,
                                 int* setupResult = nullptr);

    // -1 until set; 0 a new measurement; 1 a stored experiment.
    int GetRunState() const { return m_nRunState; }
    void SetRunState(int state) { m_nRunState = state; }

    CExpProject* GetProject() const { return m_pProject.get(); }
    // IDAQSystemDocument.
    void SetProject(CExpProject* project) override;
    CExpProject* CreateProject() override;
    CExpProject* LoadProject(const CMElementList& experiments, CoreStatus& status) override;
    // Writes every experiment's .daq file into the data folder, as the user
    // agreed (the document is no longer modified when all were written);
    // the messages of the files not written, in order. A file that another
    // program or window wrote since the document read or wrote it is
    // written over only when the consent names it; otherwise it is left as
    // it is and the document stays modified, as is a file the consent does
    // not name. A file left so that changed on disk after the question was
    // asked (the question did not show it) is told (ChangedWhileAsked).
    CoreStatus DoFileSave(const CDataWriteConsent& consent);
    // What a save would write: the title, what the window shows (the DAQ
    // project and the experiments, "DAQ1: group-experiment"), the names of
    // the experiments' files and those of them that changed on disk since
    // the document read or wrote them.
    DataWriteOfWindow PendingWrite() const;
    // Whether the document can take its copy again from its files: a stored
    // experiment shown again (run state 1) with a project, no run going.
    bool CanReadFilesAgain() const;
    // Takes the copy of the experiments' files again from the files, after
    // another part of the program wrote them (the sensor update): the
    // views show the new copy (IExpView::TakeCopyReadAgain) and the
    // document notes what the files hold now, so that its next save does
    // not take them for files changed by another program. Done; or failed
    // with the reader's messages, and the document keeps its copy as it
    // was. A document that holds changes not saved yet, or cannot read its
    // files again, is left as it is (failed without a message).
    CoreStatus ReadFilesAgain();
    // The measured data were deleted: the experiments' results are made
    // again from what is left when it is saved.
    void NoteDataDeleted() { m_bDataDeleted = true; }
    void SetTitle(const QString& title) override { m_strTitle = title; }
    void FillRpmList() override;
    void SendInitialUpdate() override;
    // Runs the close handler (the window's close); nothing without one.
    void CloseDocument() override;
    // Closes a new measurement whose channels could not be set up: nothing
    // was measured, so the close asks nothing (no saving, no going on, no
    // comparison).
    void CloseUnprepared();
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // IExpDocument: every view.
    void UpdateAllViews(int hint, CMElement* element) override { UpdateAllViews(nullptr, hint, element); }

    const QString& GetTitle() const { return m_strTitle; }
    // The project's experiments appended to list; 0 without a project.
    int GetElementList(CMElementList& list) const;
    // Whether the document shows data of the element going (null: the
    // whole project): its DAQ project or one of its experiments lies
    // within it. A document without a project shows none.
    bool ShowsDataWithin(const CMElement* going) const;
    void GetCalcOptionsList(std::vector<CCalcOptions*>& options) const;
    // The graph options of the views, read from the settings store when
    // the document is made.
    CExpOptions* GetOptions() { return &m_options; }
    const CExpOptions* GetOptions() const { return &m_options; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified ? TRUE : FALSE; }

    // Views (not owned); every view but the sender is told.
    void AddView(IExpView* view);
    void RemoveView(IExpView* view);
    const std::vector<IExpView*>& GetViews() const { return m_views; }
    void UpdateAllViews(IExpView* sender, int hint, CMElement* element);
    // Every view lets go of the element before it is deleted.
    void ReleaseElement(const CMElement* element);
    // The last view of that class; null when none.
    template <class T>
    T* FindView() const
    {
        for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
            if (auto* v = dynamic_cast<T*>(*it))
                return v;
        return nullptr;
    }

    // The acquisition interface (the process-wide one unless set).
    void SetInterface(CMultiTLXInterface* daq);
    CMultiTLXInterface* GetInterface() const;
    CDAQExeManager& GetRunManager() { return m_manager; }

    // A run: set-up of the channels (done, or failed with 6089, 7107 or
    // 7053 where it says why), the run manager's preparation, the start.
    CoreStatus SetupChannels();
    int PrepareRun();
    // Starts the run: done, or failed with 6069 and why below it (no unit
    // connected, settings no run can take, a record that could not be
    // stored (CheckStorage), or the unit refusing the start); nothing is
    // started then.
    CoreStatus StartRun();
    // Whether the .daq file of every experiment can be written where the
    // project keeps it: a run whose record cannot be kept is not started.
    CoreStatus CheckStorage() const;
    // Whether the DAQ project's and the experiment's acquisition settings
    // can drive a run (CDAQConfig::IsUsableForRun).
    bool HasUsableRunSettings() const;

    // The acquisition messages, handed to the run manager.
    int OnDataBlock(WPARAM w, LPARAM l);
    int OnStopRequest(WPARAM w, LPARAM l);
    // told gives what the run's end has to tell, in order: the samples
    // that could not be read (6070), then the files not written.
    int OnDataReadyMessage(WPARAM w, LPARAM l, CoreStatus& told);
    int OnRecordStartRequest(WPARAM w, LPARAM l);
    int OnRecordStopRequest(WPARAM w, LPARAM l);
    int OnSamplingStart(WPARAM w, LPARAM l);
    int OnSamplingStop(WPARAM w, LPARAM l);
    int OnSamplingCancel(WPARAM w, LPARAM l);

    // The band calculation of the measured data into the experiments:
    // done, or failed with message 6077.
    CoreStatus Recalculate();
    // Writes the element's text dump to the file (parameter null: none):
    // WriteDataFile's status; failed with nothing to tell when the element
    // writes none.
    CoreStatus DumpElement(CMElement* element, const QString& path, const QString* parameter);

    // Before the document closes: a new measurement asks goOn whether to go
    // on with the same experiments in a new window (unless the program is
    // shutting down, sessionEnding is set or it never got ready); without
    // going on (or without goOn) it shows the comparison of the
    // experiments. Gives what the new window's set-up has to tell.
    CoreStatus OnCloseDocument(const std::function<bool()>& goOn, bool sessionEnding = false);
    // Whether the reads of the last run failed (its data sets were taken away).
    bool LastReadFailed() const { return m_bLastReadFailed; }

    // IDAQExeSupport.
    int OnPrepare() override;
    void OnRpm(float) override {}
    void OnProgress(int, int) override {}
    void OnRecordStart() override {}
    void OnRecordStop() override {}
    void OnRunStopped() override {}
    void OnRunFinished() override;
    void OnDataReady() override;

    // The block size of the reads for that many samples per channel.
    int GetReadBlockSize(int sampleCount) const;

private:
    CoreStatus WriteSetUp() override;
    // Writes the experiments' files that the consent names; a file changed
    // on disk is written over only when the consent lets it be. The files
    // left as they are are added to *kept. The document is no longer
    // modified when every file was written.
    CoreStatus WriteFiles(const CDataWriteConsent& consent, QStringList* kept);
    // The band calculation stored into the experiments, without a message.
    bool CalculateResults();
    // The experiments' results of the data now held: made again, or
    // removed without data (or when they cannot be made).
    void RemakeResultsOfDataHeld();
    std::vector<CDAQExperiment*> Experiments() const;
    // Marks the open project modified when the experiments' stored form is
    // no longer the one before.
    static void MarkProjectModifiedIfChanged(const std::vector<CDAQExperiment*>& experiments,
                                             const QByteArray& before);
    CoreStatus ReadPulseData(int sampleCount, int blockSize);
    CoreStatus ReadChannelData(int sampleCount, int blockSize);
    // Stamps a datum just read with the rate the unit sampled at.
    void TakeUnitRate(CExpData* datum) const;
    // Takes the data sets made by the current run out of the tree.
    void RemoveRunDataSets();
    QObject* RunWindow() const;

    int m_nRunState = -1;
    bool m_bUnprepared = false;   // closing after a failed set-up: nothing to ask
    std::unique_ptr<CExpProject> m_pProject;
    CExpOptions m_options;
    CDAQExeManager m_manager;
    CMultiTLXInterface* m_pInterface = nullptr;
    std::vector<IExpView*> m_views;
    QString m_strTitle;
    BOOL m_bModified = FALSE;
    // The data sets the reads of the current run made.
    std::vector<CMElement*> m_runSets;
    bool m_bLastReadFailed = false;
    // Measured data were deleted since the experiments' results were made.
    bool m_bDataDeleted = false;
    // What the handling of the current data-ready message has to tell,
    // handed to its caller when it returns.
    CoreStatus m_runTold;
    std::function<void()> m_closeHandler;
};
