#pragma once
// What the result tables take from parts of the program that live above
// them: the display options and subsystem classes of the open project (see
// ResultEnvironment.h), the band set of the analysis project that holds a
// table. Without them the tables use neutral answers (no dB display, no
// A-weighting, no structure, no analysis band set).
#include "platform/Types.h"

#include <QString>
#include <functional>

class CMElement;
class COctaveManager;

// Gives the band set of an element when it is an analysis project, else null.
using AnalysisBandSetHook = std::function<const COctaveManager*(const CMElement*)>;
AnalysisBandSetHook SetAnalysisBandSetHook(AnalysisBandSetHook hook);
const AnalysisBandSetHook& GetAnalysisBandSetHook();

// The display options of a table cell as the open project gives them.
struct ResultDisplayOptions {
    BOOL showInDB = FALSE;
    BOOL aWeighting = FALSE;
    BOOL structure = FALSE;
};
ResultDisplayOptions GetResultDisplayOptions(const QString& subsystemName);

// The band set of the nearest analysis project among the element's owners
// (the element itself excluded); null without one (the band look-ups then
// use the open project's band set).
const COctaveManager* FindAnalysisBandSet(const CMElement* element);

