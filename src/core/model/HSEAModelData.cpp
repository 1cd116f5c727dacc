/*
 * Corrects an SEA model's eta matrix from update logs and hands the solver a copy with the global
 * CLFs added. ApplyUpdateLog passes entries one by one to ApplyUpdate, which checks an entry,
 * records the old value in it and writes the new one to the matrix or to a global CLF. The global
 * CLFs sit in a child container that is looked up again at each use, so copy and import can
 * replace it. In the matrix the column sends and the row receives: a CLF from a to c stands at row
 * c, column a, as minus the modal density of a times the CLF. The solver's copy follows such edits
 * only when GetSolveMatrix runs again.
 */
#include "core/model/HSEAModelData.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/model/GClfData.h"
#include "core/model/ModelOwner.h"
#include "core/model/UpdateLog.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <cmath>

IMPLEMENT_SERIAL(CHSEAModelData, CSEAModelData, VERSIONABLE_SCHEMA | 30)

CHSEAModelData::CHSEAModelData() : CHSEAModelData(nullptr, nullptr, 0, 0, FALSE, FALSE) {}

CHSEAModelData::CHSEAModelData(CMElement* source, CMElement* owner, int clfConstraint, int dlfConstraint,
                               BOOL keepReciprocity, BOOL symmetricCopy)
    : CSEAModelData(QString(), owner, kKind, -1, 0.0, 0.0),
      m_bDiagonalLock(TRUE),
      m_nClfConstraint(clfConstraint),
      m_nDlfConstraint(dlfConstraint),
      m_bKeepReciprocity(keepReciprocity),
      m_bSymmetricCopy(symmetricCopy)
{
    // The name is set here and not in the base call because it contains the serial number, which
    // is asked of the finished base object.
    SetName(FormatResString(HseaIds::DataName, {QStringLiteral("Hybrid SEA Model"), GetSerialNumber()}));
    SetDataFlag(1);
    m_pSetNames = std::make_unique<CZuStringList>();
    m_nMerged = 1;
    // A null source fails the cast as well, so nothing is copied and this constructor adds no
    // global CLF container.
    if (auto* data = dynamic_cast<CZuData*>(source))
        CopyModelData(data);
    // A new model always starts with the "F-F Wave" constraints.
    m_nClfConstraint = 1;
    m_nDlfConstraint = 1;
}

CHSEAModelData::~CHSEAModelData() = default;

CGClfData* CHSEAModelData::GetGClfData() const
{
    CMElementList list;
    Find(ElementKind::GlobalClfData, list, TRUE);
    // The kind alone does not settle the type, so the cast picks the first real container. Callers
    // must expect null.
    for (CMElement* e : list) {
        if (auto* g = dynamic_cast<CGClfData*>(e))
            return g;
    }
    return nullptr;
}

QString CHSEAModelData::TableName(int index) const
{
    return GetSubsystemTable()->At(index);
}

int CHSEAModelData::TableIndex(const QString& name) const
{
    return GetSubsystemTable()->GetIndex(name);
}

bool CHSEAModelData::IsFlexural(int index) const
{
    return CGfxUtil::GetWaveType(TableName(index), 1) == CGfxUtil::kWaveFlexural;
}

// ---------------------------------------------------------------------------
// Connections and text form

int CHSEAModelData::UpdateConnectionInfo()
{
    // The base pass comes first because the loop below only adds bit 0x10 to the flags it finds.
    if (!CSEAModelData::UpdateConnectionInfo())
        return 0;
    CGClfData* gclf = GetGClfData();
    if (gclf == nullptr)
        return 0;
    const CZuSubsystemTable* list = GetAllSubsystems();
    for (int c = 0; c < gclf->GetChildCount(); ++c) {
        auto* f = dynamic_cast<CZuClfFunc*>(gclf->GetChild(c));
        if (f == nullptr)
            continue;
        QString a = f->GetFirstSubsystem();
        QString b = f->GetSecondSubsystem();
        // The flags are indexed by the list of all subsystems, searched here without the wave
        // sign. CLFs between different waves of the same two structures therefore mark the same
        // flag.
        CGfxUtil::RemoveWaveSign(a);
        CGfxUtil::RemoveWaveSign(b);
        const int i = list->GetIndex(a);
        const int j = list->GetIndex(b);
        if (i < 0 || j < 0)
            continue;
        // Clipped to the shorter of the two, since the CLF may hold fewer bands than the model.
        const int bands = std::min(GetFreqCount(), f->GetDataCount());
        for (int band = 0; band < bands; ++band) {
            // Column 0 is the direction first to second and column 1 the way back, so each sets
            // its own flag. The limit is inclusive: a coupling switched off at 1e-20 still counts
            // as connected, while a plain 0 does not.
            if (std::fabs(f->DataValue(band, 0)) >= kSwitchedOff)
                SetConnectionFlag(i, j, band, GetConnectionFlag(i, j, band) | 0x10);
            if (std::fabs(f->DataValue(band, 1)) >= kSwitchedOff)
                SetConnectionFlag(j, i, band, GetConnectionFlag(j, i, band) | 0x10);
        }
        // The name follows the flag of the first band in the forward direction only, whatever the
        // other bands hold.
        NameGlobalClf(f, GetConnectionFlag(i, j, 0));
    }
    return 1;
}

int CHSEAModelData::Export(CStdioFile& file)
{
    if (!CSEAModelData::Export(file))
        return 0;
    CGClfData* gclf = GetGClfData();
    // A model without a container is still a complete export, hence 1.
    return gclf != nullptr ? gclf->Export(file) : 1;
}

int CHSEAModelData::Import(CStdioFile& file)
{
    try {
        if (!CSEAModelData::Import(file))
            return 0;
        // Made after the base import, so it takes the band type and range as they stand then. It
        // is filled apart from the model, so a container that fails to read leaves the old one in
        // place.
        auto gclf = std::make_unique<CGClfData>(this, GetBandType(), GetStartFreq(), GetEndFreq());
        if (!gclf->Import(file))
            return 0;
        // The read container takes the place of the one the model had.
        while (CGClfData* old = GetGClfData()) {
            if (CMElement* owner = old->GetOwner(); owner != nullptr && owner->DeleteChild(old, TRUE))
                continue;
            // A container that cannot be deleted would be found again at the next lookup, so the
            // loop has to end here.
            break;
        }
        AddChild(gclf.release());
        return 1;
    } catch (const CFileException&) {
        // A file error is reported like any other failed read. Exceptions of other types pass on
        // to the caller.
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Copy and solve matrix

int CHSEAModelData::CopyModelData(CZuData* source)
{
    const int result = CSEAModelData::CopyModelData(source);
    // Without a source only the base result counts: the container and the solve matrix are left as
    // they are.
    if (source == nullptr)
        return result;
    std::unique_ptr<CGClfData> gclf;
    // The new container is completed from the source before the loop further down deletes the old
    // one. A container in the source wins, and its CLF set is looked at only when no duplicate
    // came out of this.
    if (auto* g = dynamic_cast<CGClfData*>(source->FindOne(ElementKind::GlobalClfData, TRUE)))
        gclf.reset(dynamic_cast<CGClfData*>(g->Duplicate(this)));
    if (!gclf) {
        if (auto* set = dynamic_cast<CZuData*>(source->FindOne(ElementKind::ClfData, TRUE))) {
            gclf = std::make_unique<CGClfData>(this, GetBandType(), GetStartFreq(), GetEndFreq());
            for (int i = 0; i < set->GetChildCount(); ++i) {
                if (auto* f = dynamic_cast<CZuClfFunc*>(set->GetChild(i))) {
                    // The copy is made with the new container as its owner, then added to it. A
                    // child that gives no duplicate is passed over.
                    if (CMElement* copy = f->Duplicate(gclf.get()))
                        gclf->AddChild(copy);
                }
            }
        }
    }
    // Even an empty container matters: global CLF updates, CreateGlobalClfs and the connection
    // flags all give 0 without one.
    if (!gclf)
        gclf = std::make_unique<CGClfData>(this, GetBandType(), GetStartFreq(), GetEndFreq());
    while (CGClfData* old = GetGClfData()) {
        if (CMElement* owner = old->GetOwner(); owner == nullptr || !owner->DeleteChild(old, TRUE))
            break;
    }
    AddChild(gclf.release());
    // The returned pointer is not needed. The call brings the solve matrix in line with the data
    // just copied.
    GetSolveMatrix(QString());
    return result;
}

CZuMatFunc* CHSEAModelData::GetSolveMatrix(QString source)
{
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (eta == nullptr)
        return nullptr;
    // Made only when there is none yet and otherwise reused, so a pointer from an earlier call
    // shows the latest contents. The assignment below starts each call from the plain eta matrix,
    // which keeps the global CLFs of earlier calls from piling up.
    if (!m_pSolveMatrix) {
        m_pSolveMatrix = std::make_unique<CZuMatFunc>(eta->GetName(), GetSubsystemTable(), GetSubsystemTable(),
                                                      eta->GetDataCount(), this, kKindEtaMatrix);
    }
    *m_pSolveMatrix = *eta;
    if (CGClfData* gclf = GetGClfData()) {
        // Only the container's direct children are filtered by measured subsystem. The group of
        // this source and the common group are taken whole, and since each pass subtracts from the
        // same matrix, a pair present in several of them adds up.
        AddGlobalClfs(*m_pSolveMatrix, *gclf, source, true);
        if (CMElement* group = gclf->FindGroup(source, TRUE))
            AddGlobalClfs(*m_pSolveMatrix, *group, source, false);
        if (CMElement* common = gclf->GetCommonGroup())
            AddGlobalClfs(*m_pSolveMatrix, *common, source, false);
    }
    return m_pSolveMatrix.get();
}

void CHSEAModelData::AddGlobalClfs(CZuMatFunc& s, const CMElement& element, const QString& source, bool filter)
{
    CZuVecFunc* nd = GetModalDensity(1);
    // Without modal densities a CLF cannot be turned into a matrix entry, so the matrix stays as
    // it is.
    if (nd == nullptr)
        return;
    for (int k = 0; k < element.GetChildCount(); ++k) {
        auto* f = dynamic_cast<CZuClfFunc*>(element.GetChild(k));
        if (f == nullptr)
            continue;
        const QString nameA = f->GetFirstSubsystem();
        const QString nameC = f->GetSecondSubsystem();
        const int colA = s.GetColIndex(nameA), rowA = s.GetRowIndex(nameA);
        const int colC = s.GetColIndex(nameC), rowC = s.GetRowIndex(nameC);
        const int dA = nd->GetIndex(nameA), dC = nd->GetIndex(nameC);
        // Both names are needed as row, as column and in the density vector, because both
        // directions are written below. A CLF that misses one of them is left out entirely.
        if (colA < 0 || rowA < 0 || colC < 0 || rowC < 0 || dA < 0 || dC < 0)
            continue;
        bool useA = true;
        bool useC = true;
        if (filter) {
            // The direction out of a subsystem counts when that subsystem is the source or is not
            // measured. The comparison uses names without the wave sign, while the indices above
            // come from the full names.
            QString bareA = nameA, bareC = nameC;
            CGfxUtil::RemoveWaveSign(bareA);
            CGfxUtil::RemoveWaveSign(bareC);
            useA = bareA == source || !ModelOwner::IsMeasured(this, bareA);
            useC = bareC == source || !ModelOwner::IsMeasured(this, bareC);
        }
        const int bands = std::min({s.GetDataCount(), f->GetDataCount(), nd->GetDataCount()});
        for (int b = 0; b < bands; ++b) {
            double x = useA ? f->DataValue(b, 0) : 0.0;
            double y = useC ? f->DataValue(b, 1) : 0.0;
            // A pair coupled one way only gets 1e-20 the other way, so that neither entry is left
            // at 0: x = 0.01 with y = 0 gives y = 1e-20. When both are 0 the pair stays uncoupled.
            if (x != 0.0 && y == 0.0)
                y = kSwitchedOff;
            else if (x == 0.0 && y != 0.0)
                x = kSwitchedOff;
            // Off-diagonal entries are negative, so more coupling means subtracting. With a
            // density of 50 for the first subsystem and x = 0.002, an entry of -0.3 becomes -0.4.
            // The diagonal is not adjusted here.
            s.DataValue(b, rowC, colA) -= nd->DataValue(b, dA) * x;
            s.DataValue(b, rowA, colC) -= nd->DataValue(b, dC) * y;
        }
    }
}

// ---------------------------------------------------------------------------
// Updates

int CHSEAModelData::SetEtaEntry(int band, int row, int column, double value)
{
    CZuMatFunc* eta = GetEtaMatrix(1);
    if (eta == nullptr || band < 0 || band >= eta->GetDataCount() || row < 0 || row >= eta->GetRowCount() ||
        column < 0 || column >= eta->GetColCount())
        return 0;
    // A coupling entry is negative: anything else is taken as done and
    // changes nothing.
    if (value >= 0.0)
        return 1;
    const double old = eta->DataValue(band, row, column);
    // A zero entry means the two are not coupled. There is nothing to scale, and the ratio below
    // would divide by zero, so the user is told and the matrix stays unchanged.
    if (old == 0.0) {
        AfxMessageBox(FormatResString(HseaIds::ZeroCoupling, {eta->GetColTable()->At(column),
                                                              eta->GetRowTable()->At(row), GetFreq(band)}),
                      MB_OK | MB_ICONERROR);
        return 0;
    }
    const bool flexural = CGfxUtil::GetWaveType(eta->GetRowTable()->At(row), 1) == CGfxUtil::kWaveFlexural &&
                          CGfxUtil::GetWaveType(eta->GetColTable()->At(column), 1) == CGfxUtil::kWaveFlexural;
    // The block rule relies on table order: the two other wave subsystems of a structure stand
    // directly before its flexural one. The index test keeps row - 2 and column - 2 inside the
    // matrix, and below it only the single entry is written.
    if (flexural && m_nClfConstraint == 0 && row >= 2 && column >= 2) {
        // All nine entries keep their proportions. Going from -0.2 to -0.3 gives a ratio of 1.5,
        // by which each of them is multiplied.
        const double ratio = value / old;
        for (int r = row - 2; r <= row; ++r)
            for (int c = column - 2; c <= column; ++c)
                eta->DataValue(band, r, c) *= ratio;
        // Written once more as the exact value, because old * (value / old) may differ from it by
        // rounding.
        eta->DataValue(band, row, column) = value;
    } else {
        eta->DataValue(band, row, column) = value;
    }
    m_nMerged = 1;
    return 1;
}

int CHSEAModelData::SetTotalDlfEntry(int band, int k, double value)
{
    CZuMatFunc* eta = GetEtaMatrix(1);
    CZuVecFunc* nd = GetModalDensity(1);
    if (eta == nullptr || nd == nullptr || band < 0 || band >= eta->GetDataCount() || band >= nd->GetDataCount() ||
        k < 0 || k >= eta->GetRowCount() || k >= eta->GetColCount())
        return 0;
    // A subsystem missing from the density vector counts as density 0, which also rules out the
    // carry-over below.
    auto density = [&](int i) {
        const int d = nd->GetIndex(TableName(i));
        return d >= 0 ? nd->DataValue(band, d) : 0.0;
    };
    const double nk = density(k);
    // The diagonal holds total DLF times modal density. It has to be written before the column is
    // summed, since the sum must contain the new value.
    eta->DataValue(band, k, k) = value * nk;
    // The carry-over needs a positive modal density to divide by.
    if (IsFlexural(k) && m_nDlfConstraint == 0 && k >= 2 && nk > 0.0) {
        // The off-diagonal entries are negative, so summing the column takes the coupling losses
        // off the total. With density 10 and a total DLF of 0.05 the diagonal is 0.5; if the rest
        // of the column sums to -0.3, then 0.2 remains and the intrinsic DLF is 0.02.
        double sum = 0.0;
        for (int r = 0; r < eta->GetRowCount(); ++r)
            sum += eta->DataValue(band, r, k);
        const double intrinsic = sum / nk;
        for (int m = k - 2; m <= k - 1; ++m) {
            // The diagonal of m is chosen so that its column sums to intrinsic DLF times density.
            // With 0.02, a density of 4 and other entries summing to -0.1, it becomes 0.08 + 0.1 =
            // 0.18. The old diagonal is left out of the sum because it is being replaced.
            double others = 0.0;
            for (int r = 0; r < eta->GetRowCount(); ++r) {
                if (r != m)
                    others += eta->DataValue(band, r, m);
            }
            eta->DataValue(band, m, m) = intrinsic * density(m) - others;
        }
    }
    m_nMerged = 1;
    return 1;
}

int CHSEAModelData::ApplyUpdateLog(CUpdateLog* log)
{
    if (log == nullptr)
        return 0;
    // An empty log succeeds with 1, whereas a log whose entries are all rejected ends empty and
    // gives 0.
    if (log->GetUpdateCount() == 0)
        return 1;
    bool applied = false;
    unsigned i = 0;
    // Entries are applied in log order, so a later one sees the changes of those before it. The
    // index stays put after a removal because the next entry moves into that place.
    while (i < log->GetUpdateCount()) {
        if (ApplyUpdate(log->GetUpdateAt(i))) {
            applied = true;
            ++i;
        } else {
            log->RemoveUpdateAt(i);
        }
    }
    return applied ? 1 : 0;
}

int CHSEAModelData::SetGlobalClfValue(const QString& first, const QString& second, int band, double value,
                                      double* old, bool mustChange)
{
    CGClfData* gclf = GetGClfData();
    if (gclf == nullptr)
        return 0;
    CZuClfFunc* f = gclf->FindGlobalClf(first, second, QString(), TRUE);
    if (f == nullptr)
        f = gclf->GetOrCreateGlobalClf(first, second, IsConnected(first, second, 0), nullptr);
    if (f == nullptr || band < 0 || band >= f->GetDataCount())
        return 0;
    // The CLF may hold the pair in either order, so the column is found from the sending
    // subsystem's name and not assumed to be 0.
    const int i = f->GetIndex(first);
    if (old != nullptr)
        *old = f->DataValue(band, i);
    // The old value is handed out before this test, so the caller gets it even when nothing
    // changes.
    if (mustChange && f->DataValue(band, i) == value)
        return 0;
    f->DataValue(band, i) = value;
    return 1;
}

int CHSEAModelData::ApplyUpdate(tagUPDATE* entry)
{
    if (entry == nullptr)
        return 0;
    const QString first = entry->strSubsystem1;
    const QString second = entry->strSubsystem2;
    const int band = entry->nBand;
    const double value = entry->dNewValue;
    CZuMatFunc* eta = GetEtaMatrix(1);
    CZuVecFunc* nd = GetModalDensity(1);
    // Covers the matrix kinds only. A global CLF has its band checked against its own data in
    // SetGlobalClfValue.
    const bool bandOk = eta != nullptr && nd != nullptr && band >= 0 && band < eta->GetDataCount() &&
                        band < nd->GetDataCount();
    QString mFirst = first, mSecond = second;
    // The pair is passed to be turned into its mirror in place. With symmetric copy off the call
    // is skipped and both names stay those of the entry.
    const bool mirrored = m_bSymmetricCopy && CGfxUtil::GetSymmetricSubsystem(mFirst, mSecond);
    int result = 0;

    switch (entry->nKind) {
    case tagUPDATE::kDirectClf:
    case tagUPDATE::kInternalClf: {
        const int a = TableIndex(first);
        const int c = TableIndex(second);
        // Equal indices would address the diagonal, which belongs to the total DLF and not to a
        // CLF.
        if (!bandOk || a < 0 || c < 0 || a == c)
            return 0;
        // The mirrored pair must exist before anything changes.
        const int ma = TableIndex(mFirst);
        const int mc = TableIndex(mSecond);
        if (mirrored && (ma < 0 || mc < 0))
            return 0;
        const double old = ExtractClf(first, second, static_cast<UINT>(band));
        // Recorded before the comparison, so an entry refused for changing nothing still carries
        // the value found.
        entry->dOldValue = old;
        if (old == value)
            return 0;
        const int da = nd->GetIndex(first);
        if (da < 0)
            return 0;
        // Turns the CLF into a matrix entry: density 20 and CLF 0.003 give -0.06, written at row
        // c, column a.
        const double v = -(nd->DataValue(band, da) * value);
        result = SetEtaEntry(band, c, a, v);
        // The entry's own change stays applied whatever its mirror gives.
        if (result && mirrored)
            SetEtaEntry(band, mc, ma, v);
        break;
    }
    case tagUPDATE::kGlobalClf: {
        double old = 0.0;
        result = SetGlobalClfValue(first, second, band, value, &old, true);
        entry->dOldValue = old;
        // The mirrored pair is not checked beforehand as it is for a direct CLF, because
        // SetGlobalClfValue tries to make a missing one.
        if (result && mirrored)
            SetGlobalClfValue(mFirst, mSecond, band, value, nullptr, false);
        break;
    }
    case tagUPDATE::kTotalDlf: {
        const int k = TableIndex(first);
        if (!bandOk || k < 0)
            return 0;
        // A total DLF belongs to one subsystem, so the single name is mirrored here and the
        // mirrored pair from above is not used.
        QString mirror = first;
        const bool mirrorOne = m_bSymmetricCopy && CGfxUtil::GetSymmetricSubsystem(mirror);
        const int mk = TableIndex(mirror);
        if (mirrorOne && mk < 0)
            return 0;
        const double old = ExtractTotalDlf(first, static_cast<UINT>(band));
        entry->dOldValue = old;
        if (old == value)
            return 0;
        result = SetTotalDlfEntry(band, k, value);
        if (result && mirrorOne)
            SetTotalDlfEntry(band, mk, value);
        break;
    }
    case tagUPDATE::kEtaEntry: {
        const int a = TableIndex(first);
        const int c = TableIndex(second);
        if (!bandOk || a < 0 || c < 0 || c >= eta->GetRowCount() || a >= eta->GetColCount())
            return 0;
        const int ma = TableIndex(mFirst);
        const int mc = TableIndex(mSecond);
        if (mirrored && (ma < 0 || mc < 0 || mc >= eta->GetRowCount() || ma >= eta->GetColCount()))
            return 0;
        const double old = eta->DataValue(band, c, a);
        entry->dOldValue = old;
        if (old == value)
            return 0;
        // Written as given, past SetEtaEntry: neither its sign and zero tests nor the wave
        // constraint apply, and a diagonal entry may be set too.
        eta->DataValue(band, c, a) = value;
        if (mirrored)
            eta->DataValue(band, mc, ma) = value;
        result = 1;
        break;
    }
    default:
        // An unknown kind counts as not applied, so ApplyUpdateLog drops the entry.
        return 0;
    }
    if (result)
        m_nMerged = 1;
    return result;
}

int CHSEAModelData::CreateGlobalClfs(const QString& target, const CZuSubsystemTable* measured)
{
    CGClfData* gclf = GetGClfData();
    if (gclf == nullptr || measured == nullptr)
        return 0;
    CUpdateLog log;
    const int count = measured->GetCount();
    std::vector<QString> names(static_cast<std::size_t>(count));
    std::vector<bool> skipped(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The name as listed is kept for the connection test, while the name as it stands after
        // the type lookup is the one used for the CLFs. A subsystem of type 5 that is connected to
        // the target is left out of all pairs.
        QString name = (*measured)[i];
        const QString bare = name;
        const int type = ModelOwner::GetSubsystemType(GetOwner(), name, TRUE);
        skipped[static_cast<std::size_t>(i)] = ModelOwner::IsConnected(GetOwner(), bare, target) == 1 && type == 5;
        names[static_cast<std::size_t>(i)] = name;
    }
    const int bands = GetFreqCount();
    // A negative band count would turn into a huge size, hence the lower limit of 0.
    std::vector<double> values(static_cast<std::size_t>(std::max(bands, 0)));
    const UINT n = static_cast<UINT>(values.size());
    // Each unordered pair comes up once and is handled in both directions inside. With fewer than
    // two subsystems nothing is logged.
    for (int i = 0; i + 1 < count; ++i) {
        if (skipped[static_cast<std::size_t>(i)])
            continue;
        for (int j = i + 1; j < count; ++j) {
            if (skipped[static_cast<std::size_t>(j)])
                continue;
            const QString& a = names[static_cast<std::size_t>(i)];
            const QString& b = names[static_cast<std::size_t>(j)];
            for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
                if (ExtractClf(p, q, values.data(), n)) {
                    for (UINT k = 0; k < n; ++k) {
                        // Only couplings that exist are switched off. A band at 0 is not logged
                        // and so does not become 1e-20.
                        if (values[k] > 0.0)
                            log.AddUpdate(p, q, tagUPDATE::kDirectClf, static_cast<int>(k), kSwitchedOff);
                    }
                }
            }
            for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
                if (gclf->ExtractGlobalClf(p, q, values.data(), n, QString())) {
                    for (UINT k = 0; k < n; ++k) {
                        if (values[k] > 0.0)
                            log.AddUpdate(p, q, tagUPDATE::kGlobalClf, static_cast<int>(k), kSwitchedOff);
                    }
                }
            }
        }
    }
    // All changes are collected first and applied together, so every value above is read from the
    // unchanged model, even when symmetric copy writes to further pairs. The result is ignored:
    // having nothing to switch off is no failure.
    ApplyUpdateLog(&log);
    // The flags depend on the global CLFs, so they are renewed once the log has been applied.
    UpdateConnectionInfo();
    return 1;
}

// ---------------------------------------------------------------------------
// Dump

int CHSEAModelData::WriteData(CStdioFile* file, const QString& /*option*/)
{
    if (file == nullptr)
        return 0;
    static const char* const kNames[] = {"Dpr Housing Up -L-F",    "Dpr Housing Up -R-F", "Side Frame Fr Btm -L-F",
                                         "Side Frame Fr Btm -R-F", "Sub Frame Fr Back-F", "Sub Frame Fr Ctr-F"};
    // Each name is preceded by a tab, which leaves the first column free for the row names.
    QString header;
    for (const char* n : kNames)
        header += Sprintf(QStringLiteral("\t%s"), {n});
    header += QLatin1Char('\n');
    if (CZuMatFunc* eta = GetEtaMatrix(1)) {
        QString text = QStringLiteral("##### ETA MATRIX #####\n\n") + header;
        for (const char* row : kNames) {
            text += Sprintf(QStringLiteral("%s"), {row});
            const int r = eta->GetRowIndex(QString::fromLatin1(row));
            for (const char* col : kNames) {
                const int c = eta->GetColIndex(QString::fromLatin1(col));
                // A dash holds the place of an entry that cannot be looked up, so the columns
                // after it stay aligned.
                if (r < 0 || c < 0 || eta->GetDataCount() == 0)
                    text += QStringLiteral("\t-");
                else
                    text += Sprintf(QStringLiteral("\t%e"), {eta->DataValue(0, r, c)});
            }
            text += QLatin1Char('\n');
        }
        file->WriteString(text);
    }
    if (CGClfData* gclf = GetGClfData()) {
        QString text = QStringLiteral("\n##### GCLF MATRIX #####\n\n") + header;
        for (const char* row : kNames) {
            const QString rowName = QString::fromLatin1(row);
            text += rowName;
            for (const char* col : kNames) {
                CZuClfFunc* f = gclf->FindGlobalClf(rowName, QString::fromLatin1(col), QString(), TRUE);
                // Here the row subsystem sends and the column subsystem receives, the other way
                // round from the eta matrix above.
                if (f != nullptr && f->GetDataCount() > 0)
                    text += Sprintf(QStringLiteral("\t%e"), {f->DataValue(0, f->GetIndex(rowName))});
            }
            text += QLatin1Char('\n');
        }
        file->WriteString(text);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Archive

void CHSEAModelData::Serialize(CArchive& ar)
{
    CSEAModelData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pSetNames.get());
        // Written as 32-bit values in a fixed order, which the reading part must repeat exactly.
        ar << static_cast<std::int32_t>(m_nClfConstraint) << static_cast<std::int32_t>(m_nDlfConstraint)
           << static_cast<std::int32_t>(m_bKeepReciprocity) << static_cast<std::int32_t>(m_bSymmetricCopy)
           << static_cast<std::int32_t>(m_bDiagonalLock);
        return;
    }
    m_pSetNames.reset();
    m_pSetNames = ar.ReadOwned<CZuStringList>();
    // An archive may bring no list. An empty one takes its place, so GetSetNames does not return
    // null after loading.
    if (!m_pSetNames)
        m_pSetNames = std::make_unique<CZuStringList>();
    // No schema is tested here, so the five values must be present in each archive that is read.
    // The diagonal lock comes last, although it is the first member of the class.
    std::int32_t clf = 0, dlf = 0, keep = 0, sym = 0, lock = 0;
    ar >> clf >> dlf >> keep >> sym >> lock;
    m_nClfConstraint = clf;
    m_nDlfConstraint = dlf;
    m_bKeepReciprocity = keep;
    m_bSymmetricCopy = sym;
    m_bDiagonalLock = lock;
}
