/*
 * Counts broken rules in one atomic and keeps the latest text's pointer in another, uncopied,
 * until TakeBrokenRules empties both.
 */
#include "platform/LoggedAsserts.h"

#include <QtGlobal>
#include <atomic>

namespace {
std::atomic<int> g_brokenRules{0};
std::atomic<const char*> g_lastBrokenRule{nullptr};
} // namespace

void LogBrokenRule(const char* rule)
{
    qCritical("Broken rule: %s", rule);
    g_lastBrokenRule = rule;
    ++g_brokenRules;
}

BrokenRules TakeBrokenRules()
{
    return BrokenRules{g_brokenRules.exchange(0), g_lastBrokenRule.exchange(nullptr)};
}
