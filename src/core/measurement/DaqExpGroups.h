#pragma once
// An experiment group: the acquisition experiments of one pair of measured
// subsystems (a first subsystem and, as a rule, the target subsystem).
#include "core/elements/MElement.h"

#include <QString>
#include <vector>

class CArchive;
class CBaseProject;
class CCalcOptions;
class CDAQExperiment;
class CExpInfo;
class CRPMOptions;

namespace MeasurementIds {
constexpr UINT GroupName = 7048;   // "%s %s %s": pair label, first, second subsystem
constexpr UINT PairLabel = 7049;   // "%d %d": indices of the first and second subsystem
} // namespace MeasurementIds

// Archive form (versionable schema 2): the element part, check, experiment
// counter, pair label, second subsystem name, first subsystem name.
class CVARNOExp : public CMElement {
    DECLARE_SERIAL(CVARNOExp)
public:
    static constexpr int kSchema = 2;

    CVARNOExp();
    CVARNOExp(const QString& name, CMElement* owner, int kind);
    ~CVARNOExp() override;

    // The element kind of a group from the structure answers (1 structural,
    // 0 not) on the first and second subsystem: ElementKind::GroupStructureStructure
    // to GroupAcousticAcoustic, 0 for any other answer, -1 when a name is missing.
    static int GroupKind(bool namesPresent, int firstIsStructure, int secondIsStructure);

    // A new group of the pair for a DAQ project, not yet added: named by
    // string 7048 with the pair label (string 7049 with the two indices in
    // the model project's subsystem table) and the two names. Null when a
    // name is missing or not a model subsystem, or without a model project.
    static CVARNOExp* CreateGroup(CBaseProject* daqProject, const QString& first, const QString& second);
    // A new experiment of this group, not yet added: the next number, the
    // DAQ project's ID, the pair label, a copy of the record, and the given
    // calculation options (the DAQ project's) with the two local-point entries.
    CDAQExperiment* CreateExperiment(const CExpInfo& record, const CCalcOptions* projectOptions);
    // The same with the calculation options of the group's DAQ project.
    CDAQExperiment* CreateExperiment(const CExpInfo& record);

    int GetCheck() const { return m_nCheck; }
    void SetCheck(int check) { m_nCheck = check; }
    int GetExperimentCounter() const { return m_nCounter; }
    void SetExperimentCounter(int counter) { m_nCounter = counter; }
    const QString& GetPairLabel() const { return m_strPairLabel; }
    void SetPairLabel(const QString& label) { m_strPairLabel = label; }
    const QString& GetFirstSubsystemName() const { return m_strFirst; }
    void SetFirstSubsystemName(const QString& name) { m_strFirst = name; }
    const QString& GetSecondSubsystemName() const { return m_strSecond; }
    void SetSecondSubsystemName(const QString& name) { m_strSecond = name; }

    // Appends the children whose check is 1; gives the list size.
    int GetCheckedExperiments(CMElementList& list) const;
    // The first child experiment of that number, or null.
    CDAQExperiment* FindExperiment(int number) const;
    // The highest number among the child experiments (0 without).
    int GetMaxExperimentNumber() const;

    // The last averaged result (owned; may be null). Setting one records
    // the experiments checked at that moment as those it was made from.
    CMElement* GetAveragedResult() const { return m_pAveraged; }
    void SetAveragedResult(CMElement* result);
    // Whether the averaged result held was made while that experiment was
    // checked (false without one).
    bool AverageMadeFromExperiment(const CMElement* experiment) const;
    // Averages of the named subsystem over the group's checked experiments;
    // the group keeps the result (the previous one deleted).
    CMElement* AverageExperimentData(const QString& subsystem, BOOL interactive, CRPMOptions* options = nullptr);
    CMElement* AverageExperimentDataOT(const QString& subsystem, BOOL interactive);

    void Serialize(CArchive& ar) override;

private:
    int m_nCheck = 1;
    int m_nCounter = 0;
    QString m_strPairLabel;
    QString m_strSecond;
    QString m_strFirst;
    CMElement* m_pAveraged = nullptr;
    // The experiments checked when m_pAveraged was made; compared only.
    std::vector<const CMElement*> m_averagedFrom;
};
