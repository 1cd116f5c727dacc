#pragma once
// What the result tables take from parts of the program that live above
// them (the display options and subsystem classes of the open project, the
// band set of the analysis project that holds a table), through the core's
// services. Without them the tables use neutral answers (no dB display, no
// A-weighting, no structure, no analysis band set).
#include "core/common/CoreServices.h"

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

