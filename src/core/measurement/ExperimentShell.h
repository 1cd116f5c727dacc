#pragma once
// What the experiment documents ask of the application: their windows, the
// sampling progress form and the main window's command routing. The
// application installs it; without one no document opens and the other
// calls do nothing.
#include "core/projectbase/DataWriteConsent.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QStringList>

#include <vector>

class CDaqProject;
class CMElement;
class CMElementList;
class IDAQSystemDocument;

class IExperimentShell {
public:
    virtual ~IExperimentShell() = default;
    // A new document of a new measurement (run state 0); null when one is
    // already running a measurement and force is FALSE.
    virtual IDAQSystemDocument* NewDAQSystemDocument(BOOL force) = 0;
    // A new document to show a stored experiment (run state 1); null when
    // one already shows it.
    virtual IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement* experiment) = 0;
    // Destroys the sampling progress form of a run, when one is open.
    virtual void DestroyProgressForm() = 0;
    // Sends a command to the main window, routed through the command chain.
    virtual void SendMainWindowCommand(UINT id) = 0;
    // Whether the program is shutting down (the main window closes itself).
    virtual bool IsShuttingDown() const = 0;
    // Compares the measured data of the groups (after a measurement closes
    // without going on); nothing until the comparison is there.
    virtual void ShowExpDataComparison(CDaqProject*, const CMElementList&) {}
    // The open windows that hold changes not saved yet: each one's title
    // and data files (names in the open project's data folder), in window
    // order; none without windows.
    virtual std::vector<DataWriteOfWindow> WindowsWithUnsavedChanges() const { return {}; }
    // The open windows that show any of these data files (names in the open
    // project's data folder) and could not take their copy again from them
    // now (a new measurement): each one's title and data files, in window
    // order; none without windows.
    virtual std::vector<DataWriteOfWindow> WindowsThatCannotReadAgain(const QStringList&) const { return {}; }
    // Every open window that shows any of these data files, just written by
    // another part of the program, takes its copy again from its files (its
    // view kept as far as its elements are there still), so that neither
    // its next save nor a question about files changed on disk writes the
    // old copy back. A window that holds changes not saved yet is left as
    // it is. Done; or failed naming the windows that could not read their
    // files again, which were closed (they held nothing unsaved), with the
    // reader's messages after it.
    virtual CoreStatus ReadAgainWindowsShowing(const QStringList&) { return {}; }
};

// The shell in use, or null.
IExperimentShell* ExperimentShell();
// Installs the shell (not owned; null removes it); gives the one before.
IExperimentShell* SetExperimentShell(IExperimentShell* shell);
