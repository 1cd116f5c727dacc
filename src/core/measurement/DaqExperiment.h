#pragma once
// One measurement run of a DAQ project: the experiment record, its own
// calculation options, number and check flag, and as children the results
// calculated from its measured data. The samples live in its .daq file.
#include "core/elements/MElement.h"
#include "core/results/CalcOptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CBaseProject;
class CExpInfo;
class CMultiVectorFunction;
class CTlxOmraChMgr;
class CZuRpmFunc;

namespace MeasurementIds {
constexpr UINT RpmCountName = 7086;   // name of the count-per-RPM-step result (ElementKind::CountPerRpmStep)
constexpr UINT OrderDataName = 7088;  // "%s": a subsystem name (ElementKind::OrderResponse)
} // namespace MeasurementIds

// Archive form (versionable schema 6): the element part, check, number,
// name, the experiment record as an object, the calculation options as an
// object, the project number.
// The subsystem of a measured result: of a band function, of an order or
// local-point function, of an RPM selector of them (empty for the count per
// RPM step, which is of none). Nothing for an element of another class.
// The one key by which a result is known to be of a subsystem.
std::optional<QString> MeasuredSubsystemOf(const CMElement& result);

class CDAQExperiment : public CMElement {
    DECLARE_SERIAL(CDAQExperiment)
public:
    static constexpr int kSchema = 6;

    CDAQExperiment();
    CDAQExperiment(const QString& name, CMElement* owner, int kind = ElementKind::Experiment);
    ~CDAQExperiment() override;

    int GetCheck() const { return m_nCheck; }
    void SetCheck(int check) { m_nCheck = check; }
    int GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = number; }
    int GetProjectNumber() const { return m_nProjectNumber; }
    void SetProjectNumber(int number) { m_nProjectNumber = number; }
    const QString& GetExpName() const { return m_strName; }
    void SetExpName(const QString& name) { m_strName = name; }
    // Element name = "%02d" of the number.
    void UpdateElementName();

    CExpInfo* GetExpInfo() const { return m_pExpInfo.get(); }
    CCalcOptions* GetCalcOptions() { return &m_calcOptions; }
    const CCalcOptions* GetCalcOptions() const { return &m_calcOptions; }
    QString GetFirstSubsystemName() const;
    QString GetSecondSubsystemName() const;
    // 0 for the first subsystem name, 1 for the second, else -1.
    int FindSubsystemIndex(const QString& name) const;
    CTlxOmraChMgr* GetChannelManager() const;

    // Takes the given options (when not null) and rebuilds the local-point
    // list: one entry per subsystem, every flag set, as many points as the
    // subsystem's sensor group has members.
    void SetLocalPointInfo(const CCalcOptions* options);
    // Stores copies of the results that belong to this experiment,
    // replacing older ones of the same kind and subsystem in their place
    // (one made again with the same values stays as it is; one made again
    // otherwise keeps the name of the one it replaces, and only a result
    // made for the first time takes the name the calculation gave it);
    // gives the size of the list. The project window is told of each
    // change in the order it happens. A result of a kind that has no key
    // here (see TakesResult) is not stored, and the unknown-result report
    // is told of it.
    int StoreResults(const CMElementList& results);
    // What StoreResults tells of a result whose kind it cannot key: a kind
    // the calculation makes that the key of its results does not know yet
    // would be dropped without a word. Without a report installed it is
    // written to the log as a warning. Gives the report installed before;
    // null removes it.
    using UnknownResultReport = std::function<void(const CMElement& result)>;
    static UnknownResultReport SetUnknownResultReport(UnknownResultReport report);
    // The same for the whole result of a calculation: a calculated result
    // held from an earlier calculation that this one did not make again
    // goes first when what it was made from changed (this calculation makes
    // results of its kind, or the run is read otherwise now, or other
    // orders are asked for); otherwise it stays.
    int ReplaceResults(const CMElementList& results);
    // Removes every calculated result (none is made from data that are no
    // longer held); gives how many went.
    int RemoveCalculatedResults();
    // Whether the result is one of the calculated results this experiment
    // keeps (its subsystems' band, local-point and order results, the
    // count per RPM step), known by its kind and subsystem, not its name.
    bool TakesResult(const CMElement& result) const;

    CZuRpmFunc* FindRpmFunc(const QString& name) const;
    CZuRpmFunc* GetFirstSubsystemRpmFunc() const { return FindRpmFunc(GetFirstSubsystemName()); }
    CZuRpmFunc* GetSecondSubsystemRpmFunc() const { return FindRpmFunc(GetSecondSubsystemName()); }
    CMElement* FindResult(const QString& name, int kind) const;
    CMElement* FindFirstSubsystemResult(int kind) const { return FindResult(GetFirstSubsystemName(), kind); }
    CMElement* FindSecondSubsystemResult(int kind) const { return FindResult(GetSecondSubsystemName(), kind); }
    CMultiVectorFunction* FindMultiVectorFunction(const QString& name) const;
    CMultiVectorFunction* FindFirstSubsystemMultiVector() const { return FindMultiVectorFunction(GetFirstSubsystemName()); }
    CMultiVectorFunction* FindSecondSubsystemMultiVector() const
    {
        return FindMultiVectorFunction(GetSecondSubsystemName());
    }

    // The DAQ project: the owner of the experiment's group.
    CBaseProject* GetDaqBaseProject() const;

    void Serialize(CArchive& ar) override;

private:
    // The held result the given one replaces, or null.
    CMElement* FindResultToReplace(const CMElement& result) const;
    void RemoveResults(const std::vector<CMElement*>& results);
    // Drops the averages of its group and of its DAQ project that were made
    // from one of these results (the ones replaced or removed, or new ones).
    void DropAverages(const std::vector<const CMElement*>& changed);

    int m_nCheck = 0;
    int m_nNumber = 0;
    int m_nProjectNumber = -1;
    QString m_strName;
    std::unique_ptr<CExpInfo> m_pExpInfo;
    CCalcOptions m_calcOptions;
};
