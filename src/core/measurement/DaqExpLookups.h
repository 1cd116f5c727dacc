#pragma once
// Look-ups and listings over the experiment groups and experiments of a DAQ
// project: the DAQ project's own operations of these names run these.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QString>

class CBaseProject;
class CCalcOptions;
class CSubsystemLPInfo;
class CVARNOExp;
class CZuSubsystemTable;

namespace DaqLookups {

// The first child group whose first and second subsystem names equal the
// two names (case-sensitive); null when a name is missing or none matches.
CVARNOExp* FindExperimentGroup(const CMElement* daq, const QString& first, const QString& second);
// FindExperimentGroup(first, the root project's target subsystem).
CVARNOExp* FindExperimentGroupFor(const CBaseProject* daq, const QString& first);
// Appends the checked experiments of every group (the list is not
// emptied); gives the list size.
int GetCheckedExperiments(const CMElement* daq, CMElementList& list);
// Empties the list, then the checked experiments of FindExperimentGroupFor(first).
int GetCheckedExperimentsFor(const CBaseProject* daq, const QString& first, CMElementList& list);
// Empties the list, then every checked experiment (at any depth) whose
// first or second subsystem is the name.
int GetCheckedExperimentsWithSubsystem(const CMElement* daq, const QString& name, CMElementList& list);
// Empties the table, then adds, in the order of the root's subsystem table,
// every subsystem with a checked experiment of its group; gives the count.
int GetMeasuredSubsystems(const CBaseProject* daq, CZuSubsystemTable& table);
// Adds the subsystems whose RPM function an experiment holds (second, then
// first, each once); gives the table's count.
int GetSubsystemsWithResults(const CMElement* daq, CZuSubsystemTable& table);
// Forwards the project's calculation options (replaced first by options
// when given) and a local-point entry to the checked experiments; lists in
// out those changed or lacking an RPM function of their subsystems.
int ApplyCalcOptionsToExperiments(const CMElement* daq, CCalcOptions& projectOptions, CMElementList& out,
                                  const CCalcOptions* options, const CSubsystemLPInfo* entry, BOOL force);

} // namespace DaqLookups
