#pragma once
// What the acquisition data management dialog and the view-data selection
// decide, without widgets: the rows of a group's experiments, the check
// flags kept when the dialog opens (written back by Cancel only to the
// experiments that are still in the group), the data-file check and the
// deletion of experiments without data file; the images of the view-data
// tree, the day test of "check by date" and the use flags applied per
// time stamp.
#include "platform/Time.h"
#include "platform/Types.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CBaseProject;
class CDAQExperiment;
class CMElement;
class CVARNOExp;

namespace DataManagementIds {
constexpr UINT DeleteQuestion = 6049;   // delete the experiments without data file?
constexpr UINT OptionsCaption = 6012;   // caption of the calculation-options sheet
constexpr UINT OrderTrackingOption = 6177;
} // namespace DataManagementIds

namespace ViewDataIds {
// Tooltips of the six buttons: check all, uncheck all, check used, check
// by date, properties, apply as use flags.
constexpr UINT ButtonTips[6] = {6026, 6212, 6196, 6045, 6203, 6007};
// Their icons.
constexpr UINT ButtonIcons[6] = {5007, 5035, 5032, 5010, 5028, 5004};
constexpr UINT ApplyQuestion = 6034;
} // namespace ViewDataIds

// "#%02d" with the number, the date as "%m/%d/%Y" and the comment.
QStringList DataManagementRowTexts(const CDAQExperiment& experiment);
// Whether the experiment's acquisition data file exists.
bool DaqDataFileExists(const CDAQExperiment& experiment);
// Whether the element is (still) a child of the group.
bool IsChildOf(const CMElement* group, const CMElement* element);

// The check flags of a group and its experiments at one moment.
class CDaqCheckSnapshot {
public:
    // Records the group's flag and every experiment child's.
    void Record(CVARNOExp& group);
    // Writes the flags back: the group's, and those of the recorded
    // experiments that are still children of the group.
    void Restore(CVARNOExp& group) const;
    // Whether the group's flag or a recorded experiment's that is still a
    // child of the group differs from the recorded one.
    bool Differs(const CVARNOExp& group) const;
    void Drop(const CMElement* element) { m_checks.erase(element); }
    bool Holds(const CMElement* element) const { return m_checks.count(element) != 0; }

private:
    std::map<const CMElement*, int> m_checks;
};

// Deletes the group's experiments whose data file is missing, each through
// the project (CBaseProject::DeleteElement; the group's own list without
// one), and drops them from the snapshot. Gives the number deleted.
int DeleteExperimentsWithoutFile(CVARNOExp& group, CDaqCheckSnapshot& snapshot, CBaseProject* project);

// The image index of an element in the view-data tree: a group its kind
// when its check is set, else 98 to 101 for kinds 72 to 75; an experiment
// 84 when used, else 102; any other element its kind.
int ViewDataImageIndex(const CMElement* element);
// Whether the time falls on that local day.
bool IsOnLocalDay(const CTime& time, const QDate& day);
// The experiments of the checked items in walk order with their item's
// check: the first of every time stamp gives its check, as use flag, to
// every experiment of that time stamp.
void ApplyUseFlagsByTimeStamp(const std::vector<std::pair<CDAQExperiment*, bool>>& items);
