/*
 * Holds input powers and modal energies by band and subsystem, and derives energies, levels, power
 * flows and dominant paths from them. The model data are not owned but looked up by serial number
 * at each use, and m_bandIndexMap leads from a result band to its model band. Input powers are set
 * first; UpdateAllData then solves the balance band by band and stores the modal energy. The Calc
 * methods do not solve: they read that energy after PrepareBalance has checked that tables and
 * bands agree. Flows splits one subsystem's balance into the parts that contributions and paths
 * are built from.
 */
#include "core/analysis/HSEAResultData.h"

#include "core/analysis/UnitResponse.h"
#include "core/bands/GfxCalc.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/MatrixSolver.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/projectbase/BaseProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The number tells Serialize which layout it reads; a change to the stored fields needs a new
// number and a branch there for the old one.
IMPLEMENT_SERIAL(CHSEAResultData, CZuData, VERSIONABLE_SCHEMA | 15)

namespace {

// Stored by CalcSPL and CalcVibrationLevel where the quantity under the logarithm is not above
// zero.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Row-major position in an n by n band: row 1, column 2 with n = 4 is entry 6.
std::size_t At(int row, int col, int n)
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(col);
}

// The other subsystem of a CLF function involving the name, with its
// position in the function; -1 when the function does not involve it.
int OtherOfPair(const CZuClfFunc& clf, const QString& name, QString& other)
{
    // The position returned is that of the other subsystem, not of the name. Flows multiplies the
    // value there by the other's energy, which gives the flow from the other into the named one.
    if (clf.GetFirstSubsystem() == name) {
        other = clf.GetSecondSubsystem();
        return 1;
    }
    if (clf.GetSecondSubsystem() == name) {
        other = clf.GetFirstSubsystem();
        return 0;
    }
    return -1;
}

} // namespace

// What one balance needs, gathered and checked once per operation.
struct CHSEAResultData::Balance {
    // These pointers are borrowed from the model data and from this result; a Balance frees none
    // of them and is meant for one operation.
    CSEAModelData* model = nullptr;
    // Indexed by model band, as density is, so m_bandIndexMap must be applied before reading
    // either.
    CZuMatFunc* eta = nullptr;
    CZuVecFunc* density = nullptr;
    // Indexed by result band, as input is.
    CZuVecFunc* energy = nullptr;
    // Null when the operation does not need it and it is absent or does not match the tables.
    CZuVecFunc* input = nullptr;
    CGClfData* gclf = nullptr;
    int n = 0;
    int bands = 0;
    // The common global CLF group of an input subsystem with its 1 W response.
    struct Group {
        // Position in the result's subsystem table, used to read the input power that scales the
        // response.
        int source;
        const CMElement* clfs;
        const CZuVecFunc* response;
    };
    std::vector<Group> groups;
};

// Fills band 0 of a working vector; values must hold one double per subsystem.
void CHSEAResultData::CZuVecFuncEx::CopyBand(const double* values)
{
    std::memcpy(GetDataPointer(0), values, sizeof(double) * static_cast<std::size_t>(GetSubsystemCount()));
}

// Fills band 0 of a working matrix that must be square: the row count serves as the column count
// too, and the source must be contiguous and row-major.
void CHSEAResultData::CZuMatFuncEx::CopyBand(const double* values)
{
    const std::size_t n = static_cast<std::size_t>(GetRowCount());
    double* target = GetDataPointer(0);
    for (std::size_t row = 0; row < n; ++row)
        std::memcpy(target + row * n, values + row * n, sizeof(double) * n);
}

CHSEAResultData::CHSEAResultData() : CZuData(QString(), nullptr, kKind, -1, 0.0, 0.0)
{
    SetMergeOrder(-1);
}

CHSEAResultData::CHSEAResultData(CSEAModelData* model, const COctaveManager* bands, const QString& name,
                                 CMElement* parent, const std::vector<int>* bandIndexMap)
    : CZuData(name, parent, kKind, -1, 0.0, 0.0)
{
    SetMergeOrder(-1);
    if (model) {
        // Bands and table are set before the children are made, because the vectors take their
        // size and subsystems from them.
        SetOctaveManager(bands ? *bands : static_cast<const COctaveManager&>(*model->GetOctaveManager()));
        SetSubsystemTable(*model->GetSubsystemTable());
        const int count = GetFreqCount();
        auto* input = new CZuVecFunc(QStringLiteral("Input Power"), GetSubsystemTable(), count, this, kKindInputPower);
        auto* energy = new CZuVecFunc(QStringLiteral("Modal Energy"), GetSubsystemTable(), count, this, kKindModalEnergy);
        for (int i = 0; i < count; ++i)
            input->DataIndex(i) = energy->DataIndex(i) = GetFreq(i);
        AddChild(input);
        AddChild(energy);
        // This number is the only link to the model; GetModelData finds the data by it.
        m_nModelSerial = model->GetSerialNumber();
    }
    // A caller whose bands differ from the model's must pass the map. If the result has 500 and
    // 1000 Hz and the model 250, 500 and 1000 Hz, it is {1, 2}; without a map, band i is taken as
    // model band i.
    if (bandIndexMap) {
        m_bandIndexMap = *bandIndexMap;
    } else {
        m_bandIndexMap.resize(static_cast<std::size_t>(GetFreqCount()));
        for (std::size_t i = 0; i < m_bandIndexMap.size(); ++i)
            m_bandIndexMap[i] = static_cast<int>(i);
    }
}

CHSEAResultData::~CHSEAResultData() = default;

// ---------------------------------------------------------------- lookups

CZuVecFunc* CHSEAResultData::GetInputPower(BOOL showMessage) const
{
    auto* f = dynamic_cast<CZuVecFunc*>(FindOne(kKindInputPower, TRUE));
    if (!f && showMessage)
        AfxMessageBox(HSEAResultIds::NoInputPower, MB_OK);
    return f;
}

CZuVecFunc* CHSEAResultData::GetModalEnergy(BOOL showMessage) const
{
    auto* f = dynamic_cast<CZuVecFunc*>(FindOne(kKindModalEnergy, TRUE));
    if (!f && showMessage)
        AfxMessageBox(HSEAResultIds::NoModalEnergy, MB_OK);
    return f;
}

CModelProject* CHSEAResultData::GetModelProject() const
{
    // The nearest owner decides: a model project is returned itself, any other project leads to
    // the first project of its root.
    for (const CMElement* e = GetOwner(); e; e = e->GetOwner()) {
        if (auto* model = dynamic_cast<const CModelProject*>(e))
            return const_cast<CModelProject*>(model);
        if (auto* project = dynamic_cast<const CBaseProject*>(e)) {
            IProjectRoot* root = project->GetRoot();
            return root ? dynamic_cast<CModelProject*>(root->GetProjectAt(0)) : nullptr;
        }
    }
    return nullptr;
}

CSEAModelData* CHSEAResultData::GetModelData(BOOL showMessage) const
{
    CSEAModelData* found = nullptr;
    if (CModelProject* project = GetModelProject()) {
        // Inside a project only the project is asked; the tree search below is not a second try
        // when the serial number is unknown there.
        found = project->FindSEAModelData(static_cast<unsigned>(m_nModelSerial), FALSE);
    } else {
        // A data set outside a project looks through the tree it belongs to.
        const CMElement* top = this;
        while (top->GetOwner())
            top = top->GetOwner();
        CMElementList list;
        top->Find(RUNTIME_CLASS(CSEAModelData), list, TRUE);
        for (CMElement* e : list) {
            auto* data = dynamic_cast<CSEAModelData*>(e);
            if (data && data->GetSerialNumber() == m_nModelSerial) {
                found = data;
                break;
            }
        }
    }
    if (!found && showMessage)
        AfxMessageBox(FormatResString(HSEAResultIds::NoModelData, {m_nModelSerial}), MB_OK);
    return found;
}

// This lookup and those after it pass the question to the model data and show no message when the
// data are not found; they then answer null or 0.
CMElement* CHSEAResultData::ExtractClf(QString a, QString b)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->ExtractClf(a, b) : nullptr;
}

CMElement* CHSEAResultData::ExtractIntrinsicDlf(QString name)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->ExtractIntrinsicDlf(name) : nullptr;
}

CMElement* CHSEAResultData::ExtractTotalDlf(QString name)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->ExtractTotalDlf(name) : nullptr;
}

CZuMatFunc* CHSEAResultData::GetEtaMatrix(int flag)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->GetEtaMatrix(flag) : nullptr;
}

CZuVecFunc* CHSEAResultData::GetModalDensity(int flag)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->GetModalDensity(flag) : nullptr;
}

CZuVecFunc* CHSEAResultData::GetWaveNumber(int flag)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->GetWaveNumber(flag) : nullptr;
}

int CHSEAResultData::GetConnections(QString name, CZuSubsystemTable* list, UINT band, BYTE mask)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->GetConnections(name, list, band, mask) : 0;
}

BYTE CHSEAResultData::IsConnected(QString a, QString b, UINT option)
{
    CSEAModelData* model = GetModelData(FALSE);
    return model ? model->IsConnected(a, b, option) : BYTE{0};
}

int CHSEAResultData::UpdateConnectionInfo()
{
    CSEAModelData* model = GetModelData(FALSE);
    if (!model)
        return 0;
    // A model that already has its subsystem list is brought up to date; otherwise the information
    // is created from this result's list.
    if (model->GetAllSubsystems())
        return model->UpdateConnectionInfo();
    return model->CreateConnectionInfo(GetAllSubsystems());
}

// ---------------------------------------------------------------- the solve

int CHSEAResultData::UpdateAllData(CZuData* source, long /*flag*/, CObject* /*extra*/)
{
    // A source that is not SEA model data is ignored, and the result's own model is looked up
    // instead, with a message if it is missing.
    auto* model = dynamic_cast<CSEAModelData*>(source);
    if (!model)
        model = GetModelData(TRUE);
    if (!model)
        return 0;
    CZuMatFunc* eta = model->GetEtaMatrix(1);
    CZuVecFunc* input = GetInputPower(TRUE);
    CZuVecFunc* energy = GetModalEnergy(TRUE);
    if (!eta || !input || !energy)
        return 0;
    const CZuSubsystemTable* table = GetSubsystemTable();
    const QStringList& names = table->Names();
    const int n = table->GetCount();
    const int bands = GetFreqCount();
    // Names must agree in order as well as in content, because the bands are copied as raw blocks
    // in which position alone identifies the subsystem.
    if (n == 0 || eta->GetRowTable()->Names() != names || eta->GetColTable()->Names() != names
        || input->GetSubsystemTable()->Names() != names || energy->GetSubsystemTable()->Names() != names
        || input->GetDataCount() != bands || energy->GetDataCount() != bands
        || static_cast<int>(m_bandIndexMap.size()) < bands)
        return 0;

    // One-band working copies for the solver, so the model's matrix and the stored input powers
    // stay unchanged; only the modal energy is written back.
    CZuVecFuncEx p(table);
    CZuVecFuncEx x(table);
    CZuMatFuncEx a(table);
    for (int i = 0; i < bands; ++i) {
        const int m = m_bandIndexMap[static_cast<std::size_t>(i)];
        // A return from inside the loop leaves the bands already solved with their new energies
        // and the rest with the old ones.
        if (m < 0 || m >= eta->GetDataCount())
            return 0;
        // The centre frequency comes from the model band: 1000 Hz gives about 6283 rad/s. It has
        // to be finite and positive because the powers are divided by it.
        const double omega = UnitResponse::kTwoPi * eta->DataIndex(m);
        if (!(std::isfinite(omega) && omega > 0.0))
            return 0;
        p.CopyBand(input->GetDataPointer(i));
        // The balance is omega times eta times modal energy equals power, so omega moves to the
        // right-hand side: 1 W at 1000 Hz becomes about 1.59e-4.
        for (int k = 0; k < n; ++k)
            p.DataValue(0, k) /= omega;
        // x carries the band's present energies into the solver and the solution out of it.
        x.CopyBand(energy->GetDataPointer(i));
        a.CopyBand(eta->GetDataPointer(m));
        CCGMSolver solver(&a, &p, &x);
        solver.ShowProgress(0, 1, nullptr);
        if (!solver.Solve())
            return 0;
        std::memcpy(energy->GetDataPointer(i), x.GetDataPointer(0), sizeof(double) * static_cast<std::size_t>(n));
    }
    return 1;
}

int CHSEAResultData::AddInputPower(CHSEAGeneralData* set, BOOL accumulate)
{
    // Only a set of input powers is accepted; a set of another type is refused without a message,
    // an empty one with a message.
    if (!set || set->GetSetType() != CHSEAGeneralData::kInputPowers)
        return 0;
    if (set->GetChildCount() == 0) {
        AfxMessageBox(FormatResString(HSEAResultIds::EmptyInputPowerData, {set->GetName()}), MB_OK | MB_ICONERROR);
        return 0;
    }
    CZuVecFunc* input = GetInputPower(FALSE);
    if (!input)
        return 0;
    const int bands = input->GetDataCount();
    // Without accumulate all powers go back to zero first, so subsystems the set does not name end
    // up with no input.
    if (!accumulate) {
        for (int i = 0; i < bands; ++i)
            for (int k = 0; k < input->GetSubsystemCount(); ++k)
                input->DataValue(i, k) = 0.0;
    }
    for (int c = 0; c < set->GetChildCount(); ++c) {
        auto* f = dynamic_cast<CZuPowerFunc*>(set->GetChild(c));
        if (!f || f->GetKind() != kKindInputPower)
            continue;
        // Powers for subsystems outside this result's table are skipped.
        const int k = input->GetIndex(f->GetSubsystemName());
        if (k < 0)
            continue;
        // Bands are matched by position, not by frequency. With 10 bands here and 8 in the
        // function, bands 8 and 9 are left as they are.
        const int count = std::min(bands, f->GetDataCount());
        for (int i = 0; i < count; ++i)
            input->DataValue(i, k) = f->DataValue(i);
    }
    return 1;
}

int CHSEAResultData::ImportInputPowers(const CMElementList& list)
{
    int taken = 0;
    for (CMElement* e : list) {
        // Entries of other types are passed over. TRUE keeps the powers already stored, so one set
        // does not clear what an earlier one brought.
        if (auto* set = dynamic_cast<CHSEAGeneralData*>(e))
            taken += AddInputPower(set, TRUE) ? 1 : 0;
    }
    // One usable set is enough for success; the message appears only when none was taken.
    if (taken > 0)
        return 1;
    AfxMessageBox(HSEAResultIds::NoInputPowerData, MB_OK);
    return 0;
}

int CHSEAResultData::SetUnitInputPower(const QString& subsystem)
{
    // An unknown subsystem returns before anything is written, so the powers already stored
    // survive.
    CZuVecFunc* input = GetInputPower(FALSE);
    const int k = input ? input->GetIndex(subsystem) : -1;
    if (k < 0)
        return 0;
    // Replaces all powers, giving 1 to the named subsystem in each band and 0 to the others.
    for (int i = 0; i < input->GetDataCount(); ++i)
        for (int j = 0; j < input->GetSubsystemCount(); ++j)
            input->DataValue(i, j) = j == k ? 1.0 : 0.0;
    return 1;
}

// ---------------------------------------------------------------- archive

void CHSEAResultData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZuData::Serialize(ar);
        // The order written here is the order read below: serial number, reserved value, count,
        // then the map entries.
        ar << static_cast<std::int32_t>(m_nModelSerial) << static_cast<std::int32_t>(m_bReserved);
        ar << static_cast<std::int32_t>(m_bandIndexMap.size());
        for (int entry : m_bandIndexMap)
            ar << static_cast<std::int32_t>(entry);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = kSchema;
    if (schema <= 13)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("A hybrid SEA result of schema %1 cannot be read").arg(schema));
    CZuData::Serialize(ar);
    std::int32_t serial = 0, reserved = 0, count = 0;
    ar >> serial >> reserved;
    // Schema 14 keeps its bands between the reserved value and the count; they must be read even
    // if unused, or the count would be taken from the wrong place.
    if (schema == 14) {
        COctaveManagerEx bands;
        bands.Serialize(ar);
        SetOctaveManager(bands);
    }
    ar >> count;
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("A hybrid SEA result has a negative band count"));
    // The count is checked before the vector is sized from it, so a damaged archive cannot ask for
    // an arbitrary amount of memory.
    ar.CheckCount(static_cast<quint64>(count), sizeof(std::int32_t));
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int& entry : map) {
        std::int32_t v = 0;
        ar >> v;
        entry = v;
    }
    // The members are assigned last, after the whole map has been read.
    m_nModelSerial = serial;
    m_bReserved = reserved;
    m_bandIndexMap.swap(map);
}

// ---------------------------------------------------------------- quantities

int CHSEAResultData::SubsystemOrWarn(const QString& name) const
{
    // The message belongs to the lookup, so callers just return when the index is negative.
    const int k = GetSubsystemTable()->GetIndex(name);
    if (k < 0)
        AfxMessageBox(FormatResString(HSEAResultIds::NotInModel, {name}), MB_OK);
    return k;
}

CZuFunc* CHSEAResultData::NewFunction(const QString& name, int kind, BOOL add, bool reuse)
{
    const int count = GetFreqCount();
    // A child with the same name and band count is handed back to be overwritten, so repeating a
    // calculation does not pile up copies. Callers must therefore set each value, as the old ones
    // are still in it.
    if (add && reuse) {
        for (int i = 0; i < GetChildCount(); ++i) {
            auto* f = dynamic_cast<CZuFunc*>(GetChild(i));
            if (f && f->GetName() == name && f->GetDataCount() == count)
                return f;
        }
    }
    auto* f = new CZuFunc(name, count, this, kind);
    for (int i = 0; i < count; ++i)
        f->DataIndex(i) = GetFreq(i);
    // Without add the function has this result as its parent but is not in its child list, so the
    // caller has to take charge of it.
    if (add)
        AddChild(f);
    return f;
}

bool CHSEAResultData::PrepareBalance(Balance& b, bool needInput, bool needGlobalClfs)
{
    // Starts empty, so no pointer or group from an earlier use can remain in b.
    b = Balance();
    b.model = GetModelData(TRUE);
    if (!b.model)
        return false;
    b.eta = b.model->GetEtaMatrix(1);
    b.density = b.model->GetModalDensity(1);
    b.energy = GetModalEnergy(TRUE);
    // A missing input is reported only to callers that need it; for the others it merely means
    // that no common group can be evaluated.
    b.input = needInput ? GetInputPower(TRUE) : GetInputPower(FALSE);
    // Only hybrid model data carry global CLFs; for other models gclf stays null, and a caller
    // that requires it fails below.
    if (auto* hybrid = dynamic_cast<CHSEAModelData*>(b.model))
        b.gclf = hybrid->GetGClfData();
    if (!b.eta || !b.density || !b.energy || (needInput && !b.input) || (needGlobalClfs && !b.gclf))
        return false;
    const QStringList& names = GetSubsystemTable()->Names();
    b.n = static_cast<int>(names.size());
    b.bands = GetFreqCount();
    // Flows and the Calc methods read all tables with the same subsystem index, so the names must
    // match in order.
    if (b.eta->GetRowTable()->Names() != names || b.eta->GetColTable()->Names() != names
        || b.density->GetSubsystemTable()->Names() != names || b.energy->GetSubsystemTable()->Names() != names
        || b.energy->GetDataCount() != b.bands || static_cast<int>(m_bandIndexMap.size()) < b.bands)
        return false;
    // An input that does not fit is dropped rather than failing the call, unless the caller needs
    // it.
    if (b.input && (b.input->GetSubsystemTable()->Names() != names || b.input->GetDataCount() != b.bands))
        b.input = nullptr;
    if (needInput && !b.input)
        return false;
    // The smaller count limits the map, so a model band that passes is valid in both the matrix
    // and the density. The Calc methods use the map afterwards without checking it again.
    const int modelBands = std::min(b.eta->GetDataCount(), b.density->GetDataCount());
    for (int i = 0; i < b.bands; ++i) {
        const int m = m_bandIndexMap[static_cast<std::size_t>(i)];
        if (m < 0 || m >= modelBands)
            return false;
    }
    // The common global CLF groups of the input subsystems, with their 1 W responses.
    if (b.gclf && b.input) {
        CZuSubsystemTable sources;
        GetInputSubsystems(sources);
        for (int s = 0; s < sources.GetCount(); ++s) {
            const CMElement* group = b.gclf->FindGroup(sources[s], TRUE);
            if (!group)
                continue;
            // The response is prepared here, once per source, since Flows may run many times on
            // the same Balance while paths are traced.
            const CZuVecFunc* response = UnitResponse::Prepare(*b.model, sources[s], UnitResponse::Options());
            if (response)
                b.groups.push_back({GetSubsystemTable()->GetIndex(sources[s]), group, response});
        }
    }
    return true;
}

namespace {

// A balance residual within round-off of the largest power summed into it
// is no input at all: without this an exact 0 W can come out as 1e-17 W and
// count as an inflow of its own.
void DropRoundOff(double& residual, double largest)
{
    // The limit follows the size of the terms: with a largest term of 1e-3 W, a residual of up to
    // 1e-15 W becomes 0.
    constexpr double kRoundOff = 1e-12;
    if (std::fabs(residual) <= kRoundOff * largest)
        residual = 0.0;
}

} // namespace

void CHSEAResultData::Flows(const Balance& b, int a, int band, std::vector<double>& t) const
{
    const int n = b.n;
    // Slots 0 to n-1 receive the net flow from each subsystem into a, slot n the power put into a
    // itself.
    t.assign(static_cast<std::size_t>(n) + 1, 0.0);
    const int m = m_bandIndexMap[static_cast<std::size_t>(band)];
    const double omega = UnitResponse::kTwoPi * b.eta->DataIndex(m);
    const double* l = b.eta->GetDataPointer(m);
    const double* nd = b.density->GetDataPointer(m);
    const double* em = b.energy->GetDataPointer(band);
    double& input = t[static_cast<std::size_t>(n)];
    // The input slot is what is left of the balance of a; the largest term
    // summed into it tells how large its round-off can be.
    double largest = 0.0;
    for (int k = 0; k < n; ++k) {
        const double lka = l[At(k, a, n)];
        const double lak = l[At(a, k, n)];
        // An entry divided by the modal density is a loss factor; below the floor the coupling
        // counts as none. The first of the two terms uses the energy of a, the second that of k.
        const double d = std::fabs(lka / nd[a]) >= kCouplingFloor ? em[a] * lka : 0.0;
        const double e = std::fabs(lak / nd[k]) >= kCouplingFloor ? em[k] * lak : 0.0;
        // Positive means a net flow into a. With negative coupling entries, e = -3 and d = -1 give
        // +2 from k. For k equal to a both terms are the same, so its own slot stays 0.
        t[static_cast<std::size_t>(k)] = (d - e) * omega;
        // Row a of the matrix times the energies, times omega, is the power that drives a in the
        // solved balance. Terms of 5, -2 and -1 W leave 2 W as input.
        input += e * omega;
        largest = std::max(largest, std::fabs(e * omega));
    }
    if (!b.gclf) {
        DropRoundOff(input, largest);
        return;
    }
    const QString& name = GetSubsystemTable()->Names()[a];
    const CZuSubsystemTable* table = GetSubsystemTable();
    std::vector<double> g(static_cast<std::size_t>(n) + 1, 0.0);
    // Direct global CLFs: the flow from the other subsystem of the pair.
    for (int c = 0; c < b.gclf->GetChildCount(); ++c) {
        auto* clf = dynamic_cast<const CZuClfFunc*>(b.gclf->GetChild(c));
        QString other;
        const int pos = clf ? OtherOfPair(*clf, name, other) : -1;
        const int o = pos >= 0 ? table->GetIndex(other) : -1;
        // A function that does not involve a, names an unknown subsystem or ends before this band
        // adds no flow.
        if (o < 0 || m >= clf->GetDataCount())
            continue;
        // Modal energy times modal density is the energy of the other subsystem; times its loss
        // factor towards a and omega, it is the power reaching a.
        const double x = em[o] * nd[o] * clf->DataValue(m, pos) * omega;
        g[static_cast<std::size_t>(o)] = x;
        // What is credited to the other subsystem is taken from the input slot, so the sum over
        // all slots does not change and the flow is not counted twice.
        g[static_cast<std::size_t>(n)] -= x;
        largest = std::max(largest, std::fabs(x));
    }
    // Common global CLF groups: the flow that an input's 1 W response
    // drives through them, scaled by that input's power.
    for (const Balance::Group& group : b.groups) {
        const double power = b.input->DataValue(band, group.source);
        for (int c = 0; c < group.clfs->GetChildCount(); ++c) {
            auto* clf = dynamic_cast<const CZuClfFunc*>(group.clfs->GetChild(c));
            QString other;
            const int pos = clf ? OtherOfPair(*clf, name, other) : -1;
            const int o = pos >= 0 ? table->GetIndex(other) : -1;
            if (o < 0 || m >= clf->GetDataCount())
                continue;
            // The response belongs to 1 W at the source, so it is scaled linearly: with 0.5 W of
            // input, half of the flow results.
            const double x = group.response->DataValue(m, o) * nd[o] * clf->DataValue(m, pos) * omega * power;
            g[static_cast<std::size_t>(o)] += x;
            g[static_cast<std::size_t>(n)] -= x;
            largest = std::max(largest, std::fabs(x));
        }
    }
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] += g[k];
    // Done once the global flows are in, because input refers to slot n of t and only the final
    // remainder tells whether a has an input of its own.
    DropRoundOff(input, largest);
}

bool CHSEAResultData::GetPowerFlows(int a, int band, std::vector<double>& flows)
{
    // Cleared first, so the caller sees an empty vector whenever false is returned; on success it
    // has one entry more than there are subsystems.
    flows.clear();
    Balance b;
    if (a < 0 || a >= GetSubsystemTable()->GetCount() || band < 0 || band >= GetFreqCount()
        || !PrepareBalance(b, false, false))
        return false;
    Flows(b, a, band, flows);
    return true;
}

CZuFunc* CHSEAResultData::CalcEnergy(const QString& subsystem, BOOL add)
{
    const int s = SubsystemOrWarn(subsystem);
    Balance b;
    if (s < 0 || !PrepareBalance(b, false, false))
        return nullptr;
    CZuFunc* f = NewFunction(FormatResString(HSEAResultIds::EnergyName, {subsystem}), kKindEnergy, add, true);
    // Energy is modal energy times modal density, the first read at the result band and the second
    // at its model band.
    for (int i = 0; i < b.bands; ++i)
        f->DataValue(i) = b.energy->DataValue(i, s) * b.density->DataValue(m_bandIndexMap[static_cast<std::size_t>(i)], s);
    return f;
}

double CHSEAResultData::GetSubsystemEnergy(const QString& subsystem, int band, BOOL decibels)
{
    // Unlike CalcEnergy this shows no message and creates no function: a missing model, subsystem
    // or band gives kZuNoValue. It therefore checks the ranges itself instead of calling
    // PrepareBalance.
    const int s = GetSubsystemTable()->GetIndex(subsystem);
    if (s < 0 || band < 0 || band >= GetFreqCount())
        return kZuNoValue;
    CSEAModelData* model = GetModelData(FALSE);
    CZuVecFunc* energy = GetModalEnergy(FALSE);
    CZuVecFunc* density = model ? model->GetModalDensity(1) : nullptr;
    if (!energy || !density || static_cast<int>(m_bandIndexMap.size()) <= band || band >= energy->GetDataCount()
        || s >= energy->GetSubsystemCount() || s >= density->GetSubsystemCount())
        return kZuNoValue;
    const int m = m_bandIndexMap[static_cast<std::size_t>(band)];
    if (m < 0 || m >= density->GetDataCount())
        return kZuNoValue;
    const double e = energy->DataValue(band, s) * density->DataValue(m, s);
    return decibels ? CGfxCalc::GetEnergyDecibel(e) : e;
}

CZuFunc* CHSEAResultData::CalcEnergyRatio(const QString& first, const QString& second)
{
    const int s1 = SubsystemOrWarn(first);
    if (s1 < 0)
        return nullptr;
    const int s2 = SubsystemOrWarn(second);
    Balance b;
    if (s2 < 0 || !PrepareBalance(b, false, false))
        return nullptr;
    // The function is stored as a child and reused by name, so asking for the same pair again
    // refreshes its values.
    CZuFunc* f = NewFunction(FormatResString(HSEAResultIds::EnergyRatioName, {second, first}), kKindEnergyRatio, TRUE, true);
    for (int i = 0; i < b.bands; ++i) {
        const int m = m_bandIndexMap[static_cast<std::size_t>(i)];
        const double e1 = b.energy->DataValue(i, s1) * b.density->DataValue(m, s1);
        const double e2 = b.energy->DataValue(i, s2) * b.density->DataValue(m, s2);
        // The second subsystem is over the first, as in the function's name: energies of 2 and 0.5
        // give 0.25.
        f->DataValue(i) = e2 / e1;
    }
    return f;
}

CZuFunc* CHSEAResultData::CalcSPL(const QString& subsystem, BOOL add)
{
    const int s = SubsystemOrWarn(subsystem);
    if (s < 0)
        return nullptr;
    CModelProject* project = GetModelProject();
    // Only a cavity has a sound pressure level; a structure's name ends in the same message as an
    // unknown one.
    auto* cavity = dynamic_cast<CModelCavity*>(project ? project->GetModelSubsystem(subsystem, FALSE, TRUE) : nullptr);
    if (!cavity) {
        AfxMessageBox(FormatResString(HSEAResultIds::NotInModel, {subsystem}), MB_OK);
        return nullptr;
    }
    const double volume = cavity->m_dVolume;
    // The volume divides the energy below, so zero, negative and NaN values are turned away here.
    if (!(volume > 0.0)) {
        AfxMessageBox(FormatResString(HSEAResultIds::NoVolume, {subsystem}), MB_OK);
        return nullptr;
    }
    Balance b;
    if (!PrepareBalance(b, false, false))
        return nullptr;
    // Not reused: each call with add puts a further function among the children.
    CZuFunc* f = NewFunction(FormatResString(HSEAResultIds::SplName, {subsystem}), kKindSpl, add, false);
    const double rhoC2 = kSoundSpeed * kSoundSpeed * kAirDensity;
    for (int i = 0; i < b.bands; ++i) {
        const int m = m_bandIndexMap[static_cast<std::size_t>(i)];
        // Energy per volume times density times sound speed squared is the mean squared pressure,
        // here relative to the squared reference. A ratio of 1e6 gives 60 dB.
        const double w = b.energy->DataValue(i, s) * b.density->DataValue(m, s) * rhoC2 / volume * kInversePressureRefSquared;
        f->DataValue(i) = w > 0.0 ? 10.0 * std::log10(w) : kInfinity;
    }
    return f;
}

CZuFunc* CHSEAResultData::CalcVibrationLevel(const QString& subsystem, BOOL add)
{
    const int s = SubsystemOrWarn(subsystem);
    if (s < 0)
        return nullptr;
    CModelProject* project = GetModelProject();
    auto* shell = dynamic_cast<CModelShell*>(project ? project->GetModelSubsystem(subsystem, FALSE, TRUE) : nullptr);
    if (!shell) {
        AfxMessageBox(FormatResString(HSEAResultIds::NotInModel, {subsystem}), MB_OK);
        return nullptr;
    }
    const double mass = shell->m_dMass;
    if (!(mass > 0.0)) {
        AfxMessageBox(FormatResString(HSEAResultIds::NoMass, {subsystem}), MB_OK);
        return nullptr;
    }
    Balance b;
    if (!PrepareBalance(b, false, false))
        return nullptr;
    CZuFunc* f = NewFunction(FormatResString(HSEAResultIds::VibrationName, {subsystem}), kKindVibrationLevel, add, false);
    for (int i = 0; i < b.bands; ++i) {
        const int m = m_bandIndexMap[static_cast<std::size_t>(i)];
        // Energy over mass is the mean squared velocity; no reference value divides it, so 1e-4
        // gives -40 dB.
        const double v = b.energy->DataValue(i, s) * b.density->DataValue(m, s) / mass;
        f->DataValue(i) = v > 0.0 ? 10.0 * std::log10(v) : kInfinity;
    }
    return f;
}

CHSEAPowerContribution* CHSEAResultData::CalcPowerContribution(const QString& subsystem, int band, BOOL add)
{
    const int s = SubsystemOrWarn(subsystem);
    Balance b;
    if (s < 0 || !PrepareBalance(b, true, true))
        return nullptr;
    auto* pc = new CHSEAPowerContribution(subsystem, GetSubsystemTable(), b.bands, this);
    const int n = b.n;
    std::vector<double> t;
    for (int i = 0; i < b.bands; ++i) {
        pc->DataIndex(i) = GetFreq(i);
        // All slots are zeroed in all bands, including those that a single-band request skips
        // below.
        for (int k = 0; k <= n; ++k)
            for (int array : {CHSEAPowerContribution::kPower, CHSEAPowerContribution::kLeak, CHSEAPowerContribution::kRate})
                pc->GetValuePtr(i, k, array) = 0.0;
        // The input slot takes the stored input power, and the copy from t stops before slot n, so
        // the remainder that Flows finds is not used here.
        pc->GetValuePtr(i, n, CHSEAPowerContribution::kPower) = b.input->DataValue(i, s);
        // A negative band asks for all bands; otherwise the others keep only their frequency and
        // input power.
        if (band >= 0 && i != band)
            continue;
        Flows(b, s, i, t);
        for (int k = 0; k < n; ++k)
            pc->GetValuePtr(i, k, CHSEAPowerContribution::kPower) = t[static_cast<std::size_t>(k)];
    }
    // Runs after the powers are in place and with the same band choice as the loop.
    pc->Recompute(band);
    if (add)
        AddChild(pc);
    return pc;
}

CHSEADominantPathData* CHSEAResultData::CalcDominantPath(const QString& subsystem, int band, BOOL add)
{
    const int s = SubsystemOrWarn(subsystem);
    Balance b;
    if (s < 0 || !PrepareBalance(b, false, true))
        return nullptr;
    const int n = b.n;
    const CZuSubsystemTable& table = *GetSubsystemTable();

    // Path columns: one per connected acoustic subsystem (or per connection
    // of an acoustic target), three per connected structure.
    if (!b.model->GetAllSubsystems()) {
        // Connection information must exist before GetConnections is asked, so it is created here
        // from the table without wave types if the model has no list yet.
        const CZuSubsystemTable bare = b.model->GetNoWaveSubsystemTable();
        b.model->CreateConnectionInfo(&bare);
    }
    CZuSubsystemTable connected;
    const int count = b.model->GetConnections(subsystem, &connected, std::numeric_limits<UINT>::max(), 0);
    int columns = count;
    if (CGfxUtil::GetWaveType(subsystem, 1) != CGfxUtil::kWaveAcoustic) {
        CModelProject* project = GetModelProject();
        columns = 0;
        for (int c = 0; c < connected.GetCount(); ++c) {
            QString name = connected[c];
            const int type = project ? project->GetSubsystemType(name, FALSE) : -1;
            // For a structural target that is connected to one structure and one cavity, this
            // makes 3 + 1 = 4 columns.
            columns += type < 5 ? 3 : 1;
        }
    }
    auto* paths = new CHSEADominantPathData(subsystem, b.bands, static_cast<UINT>(columns), this);
    const QString input = ResString(HSEAResultIds::PathInput);
    // Index n stands for the input slot of Flows, which has no name in the table.
    auto label = [&](int k) { return k == n ? input : table[k]; };

    std::vector<double> t;
    std::vector<int> candidates(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < b.bands; ++i) {
        paths->DataIndex(i) = GetFreq(i);
        if (band >= 0 && i != band)
            continue;
        const UINT ui = static_cast<UINT>(i);
        // First level: the strongest inflows into the target, one per column.
        Flows(b, s, i, t);
        // Restored for each band, as the selection below reorders it.
        for (int k = 0; k <= n; ++k)
            candidates[static_cast<std::size_t>(k)] = k;
        int found = 0;
        // A partial selection sort: step j brings the largest remaining inflow to place j. Inflows
        // of 0.2, 0.5, -0.1 and 0.3 with two columns give 0.5 and then 0.3. The second bound
        // covers more columns than there are slots.
        for (int j = 0; j < columns && j <= n; ++j) {
            int best = j;
            for (int k = j + 1; k <= n; ++k) {
                if (t[static_cast<std::size_t>(candidates[static_cast<std::size_t>(k)])]
                    > t[static_cast<std::size_t>(candidates[static_cast<std::size_t>(best)])])
                    best = k;
            }
            std::swap(candidates[static_cast<std::size_t>(j)], candidates[static_cast<std::size_t>(best)]);
            const int k = candidates[static_cast<std::size_t>(j)];
            const double v = t[static_cast<std::size_t>(k)];
            // As the values come in falling order, none after this one can be an inflow either.
            // The column gets an end mark and is not counted in found, so it is not traced
            // further.
            if (!(v > 0.0)) {
                paths->AddPathNode(ui, static_cast<UINT>(j), ResString(HSEAResultIds::PathEnd), v);
                break;
            }
            paths->AddPathNode(ui, static_cast<UINT>(j), label(k), v);
            ++found;
        }
        // Second level: each path grows backwards along the strongest inflow.
        for (int j = 0; j < found; ++j) {
            const UINT uj = static_cast<UINT>(j);
            // The tracing reuses t, so the starting point is read back from the path. A path that
            // begins with the input has no table index and is already complete.
            int x = table.GetIndex(paths->GetPathNodeName(ui, uj, 0));
            if (x < 0)
                continue;
            while (true) {
                Flows(b, x, i, t);
                int top = 0;
                for (int k = 1; k <= n; ++k) {
                    // A strict comparison: among equal inflows the lowest index wins, and the
                    // input slot wins only when it is larger than all the others.
                    if (t[static_cast<std::size_t>(k)] > t[static_cast<std::size_t>(top)])
                        top = k;
                }
                const double v = t[static_cast<std::size_t>(top)];
                // No positive inflow means the path cannot be followed back any further, and the
                // end mark keeps the value that was found.
                if (!(v > 0.0)) {
                    paths->AddPathNode(ui, uj, ResString(HSEAResultIds::PathNoInflow), v);
                    break;
                }
                // Power put in from outside has no subsystem behind it, so the path ends here.
                if (top == n) {
                    paths->AddPathNode(ui, uj, input, v);
                    break;
                }
                const QString name = table[top];
                // Checked before the node is added, or the name would find itself. The target is
                // compared separately because the path does not start with it.
                bool seen = name == subsystem;
                for (UINT step = 0; !seen && step < paths->GetPathNodeCount(ui, uj); ++step)
                    seen = paths->GetPathNodeName(ui, uj, step) == name;
                paths->AddPathNode(ui, uj, name, v);
                // The repeated subsystem is shown once more, then the loop mark: B, C, B, mark.
                // Since a repeat ends the path, the loop runs at most about once per subsystem.
                if (seen) {
                    paths->AddPathNode(ui, uj, ResString(HSEAResultIds::PathLoop), v);
                    break;
                }
                x = top;
            }
        }
    }
    if (add)
        AddChild(paths);
    return paths;
}

void CHSEAResultData::GetInputSubsystems(CZuSubsystemTable& table) const
{
    // The table is emptied even when there is no input power, so the caller never sees old names.
    table.Clear();
    const CZuVecFunc* input = GetInputPower(FALSE);
    if (!input)
        return;
    for (int k = 0; k < input->GetSubsystemCount(); ++k) {
        for (int i = 0; i < input->GetDataCount(); ++i) {
            // One band with a power other than zero is enough to count as an input, and the rest
            // of its bands need no look.
            if (input->DataValue(i, k) != 0.0) {
                // A name that occurs more than once in the input is listed only once.
                if (table.GetIndex(input->GetSubsystem(k)) < 0)
                    table.Add(input->GetSubsystem(k));
                break;
            }
        }
    }
}
