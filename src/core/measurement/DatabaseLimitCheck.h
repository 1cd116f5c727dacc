#pragma once
// The check of a DAQ project's measurements against the limits of an
// experimental database of MARLO: for every experiment the measured
// spectrum at the check RPM and the database's minimum and maximum at each
// of its frequencies, kept as a result function "Data Check [<subsystem>]"
// under the experiment.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>

#include <functional>
#include <vector>

class CDAQExperiment;
class CDaqProject;

namespace DatabaseCheckIds {
// The user stopped the check in the wait for MARLO's answer.
constexpr UINT Cancelled = 6171;
// The run compared no experiment (%s: the check RPM).
constexpr UINT NothingCompared = 7390;
// No model subsystem is mapped to a common name of the database.
constexpr UINT NothingMapped = 7391;
} // namespace DatabaseCheckIds
class CMARLOWrapper;
class CMultiVectorFunction;

// The moving-average width, in rows, that the check takes for an averaging
// range over RPM rows step RPM apart: range / step truncated toward zero,
// held to the int range (a typed range of 1e300 is a width past every
// row); 0 for a step of 0 or less or a range that is no number.
int AveragingWidthRows(double range, int step);

class CZuRpmFunc;

class CDatabaseLimitCheck {
public:
    // How the check reaches MARLO: open gives the shared client with the
    // file open (hidden), or null with the status that tells why (MARLO
    // does not run, the file does not open). close ends MARLO. The
    // application installs them; Set gives the access installed before.
    struct MarloAccess {
        std::function<CMARLOWrapper*(const QString& path, BOOL visible, CoreStatus& status)> open;
        std::function<void()> close;
    };
    static MarloAccess SetMarloAccess(MarloAccess access);
    static const MarloAccess& GetMarloAccess();

    // The name of the result function of a subsystem.
    static QString CheckFunctionName(const QString& subsystem);
    // The data kind of the result function.
    static constexpr int kKind = 110;

    // Runs the whole check. Fails with the message of opening when MARLO
    // cannot open the database; a cancel in the progress display fails
    // without a message (the display tells it), a cancel of the wait for
    // MARLO's answer with Cancelled. A cancelled check puts back every
    // value it had changed. A run without a mapped subsystem is done with
    // NothingMapped, one that compared no experiment with NothingCompared.
    CoreStatus Run(CDaqProject& project);
    // How many experiments the last run compared with the database.
    int GetComparedCount() const { return m_compared; }
    // Whether the last run stopped on the user's cancel.
    bool WasCancelled() const { return m_cancelled; }
    // Whether the last run changed what the project stores: a result
    // function made or written again, or the view settings of a measured
    // function. A cancelled run has put everything back.
    bool HasChangedProject() const { return m_changed; }
    // Ends the progress display and MARLO; called after Run in every case.
    void Close();

    void CheckExperiment(CDAQExperiment& experiment);
    // The common-name index of a model subsystem (-1 when none).
    int GetCommonNameIndex(const QString& subsystem) const;
    CMultiVectorFunction* GetCheckFunction(CDAQExperiment& experiment, CZuRpmFunc& function, const QString& subsystem, int row);
    void FillLimits(CMultiVectorFunction& function, int index);

private:
    // What the check changed in one experiment, to put it back on a cancel.
    struct Change {
        CDAQExperiment* experiment = nullptr;
        CZuRpmFunc* function = nullptr;
        int axisMode = 0;
        int averageWidth = 0;
        CMultiVectorFunction* result = nullptr;
        bool made = false;           // the result function was added by the check
        std::vector<double> values;  // the result's values before, column by column
    };
    CMultiVectorFunction* FindCheckFunction(CDAQExperiment& experiment, const QString& subsystem) const;
    void Undo();

    std::vector<Change> m_changes;
    bool m_cancelled = false;
    bool m_changed = false;
    int m_compared = 0;
    CDaqProject* m_project = nullptr;
    CMARLOWrapper* m_marlo = nullptr;
};
