#pragma once
// The model project: the child project that holds the SEA models of a
// project, always the first child of the root project. It holds one
// analytical model (kind 1), at most one hybrid model (kind 48), general
// loss-factor and input-power data sets, the target energy ratios (kinds 107
// and 108) and the transmission CLFs (kind 109) read with a model data file.
// It answers the structural and acoustic questions about model subsystems
// and reads the model data files:
//   - a binary archive holding one data object, or
//   - a text file whose type line "#<type name>" (after an optional
//     three-line "#@" header) names the data; the same file may carry the
//     sections "#Target ERs" and "#Transmission CLFs".
//
// Archive form: a version byte (5), the project base, the data creation
// counter (32 bits), then the short names of the subsystems as a subsystem
// table (entry i belongs to subsystem i of the model subsystem table).
#include "platform/CoreStatus.h"
#include "core/elements/ZuStringList.h"
#include "core/projectbase/BaseProject.h"

#include <QString>
#include <QStringList>
#include <functional>

class CASEAModelData;
class COctaveManager;
class CHSEAGeneralData;
class CHSEAModelData;
class CModelData;
class CModelSubsystem;
class CModelSubsystemSet;
class CSEAModelData;
class CZuClfFunc;
class CZuData;
class CZuFunc;

class CModelProject : public CBaseProject {
    DECLARE_SERIAL(CModelProject)
public:
    // Element kinds of the model data held by the project.
    static constexpr int kKindAnalytical = ElementKind::AnalyticalModel;
    static constexpr int kKindHybrid = ElementKind::HybridModel;
    static constexpr int kKindClfDlfMatrix = ElementKind::ClfDlfMatrixData;
    static constexpr int kKindClfs = ElementKind::ClfData;
    static constexpr int kKindTotalDlfs = ElementKind::TotalDlfData;
    static constexpr int kKindInputPower = ElementKind::InputPowerData;
    static constexpr int kKindIntrinsicDlfs = ElementKind::IntrinsicDlfData;
    static constexpr int kKindExpTargetERs = ElementKind::ExpTargetERs;
    static constexpr int kKindModelTargetERs = ElementKind::ModelTargetERs;
    static constexpr int kKindTransmissionClfs = ElementKind::TransmissionClfs;
    // The version byte this program writes.
    static constexpr BYTE kVersion = 5;

    CModelProject();
    explicit CModelProject(const QString& name);
    ~CModelProject() override;

    // The type name of a data kind ("Hybrid SEA Model", ...), empty for a
    // kind that has none; and the kind of a type name, -1 when unknown.
    static QString TypeNameOfKind(int kind);
    static int KindOfTypeName(const QString& typeName);

    // The names of all subsystems of the model file, in its order.
    CZuSubsystemTable* GetSubsystemTable() { return &m_modelSubsystems; }
    const CZuSubsystemTable* GetSubsystemTable() const { return &m_modelSubsystems; }

    // Display names parallel to the subsystem table (run time only).
    CZuSubsystemTable* GetAliasTable() { return &m_aliases; }
    // The alias at the name's index in the subsystem table when the alias
    // table has that index, else the name itself.
    QString GetSubsystemAlias(const QString& name) const;

    // The short-name entries of the subsystems (entry i belongs to entry i
    // of the subsystem table; alternatives separated by ";"). Saved with the
    // project; filled by the subsystem manager.
    QStringList& GetShortNames() { return m_shortNames; }
    const QStringList& GetShortNames() const { return m_shortNames; }

    // Lookups. Those that take a status fill it, when one is given, with
    // the message that tells why nothing was found.
    // The first analytical model (kind 1) below the project; null (message
    // 6014) when there is none.
    CASEAModelData* GetASEAModelData(CoreStatus* status = nullptr) const;
    // The first hybrid model (kind 48) below the project, or null.
    CHSEAModelData* GetHSEAModelData() const;
    // The model file object of the analytical model, or null (warn is
    // passed on to the analytical model's look-up of its model file).
    CModelData* GetModelData(BOOL warn) const;
    // The model file's subsystem of that name (see CModelData::GetSubsystem).
    CModelSubsystem* GetModelSubsystem(const QString& name, BOOL warn, BOOL flag) const;
    CModelSubsystemSet* GetModelSubsystemSet() const;

    // The type code of a model subsystem (0 to 4 structural, 5 and above
    // acoustic), -1 when the model file has no such subsystem. With append
    // set, a found name gets its wave suffix ("-F" or "-").
    int GetSubsystemType(QString& name, BOOL append) const;
    BOOL IsStructure(const QString& subsystemName) const override;
    BOOL IsAcoustic(const QString& subsystemName) const override;
    // The analytical model's connection flags of the pair (0 without one).
    BYTE IsConnected(const QString& a, const QString& b) const;
    // The model file's band type and frequencies; -1, 0, 0 without one.
    void GetModelFreqInfo(int& bandType, double& startFreq, double& endFreq) const;
    // The direct child SEA model data of that serial number; null (message
    // 7100 with the serial number) when there is none.
    CSEAModelData* FindSEAModelData(unsigned serial, CoreStatus* status = nullptr) const;

    // Target energy ratios (kind 107 measured, 108 model) and their
    // functions for a pair (tried again with the left / right counterparts).
    CHSEAGeneralData* GetExpTargetERs() const;
    CHSEAGeneralData* GetModelTargetERs() const;
    CZuFunc* GetExpTargetER(const QString& a, const QString& b) const;
    CZuFunc* GetModelTargetER(const QString& a, const QString& b) const;
    // The first transmission CLF set (kind 109, CLF type) holding the pair.
    CZuClfFunc* GetTransmissionClf(const QString& a, const QString& b) const;

    // Changes.
    // The imports of model data files show nothing: the status (given
    // back, or filled when one is given) tells the caller why nothing was
    // imported, for the caller to show.
    // Reads one model data object from a text (binary FALSE) or archive
    // file and adds it as a child (AddElement); null (message 7052 with the
    // path) on failure.
    CZuData* ImportModelData(const QString& path, BOOL binary = FALSE, CoreStatus* status = nullptr);
    // Reads it as ImportModelData does, owned by this project but not in
    // its list yet: the caller adds it (AddElement) or deletes it.
    CZuData* ReadModelData(const QString& path, BOOL binary = FALSE, CoreStatus* status = nullptr);
    // Replace the target energy-ratio sets, respectively the transmission
    // CLF sets, by those of a model text file. Not done when the file
    // cannot be read (message 7052 with the path) or there are no model
    // bands to read it with (message 6014); the old sets then stay.
    CoreStatus ImportTargetERs(const QString& path);
    CoreStatus ImportTransmissionCLFs(const QString& path);
    // Makes the analytical model from a model file and adds it; null (the
    // model deleted again) with the reader's status on failure.
    CASEAModelData* CreateASEAModelData(const QString& modelFile, CoreStatus* status = nullptr);
    // Asks for a model file (the model information prompt) and creates the
    // analytical model from it; null when cancelled (no message) or failed.
    CASEAModelData* NewASEAModelData(CoreStatus* status = nullptr);
    // Replace the analytical, respectively hybrid, model by the one an
    // import flow makes (the model importer of the application): the model
    // that existed before the flow is withdrawn from the project window and
    // deleted, the new one is made a child of the project and announced.
    // Null, with the old model kept, when the flow makes nothing.
    CMElement* ReplaceASEAModelData(const std::function<CMElement*()>& importFlow);
    CZuData* ReplaceHSEAModelData(const std::function<CZuData*()>& importFlow);
    // Sets the couplings between the target and the sources to 1e-20 in the
    // hybrid model; 0 without one.
    int CreateGlobalClfs(const QString& target, CZuSubsystemTable* sources);
    // Refills the subsystem table from the model file and rebuilds the
    // connection information of every model data.
    void UpdateConnections();

    // Version byte, project base, creation counter, short names.
    void Serialize(CArchive& ar) override;
    // The creation counter the project was read with (0 before a load).
    DWORD GetLoadedCreationCount() const { return m_loadedCreationCount; }

private:
    // A new, empty data object for a type kind (owner this project), or
    // null for a kind that the type-name import does not make.
    CZuData* MakeDataOfKind(int kind);
    // The data read, or null with the reason in the status.
    CZuData* ImportTextModelData(const QString& path, CoreStatus& status);
    CZuData* ImportBinaryModelData(const QString& path, CoreStatus& status);
    // The band set of the model: the root's, else the analytical model's.
    const COctaveManager* GetModelBands() const;
    CZuFunc* FindTargetER(CHSEAGeneralData* set, const QString& a, const QString& b) const;
    void RemoveAndDelete(CMElement* element);

    CZuSubsystemTable m_modelSubsystems;
    CZuSubsystemTable m_aliases;
    QStringList m_shortNames;
    DWORD m_loadedCreationCount = 0;
};

// String ids of the model project.
namespace ModelProjectIds {
constexpr UINT NoAnalyticalModel = 6014;
constexpr UINT NoModelFile = 6017;
constexpr UINT DefaultModelTitle = 6214;
constexpr UINT ImportedDataName = 7028;   // name, serial number
constexpr UINT ModelDataFileFailed = 7052; // path: a model data file that could not be read
constexpr UINT NoModelDataSerial = 7100;  // serial number
constexpr UINT SelectModelFileTitle = 6158;
constexpr UINT ModelFileFilter = 6280;
} // namespace ModelProjectIds
