#pragma once
// The energy of a target subsystem per RPM, band and single input: for
// every input subsystem the analysis's result data set of that input alone
// gives the target's energy over RPM; the table holds one band x input
// vector function per RPM (the rows and bands of the first input).
#include "platform/Types.h"

#include <QString>
#include <functional>
#include <vector>

class CAnalysisProject;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class CZuRpmResultData;
class CZuSubsystemTable;

namespace SingleInputIds {
constexpr UINT NoResult = 7054;         // the input without a single-input result
constexpr UINT RowsDiffer = 7230;       // the first input, the input whose rows or bands differ
constexpr UINT EnergyFailed = 7231;     // the target, the RPM
constexpr UINT NoPositiveInput = 7232;  // the input
} // namespace SingleInputIds

// The project's result data set whose sources are exactly that one input,
// solved (and added under the project) when there is none; null when it
// cannot be had.
using SingleInputResult = std::function<CZuRpmResultData*(CAnalysisProject& project, const QString& input)>;

// The table for the target and the inputs, in input order; null (after
// message 7054 naming the input) when an input has no single-input result,
// or as BuildEnergyMultiVecFunc says. The caller owns the table. Without
// resultOf, the project's own result of the input alone is taken, solved
// and added under the project when it has none.
CZuRpmMultiVecFunc* BuildSingleInputEnergyTable(CAnalysisProject& project, const QString& target,
                                                const CZuSubsystemTable& inputs,
                                                const SingleInputResult& resultOf = {});

// The project's result of that one input, solved and added when missing.
CZuRpmResultData* FindOrSolveSingleInputResult(CAnalysisProject& project, const QString& input);

// The table from the single-input results (one per input, in input order).
// Null when a target energy cannot be made, when an input's energies differ
// from the first input's in their RPM rows or bands (message 7230), or when
// the user stops at the warning (7232) about a result without positive
// input power of its input.
CZuRpmMultiVecFunc* BuildEnergyMultiVecFunc(CAnalysisProject& project, const QString& target,
                                            const std::vector<CZuRpmResultData*>& results,
                                            const CZuSubsystemTable& inputs);

// The target's energy over the RPM entries of the result ("Energy [<name>]"
// with the wave suffix added to the name, data kind 5), made a child of the
// result in place of one of that title and entered in the project window.
// Null (the function withdrawn and deleted, message 7231) when the energy
// cannot be calculated at an RPM.
CZuRpmFunc* BuildTargetEnergyRpmFunc(CAnalysisProject& project, CZuRpmResultData& result, const QString& target);
