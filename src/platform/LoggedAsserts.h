#pragma once
// Rules of the program broken while it runs, where ending the program
// would lose what the user made: the rule is logged as a critical message
// and counted, and the program goes on. The test programs fail the test in
// which one was logged (tests/support/TestMain.cpp), as they do for a
// dropped writer (platform/UnfinishedWrites.h).

// Logs the broken rule (a sentence saying what happened) and counts it.
void LogBrokenRule(const char* rule);
// How many were logged since the last call, and the last one's text.
struct BrokenRules {
    int count = 0;
    const char* last = nullptr;
};
BrokenRules TakeBrokenRules();
