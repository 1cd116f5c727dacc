/*
 * Derives loss factors, modal densities and wave numbers of named subsystems from three child
 * functions. The value and array forms look names up and read the functions; the element forms run
 * the array form and keep its result as a child function. Import and CopyModelData settle the
 * bands and the subsystem table first, because the functions are built on them. A folder of 1 W
 * responses, made on first use, hangs below the same object.
 */
#include "core/model/SEAModelData.h"

#include "core/elements/ElementLifetime.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ModelOwner.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <cmath>

IMPLEMENT_SERIAL(CSEAModelData, CZuData, VERSIONABLE_SCHEMA | 30)

namespace {

void WarnNotInModel(const QString& name)
{
    AfxMessageBox(FormatResString(SeaModelIds::NotInModel, {name}), MB_OK);
}

} // namespace

CSEAModelData::CSEAModelData() : CZuData(QString(), nullptr, ElementKind::None, -1, 0.0, 0.0)
{
    SetMergeOrder(0);
}

CSEAModelData::CSEAModelData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq,
                             double endFreq)
    : CZuData(name, owner, kind, bandType, startFreq, endFreq)
{
    SetMergeOrder(0);
}

CSEAModelData::~CSEAModelData()
{
    m_properties.DeleteAll();
}

// The loss factor extractions look up the column first and return when it is missing, so a call
// shows one message at most, even with two unknown names. Callers must test for a negative index
// before reading the matrix.
int CSEAModelData::ColumnOrWarn(const CZuMatFunc& eta, const QString& name) const
{
    const int c = eta.GetColIndex(name);
    if (c < 0)
        WarnNotInModel(name);
    return c;
}

int CSEAModelData::RowOrWarn(const CZuMatFunc& eta, const QString& name) const
{
    const int r = eta.GetRowIndex(name);
    if (r < 0)
        WarnNotInModel(name);
    return r;
}

// ---------------------------------------------------------------------------
// Extractions. The modal density of a column subsystem is read at the column
// index; a modal density shorter than the matrix gives no value.

namespace {

// The matrix column also serves as the subsystem index of the density, so both functions must list
// the subsystems in the same order. Only the size is checked here, not the names.
bool DensityCovers(const CZuVecFunc& nd, int column, UINT band)
{
    return column >= 0 && column < nd.GetSubsystemCount() && band < static_cast<UINT>(nd.GetDataCount());
}

// A loss factor per mode: the no-value result where the modal density is 0
// (a subsystem without modes has no loss factor to give).
double PerMode(double entry, double density)
{
    return density != 0.0 ? entry / density : kZuNoValue;
}

} // namespace

// The source picks the column, the receiver the row. Couplings are stored negative and the sign is
// turned here: an entry of -0.002 at a source density of 4 gives a CLF of 0.0005. The band is
// tested before the names, so a band out of range shows no message.
double CSEAModelData::ExtractClf(QString from, QString to, UINT band)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || band >= static_cast<UINT>(eta->GetDataCount()))
        return kZuNoValue;
    const int c = ColumnOrWarn(*eta, from);
    if (c < 0)
        return kZuNoValue;
    const int r = RowOrWarn(*eta, to);
    if (r < 0 || !DensityCovers(*nd, c, band))
        return kZuNoValue;
    const int b = static_cast<int>(band);
    return PerMode(-eta->DataValue(b, r, c), nd->DataValue(b, c));
}

// All checks come before the first write, so a return of 0 leaves the caller's array untouched. A
// band of zero density does not fail the call: it gets kZuNoValue and the result is still 1.
int CSEAModelData::ExtractClf(QString from, QString to, double* values, UINT count)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || values == nullptr || count > static_cast<UINT>(eta->GetDataCount()))
        return 0;
    const int c = ColumnOrWarn(*eta, from);
    if (c < 0)
        return 0;
    const int r = RowOrWarn(*eta, to);
    // For a count of 0 the unsigned count - 1 would wrap to the largest UINT and fail the test, so
    // the test is left out; the call then writes nothing and returns 1.
    if (r < 0 || (count > 0 && !DensityCovers(*nd, c, count - 1)))
        return 0;
    for (UINT b = 0; b < count; ++b) {
        const int i = static_cast<int>(b);
        values[b] = PerMode(-eta->DataValue(i, r, c), nd->DataValue(i, c));
    }
    return 1;
}

// One function holds both directions of the pair. Both are extracted before the tree is touched,
// so an unknown name leaves an earlier function as it was.
CMElement* CSEAModelData::ExtractClf(QString a, QString b)
{
    if (a == b)
        return nullptr;
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (eta == nullptr)
        return nullptr;
    const int n = eta->GetDataCount();
    std::vector<double> ab(static_cast<std::size_t>(n)), ba(static_cast<std::size_t>(n));
    if (!ExtractClf(a, b, ab.data(), static_cast<UINT>(n)) || !ExtractClf(b, a, ba.data(), static_cast<UINT>(n)))
        return nullptr;
    QString first = a, second = b;
    CZuClfFunc* f = GetClf(first, second, 0);
    // A function with the same band count is refilled in place and pointers to it stay good. With
    // another count it is deleted and made anew, so pointers from an earlier call must not be
    // kept.
    if (f == nullptr || f->GetDataCount() != n) {
        if (f != nullptr)
            DeleteChild(f);
        f = new CZuClfFunc(FormatResString(SeaModelIds::ClfName, {a, b}), a, b, n, this, kKindClfFunc);
        AddChild(f);
    }
    // Each value is stored under the subsystem it starts from: the CLF from a to b goes to the
    // index of a. Looking the indexes up by name makes the order of the pair in a found function
    // irrelevant.
    const int ia = f->GetIndex(a);
    const int ib = f->GetIndex(b);
    for (int i = 0; i < n; ++i) {
        f->DataIndex(i) = eta->DataIndex(i);
        f->DataValue(i, ia) = ab[static_cast<std::size_t>(i)];
        f->DataValue(i, ib) = ba[static_cast<std::size_t>(i)];
    }
    return f;
}

double CSEAModelData::ExtractTotalDlf(QString name, UINT band)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || band >= static_cast<UINT>(eta->GetDataCount()))
        return 0.0;
    // The total DLF is on the matrix diagonal, but rows and columns have their own indexes, so the
    // name is looked up in both. No sign is turned: an entry of 0.03 at density 6 gives 0.005.
    const int c = ColumnOrWarn(*eta, name);
    if (c < 0)
        return kZuNoValue;
    const int r = RowOrWarn(*eta, name);
    if (r < 0 || !DensityCovers(*nd, c, band))
        return kZuNoValue;
    const int b = static_cast<int>(band);
    return PerMode(eta->DataValue(b, r, c), nd->DataValue(b, c));
}

int CSEAModelData::ExtractTotalDlf(QString name, double* values, UINT count)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || values == nullptr || count > static_cast<UINT>(eta->GetDataCount()))
        return 0;
    const int c = ColumnOrWarn(*eta, name);
    if (c < 0)
        return 0;
    const int r = RowOrWarn(*eta, name);
    if (r < 0 || (count > 0 && !DensityCovers(*nd, c, count - 1)))
        return 0;
    for (UINT b = 0; b < count; ++b) {
        const int i = static_cast<int>(b);
        values[b] = PerMode(eta->DataValue(i, r, c), nd->DataValue(i, c));
    }
    return 1;
}

namespace {

// Summing a column cancels the negative couplings against the diagonal. With 0.03 on the diagonal
// and -0.01 and -0.008 beside it the sum is 0.012; at density 6 that is an intrinsic DLF of 0.002,
// the total of 0.005 less CLFs of 0.003 together.
double ColumnSum(const CZuMatFunc& eta, int band, int column)
{
    double sum = 0.0;
    for (int r = 0; r < eta.GetRowCount(); ++r)
        sum += eta.DataValue(band, r, column);
    return sum;
}

} // namespace

double CSEAModelData::ExtractIntrinsicDlf(QString name, UINT band)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || band >= static_cast<UINT>(eta->GetDataCount()))
        return kZuNoValue;
    const int c = ColumnOrWarn(*eta, name);
    if (c < 0 || !DensityCovers(*nd, c, band))
        return kZuNoValue;
    const int b = static_cast<int>(band);
    return PerMode(ColumnSum(*eta, b, c), nd->DataValue(b, c));
}

int CSEAModelData::ExtractIntrinsicDlf(QString name, double* values, UINT count)
{
    CZuVecFunc* nd = GetModalDensity(1);
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (nd == nullptr || eta == nullptr || values == nullptr || count > static_cast<UINT>(eta->GetDataCount()))
        return 0;
    const int c = ColumnOrWarn(*eta, name);
    if (c < 0 || (count > 0 && !DensityCovers(*nd, c, count - 1)))
        return 0;
    for (UINT b = 0; b < count; ++b) {
        const int i = static_cast<int>(b);
        values[b] = PerMode(ColumnSum(*eta, i, c), nd->DataValue(i, c));
    }
    return 1;
}

namespace {

// The element forms of the DLF extractions.
template <class Extract, class Find>
CMElement* DlfElement(CSEAModelData& data, const QString& name, int kind, UINT nameId, Extract extract, Find find)
{
    // extract computes the values and find looks for an earlier function, so both kinds of DLF
    // share this path. find runs only after extract has succeeded; a failure therefore changes
    // nothing in the tree.
    CZuMatFunc* eta = data.GetEtaMatrix(1);
    if (eta == nullptr)
        return nullptr;
    const int n = eta->GetDataCount();
    std::vector<double> v(static_cast<std::size_t>(n));
    if (!extract(v.data(), static_cast<UINT>(n)))
        return nullptr;
    CZuDlfFunc* f = find();
    if (f == nullptr || f->GetDataCount() != n) {
        if (f != nullptr)
            data.DeleteChild(f);
        f = new CZuDlfFunc(FormatResString(nameId, {name}), name, n, &data, kind);
        data.AddChild(f);
    }
    for (int i = 0; i < n; ++i) {
        f->DataIndex(i) = eta->DataIndex(i);
        f->DataValue(i) = v[static_cast<std::size_t>(i)];
    }
    return f;
}

} // namespace

CMElement* CSEAModelData::ExtractTotalDlf(QString name)
{
    return DlfElement(
        *this, name, kKindTotalDlf, SeaModelIds::TotalDlfName,
        [&](double* v, UINT n) { return ExtractTotalDlf(name, v, n); }, [&]() { return GetTotalDlf(name); });
}

CMElement* CSEAModelData::ExtractIntrinsicDlf(QString name)
{
    return DlfElement(
        *this, name, kKindIntrinsicDlf, SeaModelIds::IntrinsicDlfName,
        [&](double* v, UINT n) { return ExtractIntrinsicDlf(name, v, n); },
        [&]() { return GetIntrinsicDlf(name); });
}

namespace {

// An unknown name gives no message here, unlike in the loss factor extractions; the caller sees
// only kZuNoValue.
double VectorValue(CZuVecFunc* f, const QString& name, UINT band)
{
    if (f == nullptr)
        return kZuNoValue;
    const int i = f->GetIndex(name);
    if (i < 0 || band >= static_cast<UINT>(f->GetDataCount()))
        return kZuNoValue;
    return f->DataValue(static_cast<int>(band), i);
}

int VectorValues(CZuVecFunc* f, const QString& name, double* values, UINT count)
{
    if (f == nullptr || values == nullptr)
        return 0;
    const int i = f->GetIndex(name);
    if (i < 0 || count > static_cast<UINT>(f->GetDataCount()))
        return 0;
    for (UINT b = 0; b < count; ++b)
        values[b] = f->DataValue(static_cast<int>(b), i);
    return 1;
}

} // namespace

double CSEAModelData::ExtractModalDensity(QString name, UINT band)
{
    return VectorValue(GetModalDensity(1), name, band);
}

int CSEAModelData::ExtractModalDensity(QString name, double* values, UINT count)
{
    return VectorValues(GetModalDensity(1), name, values, count);
}

double CSEAModelData::ExtractWaveNumber(QString name, UINT band)
{
    return VectorValue(GetWaveNumber(1), name, band);
}

int CSEAModelData::ExtractWaveNumber(QString name, double* values, UINT count)
{
    return VectorValues(GetWaveNumber(1), name, values, count);
}

// ---------------------------------------------------------------------------
// Connections

int CSEAModelData::UpdateConnectionInfo()
{
    // Two passes: the first turns the names of the connection list into indexes, the second sets
    // the flags. A name missing from the table, matrix or density ends the first pass, before any
    // flag has changed.
    CZuMatFunc* eta = GetEtaMatrix(0);
    CZuVecFunc* nd = GetModalDensity(0);
    const CZuSubsystemTable* list = GetAllSubsystems();
    if (eta == nullptr || nd == nullptr || list == nullptr)
        return 0;
    const int n = list->GetCount();
    std::vector<int> rows(static_cast<std::size_t>(n)), cols(rows), dens(rows);
    for (int j = 0; j < n; ++j) {
        // The suffix is added to a copy, so the connection list keeps its own names.
        QString name = (*list)[j];
        ModelOwner::GetSubsystemType(GetOwner(), name, TRUE);
        const std::size_t k = static_cast<std::size_t>(j);
        rows[k] = eta->GetRowIndex(name);
        cols[k] = eta->GetColIndex(name);
        dens[k] = nd->GetIndex(name);
        if (GetSubsystemTable()->GetIndex(name) < 0 || rows[k] < 0 || cols[k] < 0 || dens[k] < 0) {
            WarnNotInModel(name);
            return 0;
        }
    }
    // The three band counts may differ; the smallest keeps each index below in range.
    const int bands = std::min({GetFreqCount(), eta->GetDataCount(), nd->GetDataCount()});
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            for (int l = 0; l < bands; ++l) {
                const double e = eta->DataValue(l, rows[static_cast<std::size_t>(j)], cols[static_cast<std::size_t>(k)]);
                const double nk = nd->DataValue(l, dens[static_cast<std::size_t>(k)]);
                // Flags go by position in the connection list, receiver j and source k, while
                // values are read through the resolved indexes. The absolute value is needed
                // because couplings are negative: -3e-20 at density 3 gives 1e-20 and flag 0,
                // -0.003 gives 0.001 and flag 1.
                SetConnectionFlag(j, k, l, std::fabs(e / nk) >= 1e-15 ? BYTE{1} : BYTE{0});
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Text form

int CSEAModelData::Export(CStdioFile& file)
{
    // Import reads the parts in this same order, so the two must change together. A CFileException
    // becomes a return of 0, when part of the text may already be written.
    try {
        if (!CZuData::Export(file))
            return 0;
        CZuFuncElement* parts[] = {GetEtaMatrix(1), GetModalDensity(1), GetWaveNumber(1)};
        for (CZuFuncElement* f : parts) {
            if (f != nullptr && !f->Export(file))
                return 0;
        }
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

int CSEAModelData::Import(CStdioFile& file)
{
    if (!CZuData::Import(file))
        return 0;
    // One entry per subsystem: a structure keeps its flexural wave ("-F"),
    // an acoustic space its only wave ("-"); the in-plane waves of a
    // three-wave structure are dropped.
    CZuSubsystemTable* table = GetSubsystemTable();
    // Runs from the end because RemoveAt moves later entries down; going up, the entry after a
    // removed one would be skipped. The table must be reduced before the functions below are built
    // on it.
    for (int i = table->GetCount() - 1; i >= 0; --i) {
        const int wave = CGfxUtil::GetWaveType((*table)[i], 0);
        if (wave != CGfxUtil::kWaveFlexural && wave != CGfxUtil::kWaveAcoustic)
            table->RemoveAt(i);
    }
    const int n = GetFreqCount();
    // The unique_ptrs keep the functions out of the tree until all three are read, so a failure
    // frees them and adds none. The base data and the reduced table stay as imported even then.
    auto eta = std::make_unique<CZuMatFunc>(QString(), table, table, n, this, kKindEtaMatrix);
    auto nd = std::make_unique<CZuVecFunc>(QString(), table, n, this, kKindModalDensity);
    auto wn = std::make_unique<CZuVecFunc>(QString(), table, n, this, kKindWaveNumber);
    try {
        if (!eta->Import(file) || !nd->Import(file) || !wn->Import(file))
            return 0;
    } catch (const CFileException&) {
        return 0;
    }
    CZuFuncElement* parts[] = {eta.get(), nd.get(), wn.get()};
    // The frequencies are taken from the model's own bands, which gives the three functions one
    // common axis.
    for (CZuFuncElement* f : parts) {
        for (int i = 0; i < f->GetDataCount(); ++i)
            f->DataIndex(i) = GetFreq(i);
    }
    AddChild(eta.release());
    AddChild(nd.release());
    AddChild(wn.release());
    return 1;
}

// ---------------------------------------------------------------------------
// Copy, solve matrix, update log

int CSEAModelData::CopyModelData(CZuData* source)
{
    if (source == nullptr)
        return 0;
    // Bands and table come first because the copies below are built on this model's table, not the
    // source's. The source must have an octave manager and a table, as both pointers are
    // dereferenced; a function it lacks is left out and the result is still 1.
    SetFreqInfo(source->GetFreqDomainType(), source->GetStartFreq(), source->GetEndFreq());
    SetOctaveManager(*source->GetOctaveManager());
    SetSubsystemTable(*source->GetSubsystemTable());
    const CZuSubsystemTable* table = GetSubsystemTable();
    if (auto* m = dynamic_cast<CZuMatFunc*>(source->FindOne(kKindEtaMatrix, 1))) {
        auto* copy = new CZuMatFunc(m->GetName(), table, table, m->GetDataCount(), this, kKindEtaMatrix);
        *copy = *m;
        AddChild(copy);
    }
    for (int kind : {kKindModalDensity, kKindWaveNumber}) {
        if (auto* v = dynamic_cast<CZuVecFunc*>(source->FindOne(kind, 1))) {
            auto* copy = new CZuVecFunc(v->GetName(), table, v->GetDataCount(), this, kind);
            *copy = *v;
            AddChild(copy);
        }
    }
    return 1;
}

CZuMatFunc* CSEAModelData::GetSolveMatrix(QString /*source*/)
{
    return GetEtaMatrix(1);
}

int CSEAModelData::ApplyUpdateLog(CUpdateLog* /*log*/)
{
    return 0;
}

// ---------------------------------------------------------------------------
// 1 W response cache

CMElement* CSEAModelData::GetUnitPowerResponseFolder()
{
    // Made on first request, so the result is not null, and even counting or searching responses
    // can add the folder. The kind is tested too: a child of another kind that bears the name is
    // not taken for the cache.
    const QString name = ResString(SeaModelIds::UnitPowerFolder);
    CMElement* folder = FindOne(name, TRUE, TRUE);
    if (folder == nullptr || folder->GetKind() != kKindUnitPowerFolder) {
        folder = new CMElement(name, this, kKindUnitPowerFolder);
        // The cache of the model's 1 W responses is the solver's own: made
        // or filled while results are computed, it changes nothing the user
        // made (the document is not marked modified for it).
        const CShownTreeChange cache;
        AddChild(folder);
    }
    return folder;
}

int CSEAModelData::GetUnitPowerResponseCount()
{
    return GetUnitPowerResponseFolder()->GetChildCount();
}

CZuVecFunc* CSEAModelData::GetUnitPowerResponseAt(int i)
{
    return dynamic_cast<CZuVecFunc*>(GetUnitPowerResponseFolder()->GetChild(i));
}

CZuVecFunc* CSEAModelData::FindUnitPowerResponse(const QString& source)
{
    // Null means that no response is cached for this source; unlike GetUnitPowerResponse, this
    // adds none.
    return dynamic_cast<CZuVecFunc*>(GetUnitPowerResponseFolder()->FindOne(source, TRUE, TRUE));
}

CZuVecFunc* CSEAModelData::GetUnitPowerResponse(const QString& source)
{
    // The entry bears the source's name, by which the search finds it again. A new entry has its
    // frequencies but no solved values yet, so getting one does not show that the source was
    // solved.
    if (CZuVecFunc* f = FindUnitPowerResponse(source))
        return f;
    CMElement* folder = GetUnitPowerResponseFolder();
    const int n = GetFreqCount();
    auto* f = new CZuVecFunc(source, GetSubsystemTable(), n, folder, kKindUnitPowerResponse);
    for (int i = 0; i < n; ++i)
        f->DataIndex(i) = GetFreq(i);
    const CShownTreeChange cache;
    folder->AddChild(f);
    return f;
}

int CSEAModelData::SetUnitPowerResponse(const QString& source, CZuVecFunc* response, int band)
{
    if (source.isNull() || response == nullptr)
        return 0;
    // This adds an entry when there is none, and the entry stays even if the size test below then
    // returns 0.
    CZuVecFunc* cached = GetUnitPowerResponse(source);
    // A caller may have filled the cached function itself; then there is nothing to copy.
    if (cached == response)
        return 1;
    if (cached->GetDataCount() != response->GetDataCount() ||
        cached->GetSubsystemCount() != response->GetSubsystemCount())
        return 0;
    // With 21 points, band 5 replaces that band alone, while -1 or 21 replaces the whole response.
    if (band < 0 || band >= cached->GetDataCount()) {
        *cached = *response;
        return 1;
    }
    for (int i = 0; i < cached->GetSubsystemCount(); ++i)
        cached->DataValue(band, i) = response->DataValue(band, i);
    return 1;
}

// ---------------------------------------------------------------------------
// Archive

void CSEAModelData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZuData::Serialize(ar);
        m_properties.Serialize(ar);
        return;
    }
    // Kept in a local because it is needed after the base part: at schema 19 no property list is
    // read and m_properties stays as it is, from 20 on it is replaced.
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place, not as an object: the current form
        schema = 30;
    CZuData::Serialize(ar);
    ar.SetObjectSchema(schema);
    if (schema >= kSchemaWithProperties) {
        m_properties.DeleteAll();
        m_properties.Serialize(ar);
    }
    // The base part has been read by now, so the table is the loaded one; each cached response is
    // given it here.
    CMElement* folder = GetUnitPowerResponseFolder();
    for (int i = 0; i < folder->GetChildCount(); ++i) {
        if (auto* f = dynamic_cast<CZuVecFunc*>(folder->GetChild(i)))
            f->SetSubsystemTable(GetSubsystemTable());
    }
}
