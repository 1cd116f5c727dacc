/*
 * Holds the one installed callback in a function-local static, built on first use and empty until
 * set.
 */
#include "core/analysis/AnalysisWindowsCloser.h"

#include <utility>

namespace {
AnalysisWindowsCloser& Closer()
{
    static AnalysisWindowsCloser closer;
    return closer;
}
} // namespace

void SetAnalysisWindowsCloser(AnalysisWindowsCloser closer) { Closer() = std::move(closer); }
const AnalysisWindowsCloser& GetAnalysisWindowsCloser() { return Closer(); }
