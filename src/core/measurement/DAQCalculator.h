#pragma once
// Runs calculations over a list of acquisition experiments of one DAQ
// project and collects what failed:
//   - recalculation: every experiment's .daq file is read, its experiment
//     project calculates the result functions and the experiment stores
//     them (the .daq files are not written);
//   - re-averaging, for a project of imported universal files (kind 1):
//     the subsystem results are rebuilt from the stored local-point results
//     with the present local-point flags;
//   - sensor update: stored sensor records follow the sensor database, and
//     the changed files are written back.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QString>
#include <vector>

class CBaseProject;
class CDAQExperiment;

class CDAQCalculator {
public:
    // The code of an experiment whose calculation failed.
    static constexpr int kCalcFailed = 7;

    struct tagERRORINFO {
        int nCode = 0;
        QString strText;
    };

    explicit CDAQCalculator(CBaseProject* owner);
    virtual ~CDAQCalculator();

    void AddExperiments(const CMElementList& experiments);
    const CMElementList& GetExperiments() const { return m_experiments; }

    // Recalculation (owner kind 0) or re-averaging (kind 1); TRUE when no
    // error was recorded.
    BOOL Run();
    // Writes the error list as text under one header per code 0 to 7;
    // nothing for an empty path or when the file cannot be written.
    void WriteErrorFile(const QString& path) const;
    // FALSE when the progress sink reports a cancel, else TRUE.
    BOOL UpdateSensors();
    void AverageRpmFuncs(CDAQExperiment* experiment) const;
    void AverageOrderFuncs(CDAQExperiment* experiment) const;

    const std::vector<tagERRORINFO>& GetErrorList() const { return m_errors; }
    // The header of code c in the error file.
    static QString GetErrorHeader(int code);
    // The header an error of that code is filed under (0 to 7).
    static int HeaderIndexOf(int code);

private:
    BOOL Recalculate();
    BOOL Reaverage();
    void UpdateExperiment(CDAQExperiment* experiment);
    void AddError(int code, const QString& text) { m_errors.push_back({code, text}); }

    CBaseProject* m_pOwner;
    CMElementList m_experiments;
    std::vector<tagERRORINFO> m_errors;
};
