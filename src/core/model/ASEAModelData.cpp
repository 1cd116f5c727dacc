/*
 * Builds an analytical SEA model from a model file and a text companion beside it. Loading
 * attaches the model as a child, takes over its frequency bands, makes a table of wave names with
 * three functions over it, and then fills these from the companion line by line. Loss factors are
 * multiplied by the modal density as they are read and summed into a symmetric matrix per band.
 * The order therefore matters: bands come before the functions that are sized by them, and
 * densities before the loss factors that use them.
 */
#include "core/model/ASEAModelData.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/AnaDataFiles.h"
#include "core/model/ModelText.h"
#include "core/modeldb/ModelData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QFileInfo>

#include <cmath>
#include <numbers>
#include <vector>

IMPLEMENT_SERIAL(CASEAModelData, CSEAModelData, VERSIONABLE_SCHEMA | 30)

namespace {
constexpr double kPi = std::numbers::pi;
} // namespace

CASEAModelData::CASEAModelData() = default;

CASEAModelData::CASEAModelData(CMElement* parent)
{
    SetName(QStringLiteral("Analytical SEA Model"));
    SetOwner(parent);
    SetKind(kKind);
}

CASEAModelData::~CASEAModelData() = default;

// Takes ownership; the files held before are destroyed, and a null pointer just clears them.
void CASEAModelData::SetAnalyticalDataFiles(std::unique_ptr<CHSEAAnalyticalDataFiles> files)
{
    m_pAnalyticalDataFiles = std::move(files);
}

// Returns null when no model is attached. The warn flag only decides whether the user is told, so
// callers must test the result either way.
CModelData* CASEAModelData::GetModelData(BOOL warn)
{
    auto* model = dynamic_cast<CModelData*>(FindOne(CModelData::kKind, TRUE));
    if (model == nullptr && warn)
        AfxMessageBox(AseaIds::NoModelFile, MB_OK);
    return model;
}

// Only the part after the last dot of the file name is swapped: "car.v2.mod" gives "car.v2.dat",
// and "car" without a suffix gives "car.dat". Dots in folder names do not count.
QString CASEAModelData::CompanionPath(const QString& modelPath)
{
    const QString suffix = QFileInfo(modelPath).suffix();
    if (suffix.isEmpty())
        return modelPath + QStringLiteral(".dat");
    return modelPath.left(modelPath.size() - suffix.size()) + QStringLiteral("dat");
}

CoreStatus CASEAModelData::LoadModelFile(const QString& path)
{
    auto model = std::make_unique<CModelData>(this);
    // Until the read succeeds the unique_ptr owns the model, so a failure here destroys it and
    // leaves no child behind.
    if (const CoreStatus read = model->ReadModelInfo(path, 0); !read.ok())
        return CoreStatus::Failed(AseaIds::ModelFileUnreadable).WithDetail(read.Text());
    CModelData* m = model.get();
    AddChild(model.release());
    // Must precede ReadCompanion, which sizes its functions and its loops by the band count set
    // here.
    SetFreqInfo(m->GetBandType(), m->GetStartFreq(), m->GetEndFreq());
    return ReadCompanion(*m);
}

// Sets up the name table and the three functions that ReadCompanion fills. Returns 0 when the
// model lacks the subsystem set, else 1.
int CASEAModelData::PrepareCompanionRead(CModelData& model)
{
    CModelSubsystemSet* set = model.GetSubsystemSet(1);
    if (set == nullptr)
        return 0;
    CZuSubsystemTable shells, cavities;
    set->GetShellsList(&shells);
    set->GetSubsystemsList(&cavities, CModelSubsystem::kTypeCavity, 0);
    CZuSubsystemTable table;
    // The table holds wave names, not plain ones: shell "Roof" is entered as "Roof-F" and cavity
    // "Cabin" as "Cabin-". Later lookups must use the same endings.
    for (const QString& n : shells.Names())
        table.Add(n + QStringLiteral("-F"));
    for (const QString& n : cavities.Names())
        table.Add(n + QStringLiteral("-"));
    SetSubsystemTable(table);

    const int n = GetFreqCount();
    // The functions get the stored table, not the local one, which is gone once this method
    // returns.
    const CZuSubsystemTable* t = GetSubsystemTable();
    auto* nd = new CZuVecFunc(ResString(AseaIds::ModalDensityName), t, n, this, kKindModalDensity);
    auto* wn = new CZuVecFunc(ResString(AseaIds::WaveNumberName), t, n, this, kKindWaveNumber);
    auto* eta = new CZuMatFunc(ResString(AseaIds::EtaMatrixName), t, t, n, this, kKindEtaMatrix);
    AddChild(nd);
    AddChild(wn);
    AddChild(eta);
    // All three functions share the same band frequencies as their index.
    for (int b = 0; b < n; ++b)
        nd->DataIndex(b) = wn->DataIndex(b) = eta->DataIndex(b) = GetFreq(b);
    return 1;
}

namespace {

enum class Section { None, Shell, Cavity, ModalDensity, WaveNumber, IntrinsicDlf, Clf };

// A marker may stand anywhere in the line, and the first match in the list wins. Markers without a
// closing bracket allow further text inside the tag.
Section SectionOf(const QString& line)
{
    static const std::pair<const char*, Section> markers[] = {
        {"<Shell>", Section::Shell},           {"<Cavity>", Section::Cavity},
        {"<Modal Density", Section::ModalDensity}, {"<Wave Number>", Section::WaveNumber},
        {"<Intrinsic DLF", Section::IntrinsicDlf}, {"<CLF>", Section::Clf},
    };
    for (const auto& [marker, section] : markers) {
        if (line.contains(QLatin1String(marker)))
            return section;
    }
    return Section::None;
}

bool IsFlexural(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 0) == CGfxUtil::kWaveFlexural;
}

// The names whose modal density, DLF and CLF lines are read: the flexural
// wave of a shell and the acoustic wave of a cavity.
bool TakesPart(const QString& name)
{
    const int wave = CGfxUtil::GetWaveType(name, 0);
    return wave == CGfxUtil::kWaveFlexural || wave == CGfxUtil::kWaveAcoustic;
}

// A line that is too short yields an empty string instead of an access beyond the list.
QString Field(const QStringList& f, int i)
{
    return i < f.size() ? f[i] : QString();
}

} // namespace

// Stops with a failure at the first name it needs but cannot find; names of other wave types are
// skipped. Loss factor lines use the density present at that moment, so a density line must stand
// above them to have an effect on them.
CoreStatus CASEAModelData::ReadCompanion(CModelData& model)
{
    if (!PrepareCompanionRead(model))
        return CoreStatus::Failed();
    CZuVecFunc* nd = GetModalDensity(TRUE);
    CZuVecFunc* wn = GetWaveNumber(TRUE);
    CZuMatFunc* eta = GetEtaMatrix(TRUE);
    if (nd == nullptr || wn == nullptr || eta == nullptr)
        return CoreStatus::Failed();
    const QString path = CompanionPath(model.GetFileName());
    QString title = ResString(AseaIds::DefaultTitle);
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText))
        return CoreStatus::Failed(AseaIds::CompanionUnreadable, {path});
    const int bands = GetFreqCount();
    const CZuSubsystemTable* table = GetSubsystemTable();
    // Cavities start with the modal density of their volume in the model
    // file; a "<Modal Density" line of the cavity replaces it.
    std::vector<bool> densityRead(static_cast<std::size_t>(table->GetCount()), false);
    for (int k = 0; k < table->GetCount(); ++k)
        SetCavityModalDensity(model, *nd, k);
    QString line;
    while (file.ReadString(line)) {
        if (line.startsWith(QStringLiteral("#@"))) {
            title = line.mid(2);
            continue;
        }
        const Section section = SectionOf(line);
        if (section == Section::None)
            continue;
        const QStringList f = ModelText::SplitFields(line);
        const QString name = Field(f, 1);
        switch (section) {
        case Section::Shell: {
            auto* shell = dynamic_cast<CModelShell*>(model.GetSubsystem(name, FALSE, FALSE));
            // The cast also rejects a name that exists but belongs to another type of subsystem.
            if (shell == nullptr)
                return CoreStatus::Failed();
            shell->SetArea(ModelText::FieldNumber(f, 3));
            shell->SetPerimeter(ModelText::FieldNumber(f, 5));
            shell->m_dMass = ModelText::FieldNumber(f, 6);
            break;
        }
        case Section::Cavity: {
            auto* cavity = dynamic_cast<CModelCavity*>(model.GetSubsystem(name, FALSE, FALSE));
            if (cavity == nullptr)
                return CoreStatus::Failed();
            cavity->m_dArea = ModelText::FieldNumber(f, 3);
            cavity->m_dVolume = ModelText::FieldNumber(f, 4);
            const int k = table->GetIndex(name + QStringLiteral("-"));
            // The volume just read changes the estimate, so it is computed again. The flag keeps
            // explicit densities from being overwritten when the cavity line comes after them.
            if (k >= 0 && !densityRead[static_cast<std::size_t>(k)])
                SetCavityModalDensity(model, *nd, k);
            break;
        }
        case Section::ModalDensity:
        case Section::WaveNumber: {
            // A cavity has a modal density but no wave number of its own.
            if (section == Section::ModalDensity ? !TakesPart(name) : !IsFlexural(name))
                break;
            CZuVecFunc* target = section == Section::ModalDensity ? nd : wn;
            const int k = target->GetIndex(name);
            if (k < 0)
                return CoreStatus::Failed();
            // Band values start at field 3, so band b is in field 3 + b.
            for (int b = 0; b < bands; ++b)
                target->DataValue(b, k) = ModelText::FieldNumber(f, 3 + b);
            if (section == Section::ModalDensity)
                densityRead[static_cast<std::size_t>(k)] = true;
            break;
        }
        case Section::IntrinsicDlf: {
            if (!TakesPart(name))
                break;
            const int k = table->GetIndex(name);
            if (k < 0)
                return CoreStatus::Failed();
            // Added, not assigned, because coupling lines also add to the diagonal. A loss factor
            // of 0.01 with a density of 2 adds 0.02.
            for (int b = 0; b < bands; ++b)
                eta->DataValue(b, k, k) += ModelText::FieldNumber(f, 3 + b) * nd->DataValue(b, k);
            break;
        }
        case Section::Clf: {
            const QString other = Field(f, 2);
            if (!TakesPart(name) || !TakesPart(other))
                break;
            const int i = table->GetIndex(name);
            const int j = table->GetIndex(other);
            if (i < 0 || j < 0)
                return CoreStatus::Failed();
            std::vector<double> v(static_cast<std::size_t>(bands));
            for (int b = 0; b < bands; ++b)
                v[static_cast<std::size_t>(b)] = ModelText::FieldNumber(f, 3 + b);
            // Fill gaps from above, then from below.
            for (int k = bands - 2; k >= 0; --k) {
                // Zero counts as missing. The values 0, 3, 0, 5, 0 become 3, 3, 5, 5, 0 in this
                // pass.
                if (v[static_cast<std::size_t>(k)] == 0.0)
                    v[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k + 1)];
            }
            // Closes the gaps left at the top end: 3, 3, 5, 5, 0 becomes 3, 3, 5, 5, 5. A line of
            // zeros stays zero.
            for (int k = 1; k < bands; ++k) {
                if (v[static_cast<std::size_t>(k)] == 0.0)
                    v[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k - 1)];
            }
            for (int b = 0; b < bands; ++b) {
                // Density times coupling loss factor is the same in both directions by SEA
                // reciprocity, so one line serves both. What is taken off the diagonal's
                // neighbours is added to the diagonal, so a coupling leaves every row sum
                // unchanged and the matrix symmetric. If i equals j, the four terms cancel.
                const double m = nd->DataValue(b, i) * v[static_cast<std::size_t>(b)];
                eta->DataValue(b, i, j) -= m;
                eta->DataValue(b, j, i) -= m;
                eta->DataValue(b, i, i) += m;
                eta->DataValue(b, j, j) += m;
            }
            break;
        }
        case Section::None:
            break;
        }
    }
    // Reached only when the whole file was read; without a "#@" line the default title is stored.
    GetZuStdDataList()->Add(new CZuStdStringData(AseaIds::TitleKey, title));
    return CoreStatus();
}

// Works on table position k and does nothing for a position out of range, a wave that is not
// acoustic or a cavity that is not found.
void CASEAModelData::SetCavityModalDensity(CModelData& model, CZuVecFunc& nd, int k)
{
    // The room-acoustics estimate n(f) = 4 pi f^2 V / c^3 at every band
    // centre; 0 for a cavity without a positive volume.
    const CZuSubsystemTable* table = GetSubsystemTable();
    if (k < 0 || k >= table->GetCount())
        return;
    QString name = (*table)[k];
    if (CGfxUtil::GetWaveType(name, 0) != CGfxUtil::kWaveAcoustic)
        return;
    // Looked up before the wave sign is removed, since the function is indexed by the full wave
    // name while the model knows the plain one.
    const int i = nd.GetIndex(name);
    CGfxUtil::RemoveWaveSign(name);
    const auto* cavity = dynamic_cast<const CModelCavity*>(model.GetSubsystem(name, FALSE, FALSE));
    if (cavity == nullptr || i < 0)
        return;
    // NaN and infinite volumes also count as 0, so they cannot spread into the matrix.
    const double volume = std::isfinite(cavity->m_dVolume) && cavity->m_dVolume > 0.0 ? cavity->m_dVolume : 0.0;
    const double c3 = kSpeedOfSound * kSpeedOfSound * kSpeedOfSound;
    for (int b = 0; b < nd.GetDataCount(); ++b) {
        const double f = GetFreq(b);
        nd.DataValue(b, i) = 4.0 * kPi * f * f * volume / c3;
    }
}

// True when every left-side subsystem has its partner in the table. Right-side names without a
// left partner are not checked, and a model with no left side is not symmetric.
BOOL CASEAModelData::IsSymmetricModel() const
{
    const CZuSubsystemTable names = GetNoWaveSubsystemTable();
    int counted = 0;
    for (const QString& n : names.Names()) {
        if (CGfxUtil::GetLeftRight(n) != CGfxUtil::kSideLeft)
            continue;
        ++counted;
        // A copy, because the call below turns the name into that of its partner.
        QString partner = n;
        if (!CGfxUtil::GetSymmetricSubsystem(partner) || names.GetIndex(partner) < 0)
            return FALSE;
    }
    return counted > 0 ? TRUE : FALSE;
}

// Reading must follow the order of writing: the base class first, then the data files.
void CASEAModelData::Serialize(CArchive& ar)
{
    CSEAModelData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pAnalyticalDataFiles.get());
        return;
    }
    // Frees the old files before the new ones are read from the archive.
    m_pAnalyticalDataFiles.reset();
    m_pAnalyticalDataFiles = ar.ReadOwned<CHSEAAnalyticalDataFiles>();
}
