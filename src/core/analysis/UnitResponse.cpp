#include "core/analysis/UnitResponse.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/MatrixSolver.h"
#include "core/elements/ZuFunc.h"
#include "core/model/SEAModelData.h"

#include <cmath>
#include <vector>

namespace UnitResponse {

namespace {

constexpr int kKindInputPower = 3;

// The angular centre frequency of a matrix point; 0 when it is not a usable
// frequency.
double Omega(const CZuMatFunc& matrix, int band)
{
    const double w = kTwoPi * matrix.DataIndex(band);
    return std::isfinite(w) && w > 0.0 ? w : 0.0;
}

} // namespace

bool Satisfies(const CZuMatFunc& matrix, const CZuVecFunc& response, int band, int source)
{
    const double w = Omega(matrix, band);
    if (w == 0.0)
        return false;
    const int n = matrix.GetRowCount();
    const double* a = matrix.GetDataPointer(band);
    const double* r = response.GetDataPointer(band);
    for (int i = 0; i < n; ++i) {
        const double b = i == source ? 1.0 / w : 0.0;
        double sum = -b;
        double scale = std::fabs(b);
        for (int j = 0; j < n; ++j) {
            const double t = a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] * r[j];
            sum += t;
            scale += std::fabs(t);
        }
        if (!(std::fabs(sum) <= kStaleTolerance * scale))
            return false;
    }
    return true;
}

CZuVecFunc* Prepare(CSEAModelData& model, const QString& source, const Options& options, int* solvedBands)
{
    const CZuSubsystemTable* table = model.GetSubsystemTable();
    const int index = source.isEmpty() ? -1 : table->GetIndex(source);
    if (index < 0)
        return nullptr;
    QString bare = source;
    CGfxUtil::RemoveWaveSign(bare);
    CZuMatFunc* matrix = model.GetSolveMatrix(bare);
    if (!matrix || matrix->GetRowTable()->Names() != table->Names() || matrix->GetColTable()->Names() != table->Names())
        return nullptr;
    const int bands = matrix->GetDataCount();
    const int n = table->GetCount();
    // The cache holds one point per band of the model.
    if (options.modelBand >= bands || bands == 0 || model.GetFreqCount() != bands)
        return nullptr;

    // A cached response of another shape belongs to another model: it goes.
    CZuVecFunc* cached = model.FindUnitPowerResponse(source);
    if (cached && (cached->GetDataCount() != bands || cached->GetSubsystemCount() != n)) {
        if (CMElement* folder = cached->GetOwner())
            folder->DeleteChild(cached, TRUE);
        cached = nullptr;
    }

    std::vector<BYTE> stale(static_cast<std::size_t>(bands), 0);
    int staleCount = 0;
    for (int b = 0; b < bands; ++b) {
        if (options.modelBand >= 0 && b != options.modelBand)
            continue;
        if (Omega(*matrix, b) == 0.0)
            return nullptr;
        if (options.recompute || !cached || !Satisfies(*matrix, *cached, b, index)) {
            stale[static_cast<std::size_t>(b)] = 1;
            ++staleCount;
        }
    }
    if (staleCount == 0)
        return cached;

    CZuVecFunc rhs(source, table, bands, nullptr, kKindInputPower);
    CZuVecFunc energy(source, table, bands, nullptr, CSEAModelData::kKindUnitPowerResponse);
    for (int b = 0; b < bands; ++b) {
        if (stale[static_cast<std::size_t>(b)])
            rhs.DataValue(b, index) = 1.0 / Omega(*matrix, b);
    }
    CCGMSolver solver(matrix, &rhs, &energy);
    solver.SetCalcFreq(stale.data(), bands);
    solver.ShowProgress(options.showProgress ? 1 : 0, 1, nullptr);
    if (!solver.Solve())
        return nullptr;
    if (solvedBands)
        *solvedBands += staleCount;
    for (int b = 0; b < bands; ++b) {
        if (stale[static_cast<std::size_t>(b)] && !model.SetUnitPowerResponse(source, &energy, b))
            return nullptr;
    }
    return model.FindUnitPowerResponse(source);
}

} // namespace UnitResponse
