/*
 * Evaluates a measured function at a list of RPM points fixed at construction. Both resample
 * methods build a new object, write zeros into each row first, then ask Locate for the source rows
 * around the point and blend their values. Each call carries its own hint from point to point, so
 * that rising points move along the source rows instead of searching from the first row again.
 */
#include "core/results/RpmManager.h"

#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/RPMOptions.h"
#include "platform/Format.h"

#include <utility>

CRpmManager::CRpmManager(const CRPMOptions& options)
{
    options.GetRpmPoints(m_rpmPoints);
}

CRpmManager::CRpmManager(std::vector<double> rpmPoints) : m_rpmPoints(std::move(rpmPoints)) {}

CRpmManager::Span CRpmManager::Locate(const std::vector<double>& rpms, double r, int& hint)
{
    Span s;
    const int n = static_cast<int>(rpms.size());
    // The span stays at 0 and 0 although there is no row 0, so a caller must test for an empty
    // source before reading by it, as both resample methods do.
    if (n == 0)
        return s;
    const int last = n - 1;
    if (r < rpms[0]) {
        s.lower = s.upper = 0;
        return s;
    }
    // Equality belongs here: the last RPM has no row above it to form an interval with.
    if (r >= rpms[static_cast<size_t>(last)]) {
        s.lower = s.upper = last;
        return s;
    }
    // Back from the interval of the previous point while its row lies above r,
    // then forward to the interval RPM(i) <= r < RPM(i + 1).
    int i = std::min(std::max(hint, 0), last);
    while (i > 0 && rpms[static_cast<size_t>(i)] > r)
        --i;
    for (; i < last; ++i) {
        const double lo = rpms[static_cast<size_t>(i)];
        const double hi = rpms[static_cast<size_t>(i + 1)];
        // Since lo <= r < hi, the divisor is above 0, and two equal neighbouring RPMs are passed
        // over. With rows at 1000, 2000 and 3000, r = 2500 gives lower 1, upper 2, weight 0.5 and
        // hint 2; a next point of 2600 starts at row 2 and steps back once.
        if (lo <= r && r < hi) {
            s.lower = i;
            s.upper = i + 1;
            s.weight = (r - lo) / (hi - lo);
            hint = i + 1;
            return s;
        }
    }
    // RPMs out of order: no interval holds r; the last row is taken.
    s.lower = s.upper = last;
    return s;
}

CZuRpmFunc* CRpmManager::ResampleRpmFunc(const CZuRpmFunc& source) const
{
    const int freqCount = source.GetFreqCount();
    auto* out = new CZuRpmFunc(source.GetName(), freqCount, nullptr, ElementKind::None);
    out->SetAxisMode(0);
    for (int i = 0; i < freqCount; ++i)
        out->IndexValue(i) = source.GetFreq(i);
    out->SetSubsystemName(source.GetSubsystemName());
    const std::vector<double>& rpms = source.GetRpmArray();
    int hint = 0;
    for (double r : m_rpmPoints) {
        auto* row = new CZuFunc(Sprintf(QStringLiteral("%g"), {r}), freqCount, nullptr, ElementKind::None);
        for (int i = 0; i < freqCount; ++i) {
            row->DataIndex(i) = source.GetFreq(i);
            row->DataValue(i) = 0.0;
        }
        // The row is added while it holds zeros, which remain when the source has no rows;
        // otherwise its values are written through the same pointer below.
        out->AddRpmData(r, row);
        if (rpms.empty())
            continue;
        const Span s = Locate(rpms, r, hint);
        for (int i = 0; i < freqCount; ++i) {
            const double a = source.GetValue(s.lower, i);
            const double b = source.GetValue(s.upper, i);
            row->DataValue(i) = s.lower == s.upper ? a : a + s.weight * (b - a);
        }
    }
    return out;
}

CMultiVectorFunction* CRpmManager::ResampleMultiVecFunc(const CMultiVectorFunction& source) const
{
    // The new function gets its own copy of the column table instead of sharing the source's.
    auto* columns = new CZuSubsystemTable(*source.GetSubsystemTable());
    const int points = static_cast<int>(m_rpmPoints.size());
    auto* out = new CMultiVectorFunction(source.GetName(), columns, points, nullptr, source.GetKind());
    out->SetSubsystemName(source.GetSubsystemName());
    const std::vector<double>& rpms = source.GetIndexArray();
    const int columnCount = out->GetSubsystemCount();
    int hint = 0;
    for (int p = 0; p < points; ++p) {
        const double r = m_rpmPoints[static_cast<size_t>(p)];
        out->DataIndex(p) = r;
        for (int c = 0; c < columnCount; ++c)
            out->DataValue(p, c) = 0.0;
        // When the source's column count differs from the new function's, no source value is read
        // and the row keeps its zeros.
        if (rpms.empty() || source.GetSubsystemCount() != columnCount)
            continue;
        const Span s = Locate(rpms, r, hint);
        for (int c = 0; c < columnCount; ++c) {
            const double a = source.DataValue(s.lower, c);
            const double b = source.DataValue(s.upper, c);
            out->DataValue(p, c) = s.lower == s.upper ? a : a + s.weight * (b - a);
        }
    }
    return out;
}
