#pragma once
// Links from the result tables to parts of the program that live above them:
// the display options and subsystem classes of the open project, the band
// set of the analysis project that holds a table, the power-contribution
// view and the 3-D model. The program installs these at start-up; without
// them the tables use neutral answers (no dB display, no A-weighting, no
// structure, no analysis band set, no view).
#include "platform/Types.h"

#include <QString>
#include <functional>

class CMElement;
class COctaveManager;

// What the open project answers for the result tables.
class IResultEnvironment {
public:
    virtual ~IResultEnvironment() = default;
    // The "HSS_ShowDataInDB" option of the open project (non-zero = dB).
    virtual BOOL GetShowDataInDB() const = 0;
    // The "WeightingFilter" option of the open project (1 = A-weighting).
    virtual int GetWeightingFilter() const = 0;
    // Whether the root project classes the subsystem as a structure.
    virtual BOOL IsStructure(const QString& subsystemName) const = 0;
    // Whether the root project classes the subsystem as an acoustic space.
    virtual BOOL IsAcoustic(const QString& subsystemName) const = 0;
};

// The environment in use; null when none is installed.
IResultEnvironment* ResultEnvironment();
// Installs an environment (not owned; null removes it); gives the previous one.
IResultEnvironment* SetResultEnvironment(IResultEnvironment* environment);

// The display options of a table cell as the open project gives them.
struct ResultDisplayOptions {
    BOOL showInDB = FALSE;
    BOOL aWeighting = FALSE;
    BOOL structure = FALSE;
};
ResultDisplayOptions GetResultDisplayOptions(const QString& subsystemName);

// Gives the band set of an element when it is an analysis project, else null.
using AnalysisBandSetHook = std::function<const COctaveManager*(const CMElement*)>;
void SetAnalysisBandSetHook(AnalysisBandSetHook hook);
// The band set of the nearest analysis project among the element's owners
// (the element itself excluded); null without one (the band look-ups then
// use the open project's band set).
const COctaveManager* FindAnalysisBandSet(const CMElement* element);

// Closes the power-contribution view opened for an element; TRUE when one was open.
using PowerContributionViewCloser = std::function<BOOL(CMElement*)>;
void SetPowerContributionViewCloser(PowerContributionViewCloser closer);
BOOL ClosePowerContributionView(CMElement* element);

// The 3-D model that a power-contribution table colours.
class IModelSubsystemHighlighter {
public:
    virtual ~IModelSubsystemHighlighter() = default;
    // Marks the model subsystem of that name (without wave suffix) for
    // highlighting; FALSE when the model has no such subsystem.
    virtual BOOL Highlight(const QString& subsystemName) = 0;
    // Gives the model subsystem the colour (components 0 to 1) and marks it
    // for highlighting; FALSE when the model has no such subsystem.
    virtual BOOL HighlightWithColor(const QString& subsystemName, float red, float green, float blue) = 0;
};
