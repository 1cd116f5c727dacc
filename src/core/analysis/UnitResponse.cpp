/*
 * Brings the cached 1 W responses up to date with as few solver runs as possible. PrepareAll first
 * goes through the sources, tests their cached bands with Satisfies and groups the sources that
 * need work by equal solve matrix. It then runs one solver per group and writes only the stale
 * bands back to the model. Omega supplies the frequency for both the test and the right-hand side,
 * so a freshly solved band is judged by the same equation it was solved from.
 */
#include "core/analysis/UnitResponse.h"

#include "core/elements/ElementLifetime.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/MatrixSolver.h"
#include "core/elements/ZuFunc.h"
#include "core/model/SEAModelData.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
        // Only the source's row has a right-hand side: a centre of 1000 gives w = 6283.19 and b =
        // 0.000159.
        const double b = i == source ? 1.0 / w : 0.0;
        double sum = -b;
        double scale = std::fabs(b);
        for (int j = 0; j < n; ++j) {
            const double t = a[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] * r[j];
            sum += t;
            scale += std::fabs(t);
        }
        // Written as a negated <= so that a NaN residual counts as a failure. The equality lets a
        // row of zeros pass, where sum and scale are both 0.
        if (!(std::fabs(sum) <= kStaleTolerance * scale))
            return false;
    }
    return true;
}

// The first loop checks all sources before anything is solved, so an unusable source fails the
// call before new values are stored. An empty source list succeeds without work.
bool PrepareAll(CSEAModelData& model, const QStringList& sources, const Options& options, int* solvedBands)
{
    const CZuSubsystemTable* table = model.GetSubsystemTable();
    const int n = table->GetCount();
    // The sources to solve, grouped by their solve matrix.
    struct Item {
        QString name;
        int index;
        std::vector<BYTE> stale;
        int staleCount = 0;
    };
    struct Group {
        std::unique_ptr<CZuMatFunc> matrix;
        std::vector<Item> items;
    };
    std::vector<Group> groups;
    int bands = -1;
    for (const QString& source : sources) {
        const int index = source.isEmpty() ? -1 : table->GetIndex(source);
        if (index < 0)
            return false;
        QString bare = source;
        // The matrix is requested without the wave suffix, while the index above needs the full
        // name.
        CGfxUtil::RemoveWaveSign(bare);
        const CZuMatFunc* matrix = model.GetSolveMatrix(bare);
        // The source index serves as matrix row and as response column, so names and their order
        // must match the table exactly.
        if (!matrix || matrix->GetRowTable()->Names() != table->Names()
            || matrix->GetColTable()->Names() != table->Names())
            return false;
        if (bands < 0) {
            bands = matrix->GetDataCount();
            // The cache holds one point per band of the model.
            if (options.modelBand >= bands || bands == 0 || model.GetFreqCount() != bands)
                return false;
        } else if (matrix->GetDataCount() != bands) {
            return false;
        }

        // A cached response of another shape belongs to another model: it goes.
        CZuVecFunc* cached = model.FindUnitPowerResponse(source);
        if (cached && (cached->GetDataCount() != bands || cached->GetSubsystemCount() != n)) {
            // The solver's own cache (CSEAModelData::GetUnitPowerResponse).
            const CShownTreeChange cache;
            if (CMElement* folder = cached->GetOwner())
                folder->DeleteChild(cached, TRUE);
            // Without a cached response, each band asked for counts as stale below.
            cached = nullptr;
        }
        Item item{source, index, std::vector<BYTE>(static_cast<std::size_t>(bands), 0)};
        for (int b = 0; b < bands; ++b) {
            if (options.modelBand >= 0 && b != options.modelBand)
                continue;
            // Checked even for a cached band, and it keeps the division by Omega further down from
            // dividing by zero.
            if (Omega(*matrix, b) == 0.0)
                return false;
            if (options.recompute || !cached || !Satisfies(*matrix, *cached, b, index)) {
                item.stale[static_cast<std::size_t>(b)] = 1;
                ++item.staleCount;
            }
        }
        // A source whose bands are all current joins no group and costs no solve.
        if (item.staleCount == 0)
            continue;
        const std::size_t values = static_cast<std::size_t>(bands) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
        // The values are compared exactly over all bands. The index arrays must match as well,
        // because the right-hand sides depend on the band centres.
        auto same = [&](const Group& g) {
            return g.matrix->GetIndexArray() == matrix->GetIndexArray()
                   && std::equal(matrix->GetDataPointer(0), matrix->GetDataPointer(0) + values, g.matrix->GetDataPointer(0));
        };
        auto group = std::find_if(groups.begin(), groups.end(), same);
        if (group == groups.end()) {
            // The group keeps its own copy, so it does not depend on the model's matrix staying
            // unchanged while further sources are looked up.
            auto copy = std::make_unique<CZuMatFunc>(QString(), table, table, bands, nullptr, CZuData::kKindEtaMatrix);
            *copy = *matrix;
            groups.push_back({std::move(copy), {}});
            group = groups.end() - 1;
        }
        group->items.push_back(std::move(item));
    }

    for (Group& group : groups) {
        // One right-hand side and answer per source; a band is solved for
        // every source when any of them needs it.
        const std::size_t count = group.items.size();
        // The solver works on raw pointers to these functions, so they are declared before it and
        // outlive it.
        std::vector<std::unique_ptr<CZuVecFunc>> rhs, energy;
        std::vector<BYTE> mask(static_cast<std::size_t>(bands), 0);
        for (const Item& item : group.items) {
            rhs.push_back(std::make_unique<CZuVecFunc>(item.name, table, bands, nullptr, kKindInputPower));
            energy.push_back(std::make_unique<CZuVecFunc>(item.name, table, bands, nullptr, CSEAModelData::kKindUnitPowerResponse));
            for (int b = 0; b < bands; ++b) {
                if (item.stale[static_cast<std::size_t>(b)]) {
                    // If source A needs band 1 and source B needs bands 1 and 3, the mask selects
                    // 1 and 3 for both. A's right-hand side stays unset in band 3, and that answer
                    // is not stored. The count added is 1 + 2 = 3.
                    rhs.back()->DataValue(b, item.index) = 1.0 / Omega(*group.matrix, b);
                    mask[static_cast<std::size_t>(b)] = 1;
                }
            }
        }
        CCGMSolver solver(group.matrix.get(), rhs[0].get(), energy[0].get());
        for (std::size_t k = 1; k < count; ++k)
            solver.AddRightHandSide(rhs[k].get(), energy[k].get());
        solver.SetCalcFreq(mask.data(), bands);
        solver.ShowProgress(options.showProgress ? 1 : 0, 1, nullptr);
        if (!solver.Solve())
            return false;
        for (std::size_t k = 0; k < count; ++k) {
            const Item& item = group.items[k];
            for (int b = 0; b < bands; ++b) {
                // Bands that passed the check keep their cached values, even if the group solved
                // them again.
                if (item.stale[static_cast<std::size_t>(b)] && !model.SetUnitPowerResponse(item.name, energy[k].get(), b))
                    return false;
            }
            if (solvedBands)
                *solvedBands += item.staleCount;
        }
    }
    return true;
}

// The returned pointer belongs to the model's cache and is looked up after the solve, since
// PrepareAll may have replaced the response.
CZuVecFunc* Prepare(CSEAModelData& model, const QString& source, const Options& options, int* solvedBands)
{
    return PrepareAll(model, QStringList{source}, options, solvedBands) ? model.FindUnitPowerResponse(source) : nullptr;
}

} // namespace UnitResponse
