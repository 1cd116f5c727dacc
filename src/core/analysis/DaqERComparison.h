#pragma once
// Measured energy ratios checked against the model: the energy of the
// root project's target subsystem computed three ways from the averaged
// measurements of a DAQ project, directly ("by Exp"), as the sum over the
// source subsystems of their measured energy times the measured
// source-to-target energy ratio ("by Speaker/Tapping ER"), and the same with
// the model's energy ratio ("by Model ER"); either over the model bands at
// one RPM of the target, or over the target's RPMs in one model band.
//
// The measured functions are over the DAQ project's bands, the comparison
// over the model's: each model band reads the DAQ band that holds its
// centre, and a model band that no DAQ band holds gives no point. A source
// is read at the target's RPM, on its own row of that RPM; a source without
// that RPM adds nothing there.
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CDaqProject;
class CModelProject;
class COctaveManager;
class COctaveManagerEx;
class CZuRpmFunc;
class IProjectRoot;

class CDaqERComparison {
public:
    enum Mode : int { kByRpm = 0, kByBand = 1 };

    struct Source {
        QString name;                         // the source subsystem of the root's table
        std::unique_ptr<CZuRpmFunc> function; // its averaged measurement, named by the name averaged
    };

    CDaqERComparison();
    ~CDaqERComparison();
    CDaqERComparison(const CDaqERComparison&) = delete;
    CDaqERComparison& operator=(const CDaqERComparison&) = delete;

    // Keeps the project, builds the model bands and their DAQ bands, and
    // averages the measurements of every source subsystem (or of its
    // symmetric counterpart) and of the target without messages. FALSE,
    // after message 7047 with the name, when one has no measurement; FALSE
    // without a message when there is no root or model project.
    BOOL SetData(CDaqProject* project);

    CDaqProject* GetDaqProject() const { return m_pProject; }
    const QString& GetTargetName() const { return m_strTarget; }
    const COctaveManagerEx* GetModelBands() const { return m_pModelBands.get(); }
    const COctaveManager* GetDaqBands() const { return m_pDaqBands; }
    // For every model band, the DAQ band that holds its centre; -1 for none.
    const std::vector<int>& GetBandMap() const { return m_bandMap; }
    const std::vector<Source>& GetSources() const { return m_sources; }
    const CZuRpmFunc* GetTargetFunction() const { return m_pTarget.get(); }

    // Computes mode 0 at RPM row `choice` of the target function, or mode 1
    // in model band `choice`. A pair without measured or model energy ratio
    // shows message 7120 or 7121 once and adds nothing.
    void Compute(int mode, int choice);
    int GetMode() const { return m_nMode; }
    int GetChoice() const { return m_nChoice; }
    // The value the points are computed at: the RPM (mode 0) or the model
    // band centre (mode 1); 0 when nothing was computed.
    double GetChoiceValue() const;

    // One entry per point: the band centre (mode 0) or the RPM (mode 1),
    // and the target energy by measurement, by measured ER and by model ER.
    const std::vector<double>& GetX() const { return m_x; }
    const std::vector<double>& GetExp() const { return m_exp; }
    const std::vector<double>& GetSpk() const { return m_spk; }
    const std::vector<double>& GetModel() const { return m_model; }

    // 10 log10(value / exp): NaN (no point) where exp is 0, 0 where value is 0.
    static double DifferenceDb(double value, double exp);
    // The energy per squared measured value of a subsystem: the mass of a
    // structure, the volume / 142355.29 of a cavity; 0 for a subsystem the
    // model data do not hold.
    double EnergyFactor(const QString& name) const;
    // The table of the last computation as text (tab-separated, "\n" ends).
    QString GetTableText() const;

private:
    // The averaged measurement of a subsystem, or null.
    std::unique_ptr<CZuRpmFunc> Average(const QString& name) const;
    // Per model band: the measured, respectively the model, energy ratio of
    // source to target; zeros (and the pair's message) when missing.
    std::vector<double> MeasuredER(const QString& source) const;
    std::vector<double> ModelER(const QString& source) const;
    bool TransmissionER(const QString& source, std::vector<double>& er) const;
    // factor x v^2 of the function's value at row and DAQ band, 0 outside.
    static double Energy(const CZuRpmFunc& f, int row, int daqBand, double factor);

    CDaqProject* m_pProject = nullptr;
    IProjectRoot* m_pRoot = nullptr;
    CModelProject* m_pModel = nullptr;
    QString m_strTarget;
    std::unique_ptr<COctaveManagerEx> m_pModelBands;
    const COctaveManager* m_pDaqBands = nullptr;
    std::vector<int> m_bandMap;
    std::vector<Source> m_sources;
    std::unique_ptr<CZuRpmFunc> m_pTarget;

    int m_nMode = kByRpm;
    int m_nChoice = -1;
    std::vector<double> m_x;
    std::vector<double> m_exp;
    std::vector<double> m_spk;
    std::vector<double> m_model;
};

namespace ERComparisonIds {
constexpr UINT NoMeasuredData = 7047;   // "%s" the subsystem
constexpr UINT NoMeasuredER = 7120;     // "%s" source, "%s" target
constexpr UINT NoModelER = 7121;        // "%s" source, "%s" target
} // namespace ERComparisonIds
