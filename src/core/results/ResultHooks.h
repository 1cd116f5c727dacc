#pragma once
// What the result tables take from parts of the program that live above
// them: the display options and subsystem classes of the open project (see
// ResultEnvironment.h), the band set of the analysis project that holds a
// table (through the owner chain: IResultBandSetOwner,
// core/elements/ResultBandSetOwner.h). Without them the tables use neutral
// answers (no dB display, no A-weighting, no structure, no analysis band set).
#include "platform/Types.h"

#include <QString>

class CMElement;
class COctaveManager;

// The display options of a table cell as the open project gives them.
struct ResultDisplayOptions {
    BOOL showInDB = FALSE;
    BOOL aWeighting = FALSE;
    BOOL structure = FALSE;
};
ResultDisplayOptions GetResultDisplayOptions(const QString& subsystemName);

// The band set of the nearest owner of the element that is an
// IResultBandSetOwner (an analysis project; the element itself excluded);
// null without one (the band look-ups then
// use the open project's band set).
const COctaveManager* FindAnalysisBandSet(const CMElement* element);

