#pragma once
// The conversation with the data-management program PELTRA over automation:
// a PELTRA project file opened in PELTRA, its history, the names of its
// hybrid models, and the exports of the analytical model and of a hybrid
// model into files. IPeltraProject is what the model import dialog asks of
// it; CPeltraConnection speaks it through the dispatch client when a PELTRA
// service is on the session bus.
#include "core/office/DispatchClient.h"
#include "core/project/ProjectHistory.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How a conversation with PELTRA stands: answering (a failed step was
// refused or gave a result of another kind), or ended because a call got
// no answer within the call limit, or because the user cancelled its wait,
// or never begun because no PELTRA is on the session bus.
enum class PeltraEnd { Answering, TimedOut, Cancelled, NotRunning };

class IPeltraProject {
public:
    virtual ~IPeltraProject() = default;
    // Whether PELTRA still answers; once it does not, nothing more is asked.
    virtual PeltraEnd Ending() const { return PeltraEnd::Answering; }
    // Whether the last SelectAnalyticalModel found that the project holds
    // no analytical model (a count of 0 or less).
    virtual bool HoldsNoAnalyticalModel() const { return false; }
    // The model file type PELTRA answered to the last ModelFileType when it
    // is no type of model file (negative); none otherwise, also when the
    // call itself failed.
    virtual std::optional<int> RefusedModelFileType() const { return std::nullopt; }
    // The history of the project as PELTRA reported it when the project was
    // opened; null when there is none or it was taken already.
    virtual std::unique_ptr<CProjectHistory> TakeHistory() { return nullptr; }
    // Names of the hybrid models of the project, in the order of their index.
    virtual QStringList HybridModelNames() = 0;
    // Takes the project's analytical model for the export; false without one.
    virtual bool SelectAnalyticalModel() = 0;
    // The type of the model file (1 XML, otherwise the text form); negative
    // when unknown.
    virtual int ModelFileType() = 0;
    // Writes the analytical model taken before (the model file and its
    // ".dat" companion named by dataPath); false on failure.
    virtual bool ExportAnalyticalModel(const QString& dataPath) = 0;
    // Writes hybrid model index into a text file; false on failure.
    virtual bool ExportHybridModel(int index, const QString& textPath) = 0;
};

class CPeltraConnection : public IPeltraProject {
public:
    static constexpr const char* kProgId = "PELTRA.Application";
    // The name PELTRA answers under (default kProgId, also for an empty
    // name; tests give a stand-in's); gives the one before.
    static QString SetProgId(QString progId);
    static QString GetProgId();

    // How many hybrid models a project may report; a larger count is refused.
    static constexpr int kMaxHybridModels = 4096;

    // Opens the project file in PELTRA: the application object, then
    // "OpenProjectFile" with the path, its "Project" and the project's
    // "ProjectHistory" read into a history entry. Null when PELTRA is not
    // on the bus, the file does not open, a call fails, gets no answer or
    // its wait is cancelled, or the history is beyond the bounds of a
    // history (CProjectHistory::LoadFromDispatch).
    // ending, when given, says whether PELTRA stopped answering (no answer
    // in time, or the wait cancelled) or is not on the bus at all.
    static std::unique_ptr<CPeltraConnection> Open(const QString& projectFile, PeltraEnd* ending = nullptr);

    // Closes the project file in PELTRA ("Close"), unless PELTRA stopped
    // answering. PELTRA itself is left running: this program did not start it.
    ~CPeltraConnection() override;
    CPeltraConnection(const CPeltraConnection&) = delete;
    CPeltraConnection& operator=(const CPeltraConnection&) = delete;

    std::unique_ptr<CProjectHistory> TakeHistory() override;
    // "HSEAModelData", its "Count" and the "Name" of each "Item"; empty
    // when the collection is missing, its count is negative or beyond
    // kMaxHybridModels, or a call fails.
    QStringList HybridModelNames() override;
    // "ASEAModelData", its "Count" (0 or less: none) and "Item" 0.
    bool SelectAnalyticalModel() override;
    // "ModelFileType"; -1 when the call fails. A negative answer is kept
    // for RefusedModelFileType.
    int ModelFileType() override;
    // "ExportData"(dataPath, the analytical model, FALSE).
    bool ExportAnalyticalModel(const QString& dataPath) override;
    // "Item" index of the hybrid models (index checked against the count
    // read for the names), then "ExportData"(textPath, item, FALSE).
    bool ExportHybridModel(int index, const QString& textPath) override;

    // False once a call got no answer in its time or its wait was
    // cancelled: nothing more is asked of PELTRA then.
    bool IsAnswering() const { return m_ending == PeltraEnd::Answering; }
    PeltraEnd Ending() const override { return m_ending; }
    bool HoldsNoAnalyticalModel() const override { return m_noAnalyticalModel; }
    std::optional<int> RefusedModelFileType() const override { return m_refusedModelFileType; }

private:
    CPeltraConnection() = default;
    // Runs the calls of one step; false when one of them fails. A call
    // without an answer stops the conversation.
    template <class Calls>
    bool Ask(Calls&& calls);
    bool Export(const QString& path, const CDispatch& item);

    CDispatch m_app;
    CDispatch m_projectFile;
    CDispatch m_project;
    CDispatch m_hybridModels;
    CDispatch m_analyticalModel;
    int m_hybridCount = 0;
    std::unique_ptr<CProjectHistory> m_history;
    PeltraEnd m_ending = PeltraEnd::Answering;
    bool m_noAnalyticalModel = false;
    std::optional<int> m_refusedModelFileType;
};
