#pragma once
// The root of one project: the ordered child projects (model, DAQ, external
// DAQ and analysis projects), the source and target subsystem choice, the
// HSEA options, the project identifier and the records of the acquisition
// side. It is written first in the project file.
#include "platform/CoreStatus.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAOptions.h"
#include "core/projectbase/BaseProject.h"
#include "core/planning/PlanningRoot.h"
#include "core/planning/TLXOmraList.h"
#include "platform/ModuleInfo.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CAnalysisProject;
class CExtUFDaqProject;
class CASEAModelData;
class COctaveManagerEx;
class CRPMOptions;
class CBaseProject;
class CModelData;
class COctaveManager;
class CZuData;
class CDaqProject;
class CModelProject;
class CMElementList;
class CSensorProject;
class CDAQConfig;
class COmraChDB;
class CTLXSensorMapList;
class CSensorAssignment;
class CVARNODoc;

class CVARNOProject : public CObject, public IZuStdDataAccessor, public IProjectRoot, public IPlanningRoot {
    DECLARE_SERIAL(CVARNOProject)
public:
    // The version byte this program writes, and the oldest it reads.
    static constexpr BYTE kVersion = 8;
    static constexpr BYTE kOldestVersion = 4;
    static constexpr int kDefaultChannelCount = 16;

    CVARNOProject();
    ~CVARNOProject() override;
    CVARNOProject(const CVARNOProject&) = delete;
    CVARNOProject& operator=(const CVARNOProject&) = delete;

    // The document that holds this root (not owned), told of changes.
    void SetDocument(CVARNODoc* doc) { m_pDocument = doc; }
    CVARNODoc* GetDocument() const { return m_pDocument; }
    IProjectDocument* GetProjectDocument() const override;

    // Child projects. Every new child gets this root and the next project
    // number as its ID, is appended, and the number is raised by one. A
    // name another child has already is made unused (UnusedProjectName).
    CDaqProject* AddDaqProject();
    // A new external DAQ project "DAQ<n>": the root's acquisition settings
    // with the first frequency at the model's last band centre, and the
    // settings of the newest earlier external DAQ project; without one its
    // node table is read from (or, when absent, written to) the project
    // folder's "UFNodeTable.txt". A table that cannot be read leaves the
    // new project's empty, and nodeTable gets the reason: the table and the
    // field it could not read; one that cannot be written, the table and
    // the system's reason (the project is made all the same). Without a
    // project folder (the document has no path yet) nothing is read or
    // written: the table waits for the project's first save to a path.
    CExtUFDaqProject* AddExtDaqProject(CoreStatus& nodeTable);
    // Writes the node tables that wait for a project folder as
    // "UFNodeTable.txt" of the folder the project was saved in, unless a
    // file of that name stands there (it stays as it is); none waits
    // afterwards. Done, or failed with the file and the system's reason.
    CoreStatus WriteWaitingNodeTables(const QString& folder);
    // The same with its project-window tab (the document marked modified).
    CBaseProject* AddExtDaqProjectWithTab(CoreStatus& nodeTable) override;
    // A new RPM analysis project without a DAQ project, with its tab.
    CBaseProject* CreateRpmAnalysisProject(const CRPMOptions* options, const COctaveManagerEx* bands) override;
    // Removes and deletes a child project, its tab first.
    void RemoveProjectWithTab(CBaseProject* project) override;
    // A new analysis project "Analysis<n>" with a copy of the RPM options
    // (when given) and, when a band set is given, a band set of its own
    // made over the model's and assigned the given one.
    CAnalysisProject* AddAnalysisProject(const CRPMOptions* options, const COctaveManagerEx* bands);
    // Adds an existing project (one read from an export file); gives the
    // raised number.
    int AddProject(CBaseProject* project);
    // Deletes the child at that index; an index outside the list changes
    // nothing. Gives the index.
    int RemoveProjectAt(int index);
    // Deletes that child; gives its former index, or -1 when it is null or
    // not a child.
    int RemoveProject(CBaseProject* project);
    void DeleteAllProjects();

    int GetProjectCount() const { return static_cast<int>(m_projects.size()); }
    CBaseProject* GetProjectAt(int index) const override;
    int IndexOfProject(const CBaseProject* project) const override;
    // Null for a negative ID or when no child has it.
    CBaseProject* FindProjectByID(int id) const override;
    // Whether a child project has exactly that name.
    bool HasProjectNamed(const QString& name) const;
    // The name when no child project has it; else "Copy of " before it, as
    // often as it takes to make a name no child has. Projects are found by
    // name (results, automation, exports), so no two children share one.
    QString UnusedProjectName(QString name) const;
    // Whether a child project may take that name: refused (message 7600
    // with the name) when another child has it already; its own name is
    // free for it.
    CoreStatus CheckProjectName(const CBaseProject* project, const QString& name) const;
    // Gives the child that name after the check above; nothing changes
    // when it is refused.
    CoreStatus RenameProject(CBaseProject* project, const QString& name);
    int GetNextProjectNumber() const { return m_nNextProjectNo; }

    // Model projects. The functions that take a status fill it, when one is
    // given, with why nothing was made (a message for the caller to show,
    // or none when the user cancelled); they show nothing themselves but
    // the prompts of their flow.

    // Where a new model project takes its analytical model and its model
    // data from.
    struct ModelProjectSource {
        // Makes the analytical model in the model project; null when
        // cancelled or failed, with the reason in the status.
        std::function<CASEAModelData*(CModelProject&, CoreStatus&)> analyticalModel;
        // Imports the model data into the model project; null when
        // cancelled or failed, with the reason in the status.
        std::function<CZuData*(CModelProject&, CoreStatus&)> modelData;
    };
    // Makes the model project of a new project as the only child: the
    // analytical model from the source (message 6078 when it gives none,
    // after the source's own reason),
    // the symmetric-copy option from its symmetry, the sensor assignment's
    // subsystems, then the model data from the source. Null (the model
    // project deleted again) on failure.
    CModelProject* CreateModelProject(const ModelProjectSource& source, CoreStatus* status = nullptr);
    // The analytical model through the model information prompt, the model
    // data through the file prompt (PromptImportModelData).
    CModelProject* CreateModelProject(CoreStatus* status = nullptr);
    // The analytical model from the model file, the model data from the
    // data file (ImportModelData).
    CModelProject* CreateModelProjectFromFiles(const QString& modelFile, const QString& dataFile,
                                               CoreStatus* status = nullptr);
    // Another model project ("Model #<n>") with its own analytical model,
    // appended when that model has the bands and subsystems of the first
    // one (CheckModelCompatibility); null otherwise, when the prompt is
    // cancelled or without a first model project. When the first model
    // project has no analytical model, message 6014 is shown before the
    // prompt.
    CModelProject* AddModelProject(CoreStatus* status = nullptr);
    // Asks for model data files until one imports or the user cancels
    // (null); the message of each file that does not import is shown
    // before the next prompt.
    CZuData* PromptImportModelData(CModelProject* model);
    // Reads a model data text file into the model project; the data must
    // match the analytical model (CheckModelCompatibility), then the file's
    // source subsystems, target energy ratios and transmission CLFs are read.
    // Null (nothing kept) on failure: message 7052 when the file does not
    // read, else the message of the compatibility check. Taken data whose
    // target energy ratios or transmission CLFs cannot be read give a done
    // status with that message (7052, or 6014 without model bands).
    CZuData* ImportModelData(CModelProject* model, const QString& path, CoreStatus* status = nullptr);
    // Replaces the source subsystems by the "[Src]<TAB>name" lines of a file
    // that name model subsystems; nothing without model data.
    void ReadSourceSubsystems(const QString& path);
    // Whether data have the bands (exactly), the subsystems and, with the
    // coupling test, no coupling at band 0 where the analytical model has
    // none (|eta| / n below 1e-15). When not: message 6014 without an
    // analytical model, 6050 for other bands, 6051 for other subsystems or
    // couplings, none without data.
    CoreStatus CheckModelCompatibility(CZuData* data, BOOL testCouplings);
    // Switches off the couplings between the target and the source
    // subsystems in the hybrid model; FALSE without one.
    BOOL CreateGlobalClfs();
    // Identifies the input powers of every analysis project again from its
    // input energies, after its results and its input powers are deleted;
    // the powers are revised when the revision option (string 6318) is on
    // and the user agrees (question 6192). A project whose identification
    // fails is named in message 7122 and makes the answer FALSE; the others
    // still go on. TRUE without analysis projects. notIdentified, when
    // given, receives the names of the projects whose identification failed.
    BOOL RecalculateInputPowers(QStringList* notIdentified = nullptr);

    // Child 0 when it is a model project.
    CModelProject* GetModelProject() const;
    // The model project's analytical model (message 6014 in the status when
    // missing), its model file object and its band set; null without.
    CASEAModelData* GetModelSEAData(CoreStatus* status = nullptr) const;
    CModelData* GetModelData() const override;
    COctaveManager* GetOctaveManager() const override;
    // The model project's subsystem table; null without a model project.
    const CZuSubsystemTable* GetModelSubsystemTable() const override;
    // The source subsystems.
    CZuSubsystemTable* GetSubsystemTable() { return &m_sourceSubsystems; }
    const CZuSubsystemTable* GetSubsystemTable() const override { return &m_sourceSubsystems; }
    QString GetTargetSubsystem() const override { return m_strTargetSubsystem; }
    void SetTargetSubsystem(const QString& name) { m_strTargetSubsystem = name; }
    // TRUE when the name is one of the source subsystems (exact comparison).
    BOOL HasSubsystem(const QString& name) const override;
    // Asked of the model project; FALSE (type -1) without one.
    BOOL IsStructure(const QString& name) const override;
    BOOL IsAcoustic(const QString& name) const override;
    int GetSubsystemType(QString& name, BOOL append) const;

    // The n-th DAQ project (external ones included), or null.
    CDaqProject* GetDaqProject(int n) const;
    // Append the DAQ projects, respectively the analysis projects, in child
    // order; give the list's size.
    int GetDaqProjects(CMElementList& list) const;
    int GetAnalysisProjects(CMElementList& list) const;

    CHSEAOptions* GetHSEAOptions() override { return &m_HSEAOptions; }
    CSensorProject* GetSensorProject() const override { return m_pSensorProject.get(); }
    CDAQConfig* GetDAQConfig() const override { return m_pDAQConfig.get(); }
    COmraChDB* GetOmraChDB() const override { return m_pOmraChDB.get(); }
    CTLXOmraListArray GetOmraLists() const override;
    // Takes the unit lists in place of the present ones and links the
    // sensor maps to them; after an empty array the project has no list,
    // and a plan without its list offers all 256 channel positions.
    void SetOmraLists(CTLXOmraListOwner lists) override;
    // Write the channel database to a text file, or read it from a text
    // file or a workbook. When either fails, the error report is written
    // beside the file (its name with ".err.txt" appended) and the failed
    // status names that file in message 7090 (report written) or 7056
    // (report not written), for the caller to show.
    static constexpr UINT kChannelReportWritten = 7090;
    static constexpr UINT kChannelReportNotWritten = 7056;
    CoreStatus ExportChannelDB(const QString& path);
    CoreStatus ImportChannelDB(const QString& path);
    CTLXSensorMapList* GetSensorMapList() const override { return m_pSensorMapList.get(); }
    CSensorAssignment* GetSensorAssignment() const override { return m_pSensorAssignment.get(); }
    const CPID& GetPID() const { return m_pid; }
    void SetPID(const CPID& pid) { m_pid = pid; }

    int GetChannelCount() const override { return m_nChannelCount; }
    // Sets the root's channel count and that of every DAQ project.
    void SetChannelCount(int n) override;
    // Whether the root and every DAQ project have n channels already.
    bool HasChannelCount(int n) const;

    CZuStdDataList* GetZuStdDataList() override { return &m_properties; }
    const CZuStdDataList* GetZuStdDataList() const override { return &m_properties; }

    // The root block of the project file. Loading reads every record into
    // a temporary and takes them over only when the whole block was read;
    // an empty or wrong object in any object item fails the read.
    void Serialize(CArchive& ar) override;
    // The header string: the language's text when storing, read and passed
    // over when loading; always TRUE.
    virtual BOOL SerializeHeader(CArchive& ar);
    // The four records of the running program (read and discarded when loading).
    virtual void SerializeInfo(CArchive& ar);


private:
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    void Append(CBaseProject* project);

    std::vector<std::unique_ptr<CBaseProject>> m_projects;
    QString m_strTargetSubsystem;
    CZuSubsystemTable m_sourceSubsystems;
    CHSEAOptions m_HSEAOptions;
    int m_nNextProjectNo = 0;
    CPID m_pid;
    std::unique_ptr<CSensorProject> m_pSensorProject;
    std::unique_ptr<CDAQConfig> m_pDAQConfig;
    std::unique_ptr<COmraChDB> m_pOmraChDB;
    int m_nChannelCount = kDefaultChannelCount;
    CZuStdDataList m_properties;
    std::vector<std::unique_ptr<CTLXOmraList>> m_omraLists;
    std::unique_ptr<CTLXSensorMapList> m_pSensorMapList;
    std::unique_ptr<CSensorAssignment> m_pSensorAssignment;

    CVARNODoc* m_pDocument = nullptr;
};
