/*
 * Ties an analysis project to the DAQ and model projects under the same root and manages its
 * folders, results and archive form. The other projects are looked up through the root on each
 * call, the DAQ project by its stored ID, so no pointer to them is kept. The band set and the band
 * index map are instead filled on first request and then held; the map is built from the project's
 * own bands and the model's. Folders are told apart by type and name, and whatever is not an input
 * folder counts as a result.
 */
#include "core/analysis/AnalysisProject.h"

#include "core/elements/ElementLifetime.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/BandMapping.h"
#include "core/measurement/DaqProject.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

// An older schema still reaches Serialize, which compares it with kSchema and refuses it with a
// message.
IMPLEMENT_SERIAL(CAnalysisProject, CBaseProject, VERSIONABLE_SCHEMA | 8)

namespace {

// Both type and name must match. The name comes from the resource string the folder constructors
// use, so a folder stored under another text is not found.
template <class Folder>
Folder* FindFolder(const CMElement& project, UINT nameId)
{
    const QString name = ResString(nameId);
    for (int i = 0; i < project.GetChildCount(); ++i) {
        auto* f = dynamic_cast<Folder*>(project.GetChild(i));
        if (f && f->GetName() == name)
            return f;
    }
    return nullptr;
}

} // namespace

CAnalysisProject::CAnalysisProject()
    : m_pRPMOptions(std::make_unique<CRPMOptions>()), m_pIEOptions(std::make_unique<CCalcIEOptions>())
{
}

CAnalysisProject::CAnalysisProject(const QString& name)
    : CBaseProject(name, nullptr, ElementKind::Project),
      m_pRPMOptions(std::make_unique<CRPMOptions>()),
      m_pIEOptions(std::make_unique<CCalcIEOptions>())
{
}

// Announced from this body because the object is still a full CAnalysisProject here; once the base
// destructor runs, a dynamic_cast to this type fails.
CAnalysisProject::~CAnalysisProject()
{
    // The windows shown for this project go before it does.
    AnnounceElementGoing(this);
}

// Takes ownership of the band set and deletes the previous one. After null, the next
// GetOctaveManager copies the DAQ project's bands again.
void CAnalysisProject::SetOctaveManager(COctaveManagerEx* bands)
{
    m_pBands.reset(bands);
}

COctaveManagerEx* CAnalysisProject::GetOctaveManager() const
{
    // The copy is made once and then belongs to this project, so it outlives the DAQ project's
    // set. When no source is found nothing is remembered: the result is null and the next call
    // tries again.
    if (!m_pBands) {
        if (CDaqProject* daq = GetDAQProject()) {
            if (const COctaveManagerEx* bands = daq->GetOctaveManagerEx())
                m_pBands = std::make_unique<COctaveManagerEx>(*bands);
        }
    }
    return m_pBands.get();
}

const COctaveManager* CAnalysisProject::GetResultBandSet() const
{
    return GetOctaveManager();
}

const std::vector<int>& CAnalysisProject::GetBandIndexMap()
{
    // An empty map stands for "not built", so a failed build is tried again on the next call and
    // the caller gets an empty vector meanwhile.
    if (m_bandIndexMap.empty())
        BuildBandIndexMap();
    return m_bandIndexMap;
}

BOOL CAnalysisProject::BuildBandIndexMap()
{
    // Cleared before building, so a failure leaves an empty map and not entries for earlier bands.
    m_bandIndexMap.clear();
    COctFreqIndexMap map(GetOctaveManager(), GetModelOctaveManager());
    if (!map.Build())
        return FALSE;
    const CArrayEx<int>& entries = *map.GetIndexArray();
    for (int i = 0; i < entries.GetSize(); ++i)
        m_bandIndexMap.push_back(entries[i]);
    return TRUE;
}

CDaqProject* CAnalysisProject::GetDAQProject() const
{
    IProjectRoot* root = GetRoot();
    // A negative ID means that no DAQ project is assigned; -1 is also what loading starts from.
    if (m_nDAQProjectID < 0 || !root)
        return nullptr;
    return dynamic_cast<CDaqProject*>(root->FindProjectByID(m_nDAQProjectID));
}

CModelProject* CAnalysisProject::GetModelProject() const
{
    // The model project is expected at index 0 of the root; a project of another type there gives
    // null.
    IProjectRoot* root = GetRoot();
    return root ? dynamic_cast<CModelProject*>(root->GetProjectAt(0)) : nullptr;
}

CHSEAModelData* CAnalysisProject::GetModelData() const
{
    CModelProject* model = GetModelProject();
    return model ? model->GetHSEAModelData() : nullptr;
}

const COctaveManager* CAnalysisProject::GetModelOctaveManager() const
{
    IProjectRoot* root = GetRoot();
    return root ? root->GetOctaveManager() : nullptr;
}

float CAnalysisProject::GetGearFactor() const
{
    const CDaqProject* daq = GetDAQProject();
    return daq ? daq->GetDAQConfig()->GetGearCount() : 0.0f;
}

// ---------------------------------------------------------------- folders

CInputEnergyFolder* CAnalysisProject::FindInputEnergyFolder() const
{
    return FindFolder<CInputEnergyFolder>(*this, AnalysisIds::InputEnergyFolderName);
}

// Does not look for an existing folder. Callers should try FindInputEnergyFolder first, since that
// returns just one match.
CInputEnergyFolder* CAnalysisProject::CreateInputEnergyFolder()
{
    auto* folder = new CInputEnergyFolder(this);
    AddElement(this, folder);
    return folder;
}

CInputPowerFolder* CAnalysisProject::FindInputPowerFolder() const
{
    return FindFolder<CInputPowerFolder>(*this, AnalysisIds::InputPowerFolderName);
}

CInputPowerFolder* CAnalysisProject::CreateInputPowerFolder()
{
    auto* folder = new CInputPowerFolder(this);
    AddElement(this, folder);
    return folder;
}

CSPLsFolder* CAnalysisProject::FindSPLsFolder() const
{
    return FindFolder<CSPLsFolder>(*this, AnalysisIds::SPLsFolderName);
}

CSPLsFolder* CAnalysisProject::CreateSPLsFolder()
{
    auto* folder = new CSPLsFolder(nullptr);
    AddElement(this, folder);
    return folder;
}

int CAnalysisProject::GetInputEnergySubsystems(CZuSubsystemTable& table) const
{
    table.Clear();
    const CInputEnergyFolder* folder = FindInputEnergyFolder();
    return folder ? folder->GetSubsystems(table) : 0;
}

int CAnalysisProject::GetInputPowerSubsystems(CZuSubsystemTable& table) const
{
    table.Clear();
    const CInputPowerFolder* folder = FindInputPowerFolder();
    return folder ? folder->GetSubsystems(table) : 0;
}

int CAnalysisProject::GetInputPowerFunctions(CMElementList& list) const
{
    list.Clear();
    const CInputPowerFolder* folder = FindInputPowerFolder();
    return folder ? folder->GetAllFunctions(list) : 0;
}

void CAnalysisProject::ClearResults()
{
    // The results are gathered in a separate list first, so deleting elements does not disturb the
    // walk over the children.
    CMElementList results;
    GetResults(results);
    for (int i = results.GetSize() - 1; i >= 0; --i)
        DeleteElement(results[i]);
}

// The SPLs folder is counted as a result too, so ClearResults deletes it along with the others and
// spares only the two input folders.
int CAnalysisProject::GetResults(CMElementList& list) const
{
    list.Clear();
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* child = GetChild(i);
        if (child != FindInputEnergyFolder() && child != FindInputPowerFolder())
            list.Add(child);
    }
    return list.GetSize();
}

// The search starts at the element itself, so a project yields itself; null or an element outside
// an analysis project gives null.
CAnalysisProject* CAnalysisProject::FindOwningProject(const CMElement* element)
{
    for (const CMElement* e = element; e; e = e->GetOwner()) {
        if (auto* project = dynamic_cast<const CAnalysisProject*>(e))
            return const_cast<CAnalysisProject*>(project);
    }
    return nullptr;
}

// ---------------------------------------------------------------- archive

void CAnalysisProject::Serialize(CArchive& ar)
{
    // The order of these writes is the file format, and the loading half below must read the same
    // fields in the same order.
    if (ar.IsStoring()) {
        CBaseProject::Serialize(ar);
        ar.WriteObject(m_pRPMOptions.get());
        ar.WriteObject(m_pIEOptions.get());
        ar << m_nProjectType;
        m_orders.Serialize(ar);
        ar << m_fOrderBandWidth << m_nDAQProjectID;
        ar << static_cast<std::int32_t>(m_bandIndexMap.size());
        for (int entry : m_bandIndexMap)
            ar << static_cast<std::int32_t>(entry);
        if (m_pBands) {
            m_pBands->Serialize(ar);
        } else {
            // Loading reads a band set in every case, so an empty one is written as a placeholder
            // to keep the stream in step.
            COctaveManagerEx none;
            none.Serialize(ar);
        }
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // The value 0xFFFFFFFF passes this test instead of being compared with kSchema.
    if (schema != 0xFFFFFFFFu && schema < kSchema) {
        AfxMessageBox(AnalysisIds::OldProject, MB_OK);
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("An analysis project of schema %1 cannot be read").arg(schema));
    }
    CBaseProject::Serialize(ar);
    std::unique_ptr<CRPMOptions> rpm = ar.ReadOwned<CRPMOptions>();
    std::unique_ptr<CCalcIEOptions> ie = ar.ReadOwned<CCalcIEOptions>();
    if (!rpm || !ie)
        ar.Fail(CArchiveException::generic, QStringLiteral("An analysis project lacks its options"));
    // From here the fields go into locals and reach the members only after the last read. A read
    // that fails by exception thus leaves these members as they were, though the base class part
    // has already been loaded.
    std::int32_t type = 0, id = -1, count = 0;
    float width = 0.0f;
    COrderList orders;
    ar >> type;
    orders.Serialize(ar);
    ar >> width >> id >> count;
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("An analysis project has a negative band count"));
    // The count comes from the archive, so it is checked against the entry size before memory is
    // reserved: 20 entries of 4 bytes need 80 bytes.
    ar.CheckCount(static_cast<quint64>(count), sizeof(std::int32_t));
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int& entry : map) {
        std::int32_t v = 0;
        ar >> v;
        entry = v;
    }
    auto bands = std::make_unique<COctaveManagerEx>();
    bands->Serialize(ar);

    m_pRPMOptions = std::move(rpm);
    m_pIEOptions = std::move(ie);
    m_nProjectType = type;
    m_orders = orders;
    m_fOrderBandWidth = width;
    m_nDAQProjectID = id;
    m_bandIndexMap.swap(map);
    // A project stored without a band set takes its DAQ project's when first asked.
    if (bands->GetFreqCount() > 0)
        m_pBands = std::move(bands);
    else
        m_pBands.reset();
}
