/*
 * Keeps the SEA model data of a project as child elements and finds them by kind whenever they are
 * needed, so no pointer to them is stored here. The analytical model is the hub: UpdateConnections
 * refills the subsystem table from it and hands that table to the other model data, so it has to
 * run after an analytical model is added or replaced. File readers hold new objects in unique
 * pointers until reading has succeeded, and a failure leaves the project's children as they were.
 * Replacing calls look up the old elements before the new ones arrive, because a search by kind
 * cannot tell them apart.
 */
#include "core/model/ModelProject.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuStdData.h"
#include "core/model/ASEAModelData.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelInfoPrompt.h"
#include "core/model/ModelText.h"
#include "core/model/SEAModelData.h"
#include "core/modeldb/ModelData.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CModelProject, CBaseProject, VERSIONABLE_SCHEMA | 0)

namespace {

// The table is searched in both directions, and the first match wins, so each kind and each name
// may appear only once. Names are compared exactly, including case, which makes them part of the
// text file format.
struct KindName {
    int kind;
    const char* name;
};

// The data kinds and the type names their text files carry.
constexpr KindName kKindNames[] = {
    {CModelProject::kKindAnalytical, "Analytical SEA Model"},
    {CModelProject::kKindHybrid, "Hybrid SEA Model"},
    {CModelProject::kKindClfDlfMatrix, "CLFs/Total DLFs Data"},
    {CModelProject::kKindClfs, "CLFs Data"},
    {CModelProject::kKindTotalDlfs, "Total DLFs Data"},
    {CModelProject::kKindIntrinsicDlfs, "Intrinsic DLFs Data"},
    {CModelProject::kKindInputPower, "Input Power Data"},
    {CModelProject::kKindExpTargetERs, "Exp. Target ERs"},
    {CModelProject::kKindModelTargetERs, "Model Target ERs"},
    {CModelProject::kKindTransmissionClfs, "Model Transmission CLFs"},
};

// Property key of the title of an imported model data file.
constexpr int kTitleKey = 39;

// The set type of the general data kinds that the type-name import makes;
// 0 for any other kind.
int GeneralSetTypeOfKind(int kind)
{
    // The 0 makes MakeDataOfKind give up. The target ER and transmission kinds have type names but
    // end here too, so a file with the type line "#Exp. Target ERs" is refused by the type-name
    // import; those sets are read by their own import functions.
    switch (kind) {
    case CModelProject::kKindClfDlfMatrix:
        return CHSEAGeneralData::kClfDlfMatrix;
    case CModelProject::kKindClfs:
        return CHSEAGeneralData::kClfs;
    case CModelProject::kKindTotalDlfs:
        return CHSEAGeneralData::kTotalDlfs;
    case CModelProject::kKindIntrinsicDlfs:
        return CHSEAGeneralData::kIntrinsicDlfs;
    case CModelProject::kKindInputPower:
        return CHSEAGeneralData::kInputPowers;
    default:
        return 0;
    }
}

// Orders the children of an element by name (stable for equal names).
void SortChildrenByName(CMElement* element)
{
    // The children are all detached before sorting and then added again in the new order.
    // DeleteChild gets FALSE because the same objects go back into the element and must survive
    // being taken out.
    std::vector<CMElement*> children;
    while (element->GetChildCount() > 0) {
        CMElement* child = element->GetChild(0);
        element->DeleteChild(0, FALSE);
        children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const CMElement* a, const CMElement* b) { return a->GetName() < b->GetName(); });
    for (CMElement* child : children)
        element->AddChild(child);
}

// A subsystem name of a text field without its wave sign.
QString SubsystemField(const QStringList& fields, int i)
{
    QString name = i < fields.size() ? fields[i] : QString();
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Sets the values of an energy-ratio function from the value fields that
// start at field first (0 for a missing or non-numeric field).
void FillEnergyRatio(CEnergyRatioFunction* f, const QStringList& fields, int first)
{
    // The number of bands of the function sets the loop, not the number of fields: with three
    // bands and the two values 0.5 and 0.7, the third band becomes 0, and surplus fields are
    // ignored.
    for (int b = 0; b < f->GetDataCount(); ++b)
        f->DataValue(b) = ModelText::FieldNumber(fields, first + b);
}

CoreStatus FileFailure(const QString& path)
{
    return CoreStatus::Failed(ModelProjectIds::ModelDataFileFailed, {path});
}

} // namespace

CModelProject::CModelProject() = default;

CModelProject::CModelProject(const QString& name) : CBaseProject(name, nullptr, ElementKind::Project) {}

CModelProject::~CModelProject() = default;

QString CModelProject::TypeNameOfKind(int kind)
{
    for (const KindName& k : kKindNames) {
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    }
    return QString();
}

int CModelProject::KindOfTypeName(const QString& typeName)
{
    for (const KindName& k : kKindNames) {
        if (typeName == QLatin1String(k.name))
            return k.kind;
    }
    return -1;
}

QString CModelProject::GetSubsystemAlias(const QString& name) const
{
    // The alias table may be shorter than the subsystem table or empty, so the index is checked
    // against it as well; an unknown name gives a negative index and comes back unchanged.
    const int i = m_modelSubsystems.GetIndex(name);
    return i >= 0 && i < m_aliases.GetCount() ? m_aliases[i] : name;
}

// ---------------------------------------------------------------------------
// Lookups

CASEAModelData* CModelProject::GetASEAModelData(CoreStatus* status) const
{
    // The status is written only when nothing is found. A caller that passes one must not expect a
    // success value to be set here.
    auto* data = dynamic_cast<CASEAModelData*>(FindOne(kKindAnalytical, TRUE));
    if (data == nullptr && status)
        *status = CoreStatus::Failed(ModelProjectIds::NoAnalyticalModel);
    return data;
}

CModelData* CModelProject::GetModelData(BOOL warn) const
{
    CASEAModelData* data = GetASEAModelData();
    return data ? data->GetModelData(warn) : nullptr;
}

CModelSubsystem* CModelProject::GetModelSubsystem(const QString& name, BOOL warn, BOOL flag) const
{
    CModelData* model = GetModelData(FALSE);
    return model ? model->GetSubsystem(name, warn, flag) : nullptr;
}

CModelSubsystemSet* CModelProject::GetModelSubsystemSet() const
{
    CModelData* model = GetModelData(FALSE);
    return model ? model->GetSubsystemSet(1) : nullptr;
}

int CModelProject::GetSubsystemType(QString& name, BOOL append) const
{
    const CModelSubsystem* subsystem = GetModelSubsystem(name, FALSE, TRUE);
    if (subsystem == nullptr)
        return -1;
    // The name is changed only after the subsystem was found, so a result of -1 leaves it as it
    // was. With append set, type 4 turns "Plate" into "Plate-F" and type 5 turns "Room" into
    // "Room-".
    const int type = subsystem->GetType();
    if (append)
        name += type < 5 ? QStringLiteral("-F") : QStringLiteral("-");
    return type;
}

BOOL CModelProject::IsStructure(const QString& subsystemName) const
{
    // GetSubsystemType takes the name by reference, so a copy is passed. An unknown subsystem
    // gives -1, which fails this test and the one in IsAcoustic: it is neither structural nor
    // acoustic.
    QString name = subsystemName;
    const int type = GetSubsystemType(name, FALSE);
    return type >= 0 && type <= 4 ? TRUE : FALSE;
}

BOOL CModelProject::IsAcoustic(const QString& subsystemName) const
{
    QString name = subsystemName;
    return GetSubsystemType(name, FALSE) >= 5 ? TRUE : FALSE;
}

BYTE CModelProject::IsConnected(const QString& a, const QString& b) const
{
    CASEAModelData* data = GetASEAModelData();
    return data ? data->IsConnected(a, b, 0) : 0;
}

void CModelProject::GetModelFreqInfo(int& bandType, double& startFreq, double& endFreq) const
{
    if (const CModelData* model = GetModelData(FALSE)) {
        bandType = model->GetBandType();
        startFreq = model->GetStartFreq();
        endFreq = model->GetEndFreq();
        return;
    }
    bandType = -1;
    startFreq = 0.0;
    endFreq = 0.0;
}

CSEAModelData* CModelProject::FindSEAModelData(unsigned serial, CoreStatus* status) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* data = dynamic_cast<CSEAModelData*>(GetChild(i));
        if (data && static_cast<unsigned>(data->GetSerialNumber()) == serial)
            return data;
    }
    if (status)
        *status = CoreStatus::Failed(ModelProjectIds::NoModelDataSerial, {serial});
    return nullptr;
}

CHSEAModelData* CModelProject::GetHSEAModelData() const
{
    return dynamic_cast<CHSEAModelData*>(FindOne(kKindHybrid, TRUE));
}

CHSEAGeneralData* CModelProject::GetExpTargetERs() const
{
    return dynamic_cast<CHSEAGeneralData*>(FindOne(kKindExpTargetERs, TRUE));
}

CHSEAGeneralData* CModelProject::GetModelTargetERs() const
{
    return dynamic_cast<CHSEAGeneralData*>(FindOne(kKindModelTargetERs, TRUE));
}

CZuFunc* CModelProject::FindTargetER(CHSEAGeneralData* set, const QString& a, const QString& b) const
{
    if (set == nullptr)
        return nullptr;
    if (CZuFunc* f = set->FindEnergyRatio(a, b))
        return f;
    // GetSymmetricSubsystem rewrites both names in place, hence the copies. The pair as given
    // always wins; the counterpart is tried only when the set has no function for it and a
    // counterpart exists.
    QString first = a, second = b;
    if (!CGfxUtil::GetSymmetricSubsystem(first, second))
        return nullptr;
    return set->FindEnergyRatio(first, second);
}

CZuFunc* CModelProject::GetExpTargetER(const QString& a, const QString& b) const
{
    return FindTargetER(GetExpTargetERs(), a, b);
}

CZuFunc* CModelProject::GetModelTargetER(const QString& a, const QString& b) const
{
    return FindTargetER(GetModelTargetERs(), a, b);
}

CZuClfFunc* CModelProject::GetTransmissionClf(const QString& a, const QString& b) const
{
    CMElementList sets;
    Find(kKindTransmissionClfs, sets, TRUE);
    for (CMElement* e : sets) {
        auto* set = dynamic_cast<CHSEAGeneralData*>(e);
        if (set == nullptr || set->GetSetType() != CHSEAGeneralData::kClfs)
            continue;
        // The names are copied afresh for each set, so a change that GetClf makes to them cannot
        // carry over to the search in the next set.
        QString first = a, second = b;
        if (CZuClfFunc* f = set->GetClf(first, second, 0))
            return f;
    }
    return nullptr;
}

const COctaveManager* CModelProject::GetModelBands() const
{
    // When there is a root, its band set is returned as it is, and the analytical model is not
    // consulted. The result can be null, so the imports check it before they read anything.
    if (IProjectRoot* root = GetRoot())
        return root->GetOctaveManager();
    CASEAModelData* analytical = GetASEAModelData();
    return analytical ? analytical->GetOctaveManager() : nullptr;
}

// ---------------------------------------------------------------------------
// Changes

CASEAModelData* CModelProject::CreateASEAModelData(const QString& modelFile, CoreStatus* status)
{
    auto data = std::make_unique<CASEAModelData>(this);
    const CoreStatus loaded = data->LoadModelFile(modelFile);
    if (status)
        *status = loaded;
    if (!loaded.ok())
        return nullptr;
    // The model must be a child before UpdateConnections runs, since that function finds the
    // analytical model by searching the project. On a failed load the unique pointer deletes the
    // model, and the table and connections stay untouched.
    CASEAModelData* added = data.get();
    AddChild(data.release());
    UpdateConnections();
    return added;
}

CASEAModelData* CModelProject::NewASEAModelData(CoreStatus* status)
{
    // A cancelled prompt returns with this failure that carries no message; once a path is chosen,
    // CreateASEAModelData overwrites it with the result of the load.
    if (status)
        *status = CoreStatus::Failed();
    QString path;
    if (const ModelInfoPrompt& prompt = GetModelInfoPrompt()) {
        path = prompt(*this);
    } else {
        FilePrompt ask;
        ask.open = true;
        ask.title = ResString(ModelProjectIds::SelectModelFileTitle);
        ask.filter = ResString(ModelProjectIds::ModelFileFilter);
        const QStringList files = Ui().AskFileNames(ask);
        if (!files.isEmpty())
            path = files.front();
    }
    if (path.isEmpty())
        return nullptr;
    return CreateASEAModelData(path, status);
}

void CModelProject::UpdateConnections()
{
    CASEAModelData* analytical = GetASEAModelData();
    if (analytical == nullptr)
        return;
    // The table is emptied and refilled before anyone receives it, because all model data must be
    // connected against the same subsystem order. Without an analytical model the function returns
    // earlier and the old table stays.
    m_modelSubsystems.Clear();
    if (CModelSubsystemSet* set = GetModelSubsystemSet())
        set->GetAllSubsystemsList(&m_modelSubsystems);
    analytical->CreateConnectionInfo(&m_modelSubsystems);
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* data = dynamic_cast<CZuData*>(GetChild(i));
        // The analytical model has already been given the table above, so it is skipped here. Only
        // direct children are visited, and those that are not CZuData are passed over.
        if (data && data != analytical)
            data->CreateConnectionInfo(&m_modelSubsystems);
    }
}

void CModelProject::RemoveAndDelete(CMElement* element)
{
    // Null is accepted so that the imports can pass on an old set without checking whether there
    // was one.
    if (element == nullptr)
        return;
    DeleteElement(element);
}

CZuData* CModelProject::ImportModelData(const QString& path, BOOL binary, CoreStatus* status)
{
    CZuData* data = ReadModelData(path, binary, status);
    if (data)
        AddElement(this, data);
    return data;
}

CZuData* CModelProject::ReadModelData(const QString& path, BOOL binary, CoreStatus* status)
{
    CoreStatus result;
    CZuData* data = binary ? ImportBinaryModelData(path, result) : ImportTextModelData(path, result);
    if (status)
        *status = result;
    return data;
}

CZuData* CModelProject::ImportBinaryModelData(const QString& path, CoreStatus& status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status = FileFailure(path);
        return nullptr;
    }
    std::unique_ptr<CZuData> data;
    // Both kinds of exception end in an empty pointer, so a damaged archive, a read error and an
    // archive without an object share the one failure exit below.
    try {
        CArchive ar(&file, CArchive::load, path);
        data = ar.ReadOwned<CZuData>();
    } catch (const CArchiveException&) {
        data.reset();
    } catch (const CFileException&) {
        data.reset();
    }
    // An archive that holds no object at all is no model data either.
    if (!data) {
        status = FileFailure(path);
        return nullptr;
    }

    // A name that a child already has gets the first free "~<n>".
    if (FindOneChild(data->GetName())) {
        // An existing "~" part is cut off first, so numbers do not pile up: if "Plate~1" is read
        // while a child has that name, the base is "Plate", "Plate~1" is found taken and "Plate~2"
        // is used, not "Plate~1~1".
        QString base = data->GetName();
        const int tilde = base.lastIndexOf(QLatin1Char('~'));
        if (tilde >= 0)
            base.truncate(tilde);
        for (int n = 1;; ++n) {
            const QString candidate = Sprintf(QStringLiteral("%s~%1d"), {base, n});
            if (!FindOneChild(candidate)) {
                data->SetName(candidate);
                break;
            }
        }
    }
    data->SetMergeOrder(0);
    // The owner first: the connection information asks it for wave suffixes.
    data->SetOwner(this);
    data->CreateConnectionInfo(&m_modelSubsystems);
    return data.release();
}

CZuData* CModelProject::MakeDataOfKind(int kind)
{
    switch (kind) {
    case kKindAnalytical:
        return new CASEAModelData(this);
    case kKindHybrid:
        return new CHSEAModelData(nullptr, this, 0, 0, FALSE, FALSE);
    default:
        break;
    }
    // Unknown type names arrive here as kind -1 and also give 0, so the text import needs only one
    // null check for unknown and unsupported types.
    const int setType = GeneralSetTypeOfKind(kind);
    if (setType == 0)
        return nullptr;
    auto* data = new CHSEAGeneralData(QString(), this, kind, -1, 0.0, 0.0);
    data->SetSetType(setType);
    return data;
}

CZuData* CModelProject::ImportTextModelData(const QString& path, CoreStatus& status)
{
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText)) {
        status = FileFailure(path);
        return nullptr;
    }
    std::unique_ptr<CZuData> data;
    QString title;
    try {
        QString line;
        if (!file.ReadString(line)) {
            status = FileFailure(path);
            return nullptr;
        }
        if (line.startsWith(QLatin1String("#@"))) {
            title = line.mid(2);
            // The rest of the common header, then the type line.
            for (int i = 0; i < 3; ++i) {
                if (!file.ReadString(line)) {
                    status = FileFailure(path);
                    return nullptr;
                }
            }
        } else {
            title = ResString(ModelProjectIds::DefaultModelTitle);
        }
        if (!line.startsWith(QLatin1Char('#'))) {
            status = FileFailure(path);
            return nullptr;
        }
        // The file now stands just behind the type line, and Import goes on reading from there.
        // The unique pointer frees a half-read object on each failure exit.
        data.reset(MakeDataOfKind(KindOfTypeName(line.mid(1))));
        if (!data || !data->Import(file)) {
            status = FileFailure(path);
            return nullptr;
        }
    } catch (const CFileException&) {
        status = FileFailure(path);
        return nullptr;
    }

    // The final name is built from the name and serial number the object has after Import, so this
    // must not move ahead of the reading.
    data->SetName(FormatResString(ModelProjectIds::ImportedDataName, {data->GetName(), data->GetSerialNumber()}));
    data->CreateConnectionInfo(&m_modelSubsystems);
    if (CZuStdDataList* list = data->GetZuStdDataList())
        list->Add(new CZuStdStringData(kTitleKey, title));
    return data.release();
}

CMElement* CModelProject::ReplaceASEAModelData(const std::function<CMElement*()>& importFlow)
{
    // The old model is looked up before the flow runs, because the flow may already add its model
    // to the project and a later search could then find that one.
    CASEAModelData* old = GetASEAModelData();
    CMElement* data = importFlow ? importFlow() : nullptr;
    if (data == nullptr)
        return nullptr;
    if (old != nullptr && old != data)
        RemoveAndDelete(old);
    // A model that still sits in the child list of another owner is taken out there first, with
    // FALSE to keep it alive, so that it does not end up in two lists.
    if (CMElement* owner = data->GetOwner(); owner && owner != this && owner->GetChildIndex(data) >= 0)
        owner->DeleteChild(data, FALSE);
    AddElement(this, data);
    // The subsystem table and the connections follow the new model file.
    UpdateConnections();
    return data;
}

CZuData* CModelProject::ReplaceHSEAModelData(const std::function<CZuData*()>& importFlow)
{
    CHSEAModelData* old = GetHSEAModelData();
    CZuData* data = importFlow ? importFlow() : nullptr;
    if (data == nullptr)
        return nullptr;
    // The new model stays under the owner the flow gave it and is added before the old one goes.
    // UpdateConnections is not needed, as the subsystem table comes from the analytical model
    // alone.
    AddElement(data->GetOwner(), data);
    if (old != nullptr && old != data)
        RemoveAndDelete(old);
    return data;
}

int CModelProject::CreateGlobalClfs(const QString& target, CZuSubsystemTable* sources)
{
    CHSEAModelData* hybrid = GetHSEAModelData();
    return hybrid ? hybrid->CreateGlobalClfs(target, sources) : 0;
}

namespace {

const QString kTargetErsLine = QStringLiteral("#Target ERs");
const QString kTransmissionClfsLine = QStringLiteral("#Transmission CLFs");

// An energy-ratio set over a copy of the model's bands.
std::unique_ptr<CHSEAGeneralData> MakeTargetErSet(const QString& name, CMElement* owner, int kind,
                                                  const COctaveManager& bands)
{
    // A band set without frequencies gives the range 0 to 0 instead of reading a missing entry.
    // The set receives its own copy of the bands, so it does not depend on how long the model's
    // band set lives.
    const int n = bands.GetFreqCount();
    const double first = n > 0 ? bands.GetFreq(0) : 0.0;
    const double last = n > 0 ? bands.GetFreq(n - 1) : 0.0;
    auto set = std::make_unique<CHSEAGeneralData>(name, owner, kind, 3, first, last);
    set->SetOctaveManager(new COctaveManagerEx(bands));
    return set;
}

// The function of (source, response) with the band values of the fields
// from index first; nothing for a pair of one subsystem.
void SetEnergyRatio(CHSEAGeneralData& set, const QString& source, const QString& response,
                    const QStringList& fields, int first)
{
    // A missing source field arrives as an empty name, so short lines are dropped here as well.
    if (source.isEmpty() || source == response)
        return;
    CEnergyRatioFunction* f = set.CreateEnergyRatio(source, response);
    if (f == nullptr)
        return;
    for (int b = 0; b < f->GetDataCount(); ++b)
        f->DataIndex(b) = set.GetFreq(b);
    FillEnergyRatio(f, fields, first);
}

// Model ER lines: response, source and the band values, up to an empty line.
void ReadModelErLines(CStdioFile& file, CHSEAGeneralData& set)
{
    QString line;
    // The response comes before the source in the line: the fields A, B, 0.5, 0.7 make the
    // function of source B and response A with 0.5 in the first band. The empty line that ends the
    // list is consumed, and the Exp ER blocks are read from the line after it.
    while (file.ReadString(line) && !line.isEmpty()) {
        const QStringList fields = ModelText::SplitFields(line);
        SetEnergyRatio(set, SubsystemField(fields, 1), SubsystemField(fields, 0), fields, 2);
    }
}

// Exp ER blocks: a "[source]" line, then lines of the response and the band
// values up to an empty line; the list ends at a line that starts with "#".
void ReadExpErBlocks(CStdioFile& file, CHSEAGeneralData& set)
{
    QString line;
    QString source;
    bool inBlock = false;
    while (file.ReadString(line)) {
        // This test comes before the block handling, so a "#" line ends the list even inside a
        // block that has not been closed by an empty line.
        if (line.startsWith(QLatin1Char('#')))
            break;
        if (inBlock) {
            if (line.isEmpty()) {
                inBlock = false;
                continue;
            }
            const QStringList fields = ModelText::SplitFields(line);
            SetEnergyRatio(set, source, SubsystemField(fields, 0), fields, 1);
            continue;
        }
        const int open = line.indexOf(QLatin1Char('['));
        const int close = line.lastIndexOf(QLatin1Char(']'));
        // Outside a block, lines without both brackets are skipped, so headings and extra empty
        // lines do no harm.
        if (open < 0 || close < 0)
            continue;
        // The outermost brackets count and inner ones are removed: "[[A]]" first gives "[A]" and
        // then "A". Brackets in the wrong order give an empty source, whose lines SetEnergyRatio
        // then ignores.
        source = close > open ? line.mid(open + 1, close - open - 1) : QString();
        source.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        CGfxUtil::RemoveWaveSign(source);
        inBlock = true;
    }
}

} // namespace

CoreStatus CModelProject::ImportTargetERs(const QString& path)
{
    // The old sets are fetched now because the lookups return the first set of a kind, which would
    // be ambiguous once the new ones have been added.
    CHSEAGeneralData* oldExp = GetExpTargetERs();
    CHSEAGeneralData* oldModel = GetModelTargetERs();
    const COctaveManager* bands = GetModelBands();
    // A file that cannot be read (or no model bands to read it with) keeps the old sets.
    if (bands == nullptr)
        return CoreStatus::Failed(ModelProjectIds::NoAnalyticalModel);
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText))
        return FileFailure(path);
    std::unique_ptr<CHSEAGeneralData> modelSet, expSet;
    try {
        QString line;
        while (file.ReadString(line)) {
            if (line != kTargetErsLine)
                continue;
            // The order of these calls follows the file: both readers share its position, so the
            // model lines must be read before the Exp ER blocks. Only the first such section is
            // used.
            modelSet = MakeTargetErSet(QStringLiteral("Model Target ERs"), this, kKindModelTargetERs, *bands);
            ReadModelErLines(file, *modelSet);
            SortChildrenByName(modelSet.get());
            expSet = MakeTargetErSet(QStringLiteral("Exp. Target ERs"), this, kKindExpTargetERs, *bands);
            ReadExpErBlocks(file, *expSet);
            SortChildrenByName(expSet.get());
            break;
        }
    } catch (const CFileException&) {
        return FileFailure(path);
    }
    // Both sets are made in the same branch, so either both exist or neither does. A readable file
    // without the section adds nothing, yet the old sets are still removed and the status reports
    // success.
    if (modelSet && expSet) {
        AddElement(this, expSet.release());
        AddElement(this, modelSet.release());
    }
    RemoveAndDelete(oldExp);
    RemoveAndDelete(oldModel);
    return CoreStatus();
}

CoreStatus CModelProject::ImportTransmissionCLFs(const QString& path)
{
    const COctaveManager* bands = GetModelBands();
    // A file that cannot be read (or no model bands to read it with) keeps the old sets.
    if (bands == nullptr)
        return CoreStatus::Failed(ModelProjectIds::NoAnalyticalModel);
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText))
        return FileFailure(path);
    std::vector<std::unique_ptr<CHSEAGeneralData>> sets;
    try {
        QString line;
        while (file.ReadString(line)) {
            // Whole lines are compared, so anything beyond the exact section text is passed over.
            // Unlike the target ERs, a file may hold several of these sections, and each one that
            // reads becomes a set of its own.
            if (line != kTransmissionClfsLine)
                continue;
            auto set = std::make_unique<CHSEAGeneralData>(QString(), this, kKindTransmissionClfs, -1, 0.0, 0.0);
            set->SetSetType(CHSEAGeneralData::kClfs);
            set->SetOctaveManager(new COctaveManagerEx(*bands));
            // A section that does not read is left out; scanning goes on.
            if (!set->Import(file))
                continue;
            SortChildrenByName(set.get());
            sets.push_back(std::move(set));
        }
    } catch (const CFileException&) {
        return FileFailure(path);
    }
    // The old sets are collected before the new ones are added, since both have the same kind and
    // this search would otherwise pick up the new ones for deletion. Up to here a read error
    // changes nothing in the project.
    CMElementList old;
    Find(kKindTransmissionClfs, old, TRUE);
    for (CMElement* e : old)
        RemoveAndDelete(e);
    for (auto& set : sets)
        AddElement(this, set.release());
    return CoreStatus();
}

void CModelProject::Serialize(CArchive& ar)
{
    // The schema number is not used; the version byte written first decides how the rest is read.
    ar.GetObjectSchema();
    if (ar.IsStoring()) {
        ar << kVersion;
        CBaseProject::Serialize(ar);
        ar << static_cast<DWORD>(CZuData::GetCreationCount());
        // The short names in the second subsystem-table slot.
        CZuSubsystemTable shortNames;
        for (const QString& s : m_shortNames)
            shortNames.Add(s);
        shortNames.Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    CBaseProject::Serialize(ar);
    if (version == 0)
        SetID(0);
    DWORD count = 0;
    ar >> count;
    m_loadedCreationCount = count;
    CZuData::SetCreationCount(count);
    // This needs the children and therefore follows the base class. The subsystem table is not
    // stored in the archive but rebuilt here from the analytical model.
    UpdateConnections();
    m_shortNames.clear();
    // Only version 2 and versions from 5 on carry the short names. Reading them for 0, 1, 3 or 4
    // would consume bytes that belong to whatever follows in the archive; for those the list stays
    // empty after the clear.
    if (version == 2 || version >= 5) {
        CZuSubsystemTable shortNames;
        shortNames.Serialize(ar);
        m_shortNames = shortNames.Names();
    }
}
