#pragma once
// Tables of the SPL comparison tests, written value by value: per RPM point
// one vector over the bands (data index = band centre) with one column per
// source.
#include "core/elements/ZuStringList.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"

#include <memory>
#include <vector>

namespace splcomp_test {

// values[r][b][s]: the value of source s in band b at RPM point r.
inline std::unique_ptr<CZuRpmMultiVecFunc> Table(const std::vector<double>& rpms, const std::vector<double>& bands,
                                                 const QStringList& sources,
                                                 const std::vector<std::vector<std::vector<double>>>& values)
{
    auto table = std::make_unique<CZuRpmMultiVecFunc>(QString(), nullptr, 5);
    CZuSubsystemTable names;
    for (const QString& s : sources)
        names.Add(s);
    for (std::size_t r = 0; r < rpms.size(); ++r) {
        auto* v = new CMultiVectorFunction(Sprintf(QStringLiteral("%g"), {rpms[r]}), new CZuSubsystemTable(names),
                                           static_cast<int>(bands.size()), table.get(), 5);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            v->DataIndex(static_cast<int>(b)) = bands[b];
            for (int s = 0; s < sources.size(); ++s)
                v->DataValue(static_cast<int>(b), s) = values[r][b][static_cast<std::size_t>(s)];
        }
        table->AddRpmData(rpms[r], v);
    }
    return table;
}

// Two RPM points (1000, 2000), two bands (500, 1000 Hz) and the sources
// "S1-F", "S2-F" (structures) and "C1-" (a cavity); with the level factor
// 1e10 an energy of 1e-6 J is 40 dB.
inline std::unique_ptr<CZuRpmMultiVecFunc> EnergyTable()
{
    return Table({1000.0, 2000.0}, {500.0, 1000.0}, {QStringLiteral("S1-F"), QStringLiteral("S2-F"), QStringLiteral("C1-")},
                 {{{1e-6, 1e-6, 2e-6}, {1e-5, 0.0, 1e-5}}, {{3e-6, -1e-6, 2e-6}, {1e-4, 1e-4, 1e-4}}});
}

} // namespace splcomp_test
