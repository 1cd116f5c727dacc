#pragma once
// The comparisons with measurement follow the measured data: while it
// lives, a measured result of an experiment that a calculation made again
// or removed is noted (its DAQ project and subsystem); Follow, called once
// the calculation has ended, has every analysis project over such a DAQ
// project make its comparisons of those subsystems again
// (CAnalysisProject::FollowMeasuredData), which tells the windows that
// show them.
#include "core/elements/ResultRemade.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CMElement;
class CVARNOProject;

class CMeasuredDataFollowing : public QObject {
    Q_OBJECT
public:
    // wake is told of the first change noted since the last Follow: the
    // program calls Follow once the calculation has ended.
    explicit CMeasuredDataFollowing(std::function<void(CMeasuredDataFollowing&)> wake);
    ~CMeasuredDataFollowing() override;

    // Whether a change waits for Follow.
    bool HasNoted() const { return !m_changed.empty(); }
    // Makes the comparisons of the root's analysis projects follow what was
    // noted, and forgets it; gives how many were replaced or went.
    int Follow(CVARNOProject& root);

private:
    void Note(CMElement* old);

    std::function<void(CMeasuredDataFollowing&)> m_wake;
    // The DAQ project (only compared, never used) and the measured subsystem.
    std::vector<std::pair<const CMElement*, QString>> m_changed;
    CResultRemadeListener m_listener;
};
