#pragma once
// Identification of the input powers of the measured subsystems from their
// measured energies.
//
// The unit-input energy matrix holds, per model band, the energy (J) of
// every measured subsystem r when 1 W goes into measured subsystem c: the
// model's cached 1 W response of c (modal energy) times the modal density
// of r. Per RPM (or per RPM of every order) and analysis band the system
// matrix x powers = measured energies is solved at the model band that holds
// the band's centre; the solution is the input power in W. A band that no
// model band holds keeps 0. The systems of one model band are solved with
// one factorisation.
//
// Revision: subsystems whose power at the middle RPM row comes out 0 or
// negative get the coupling loss factor of their top inflow lowered by the
// revision rate, pass after pass, until their power is positive and changed
// by less than 1 dB in the last pass (at most 50 passes); the system is
// then solved again at every RPM for that model band. The model's loss
// factors stay revised. Problems are collected (7050, 7043, 7094) and shown
// together at the end.
#include "core/elements/MElement.h"
#include "core/elements/ZuStringList.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CAnalysisProject;
class CHSEAModelData;
class COctaveManagerEx;
class CZuData;
class CZuMatFunc;
class CZuRpmFunc;

namespace InputPowerIds {
constexpr UINT SolveFailed = 7050;      // band label
constexpr UINT CheckFailed = 7043;      // tolerance (%), subsystem, band label, energy ratio
constexpr UINT NotConverged = 7094;     // passes, subsystem, band label
} // namespace InputPowerIds

class CInputPowerCalculator {
public:
    // The settings value that holds the revision rate (as text).
    static constexpr const char* kReviseRateValue = "IPReviseRate";
    static constexpr double kDefaultReviseRate = 0.95;
    static constexpr int kMaxRevisionPasses = 50;
    // A revised power is accepted when it changed by less than this (dB).
    static constexpr double kAcceptDecibels = 1.0;
    // The energy check of an accepted power: calculated / measured within
    // 1 +- this many percent.
    static constexpr double kCheckPercent = 1.0;

    enum FunctionKind : int { kRpmFunctions = 0, kOrderFunctions = 1, kOtherFunctions = 255 };

    explicit CInputPowerCalculator(CAnalysisProject* project);
    virtual ~CInputPowerCalculator();
    CInputPowerCalculator(const CInputPowerCalculator&) = delete;
    CInputPowerCalculator& operator=(const CInputPowerCalculator&) = delete;

    // The measured energy functions, one per subsystem (not owned).
    void SetInputEnergies(const CMElementList& energies) { m_inputEnergies = energies; }
    void SetModelData(CHSEAModelData* model) { m_pModel = model; }
    void SetFunctionKind(int kind) { m_nKind = kind; }
    void SetGearFactor(float gear) { m_fGearFactor = gear; }
    void SetBandSet(const COctaveManagerEx* bands) { m_pBands = bands; }
    void SetRevise(int revise) { m_nRevise = revise; }

    // Identifies the powers into the project's input-power folder (made when
    // missing) and revises them when asked. 1 on success; 0 (without a
    // message) when there are no energies, a subsystem is not in the model,
    // the energies do not share their RPM rows, or a matrix or a system
    // cannot be solved. The revision's outcome does not change the result.
    int Calculate();

    // The revision rate: the settings text "IPReviseRate" read as a number
    // when it is a positive one, else 0.95.
    static double ReadReviseRate();
    double GetReviseRate() const { return m_dReviseRate; }
    // The model names (with wave suffix) of the measured subsystems.
    const CZuSubsystemTable& GetSubsystems() const { return m_subsystems; }

private:
    // One measured system: an RPM row and a column (an analysis band, or an
    // order index).
    struct Case {
        int row;
        int column;
    };
    // The measured energy of energy function s in a case.
    using Measured = std::function<double(int s, const Case& c)>;

    bool BuildSubsystems();
    // Fills the matrix at every model band, or at the one band given.
    bool BuildMatrix(int modelBand, bool showProgress);
    // Solves the cases at model band m; out holds one answer (one value per
    // table subsystem) per case, in case order.
    bool SolveCases(int m, const std::vector<Case>& cases, const Measured& measured, std::vector<double>& out);
    int ModelBandOf(int analysisBand) const;

    bool IdentifyRpm(std::vector<CZuRpmFunc*>& powers);
    bool IdentifyOrders(std::vector<std::vector<CZuRpmFunc*>>& perOrder);
    void ReviseRpm(const std::vector<CZuRpmFunc*>& powers);
    void ReviseOrders(const std::vector<CZuRpmFunc*>& powers);
    // Revises the listed subsystems (table indices) at one row and analysis
    // band; false when a system could not be solved.
    bool ReviseBand(int row, int band, int m, std::vector<int> listed, const std::vector<CZuRpmFunc*>& powers,
                    const Measured& measured, QStringList& messages);
    // The energy response at one row and analysis band for the powers.
    std::unique_ptr<CZuData> Respond(const std::vector<CZuRpmFunc*>& powers, int row, int band) const;
    QString BandLabel(int band) const;

    CAnalysisProject* m_pProject = nullptr;
    int m_nKind = kOtherFunctions;
    float m_fGearFactor = 1.0f;
    CMElementList m_inputEnergies;
    CHSEAModelData* m_pModel = nullptr;
    CZuSubsystemTable m_subsystems;
    const COctaveManagerEx* m_pBands = nullptr;
    std::unique_ptr<CZuMatFunc> m_pMatrix;
    double m_dReviseRate = kDefaultReviseRate;
    int m_nRevise = 1;
};
