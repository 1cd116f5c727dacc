#pragma once
// The analysis project: the child project that combines a DAQ project with
// the model, either per engine speed (RPM analysis, project type 0) or per
// engine order (order-tracking analysis, project type 1). It keeps the
// settings of the analysis (RPM points, identification options, orders,
// band set and the map of its bands onto the model's bands) and is the
// parent of every result of the analysis: the input-energy and input-power
// folders, the result data sets of the energy-response solve and the folder
// of SPL-by-single-input results.
//
// Archive form (schema 8), after the project base part:
//   the RPM options as an object (CRPMOptions)
//   the identification options as an object (CCalcIEOptions)
//   the project type (32-bit)
//   the order list in place
//   the order band width (single precision)
//   the DAQ project ID (32-bit)
//   the band index map: a 32-bit count, then the 32-bit entries
//   the band set in place (an empty one when the project has none)
// Schema 7 and older are refused with message 6099.
#include "core/analysis/CalcIEOptions.h"
#include "core/elements/ResultBandSetOwner.h"
#include "core/projectbase/BaseProject.h"
#include "core/results/CalcOptions.h"
#include "core/results/RPMOptions.h"
#include "platform/CoreStatus.h"

#include <QStringList>

#include <memory>
#include <vector>

class CArchive;
class CDaqProject;
class CHSEAModelData;
class CInputEnergyFolder;
class CInputPowerFolder;
class CMElementList;
class CModelProject;
class COctaveManager;
class COctaveManagerEx;
class CSPLsFolder;
class CZuData;
class CZuOTDpFunc;
class CZuOTFunc;
class CZuOTPcFunc;
class CZuOTResultData;
class CZuRpmDpFunc;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class CZuRpmPcFunc;
class CZuRpmResultData;
class CZuSubsystemTable;

namespace AnalysisIds {
constexpr UINT InputEnergyFolderName = 6092;
constexpr UINT InputPowerFolderName = 6096;
constexpr UINT SPLsFolderName = 6064;
constexpr UINT OldProject = 6099;
// "%s %g %g": the project, the end and the start of a range that gives no RPM.
constexpr UINT NoRpmInRange = 7773;
constexpr UINT NoRpmInList = 7774; // "%s": the project, whose RPM list is empty
// "%s %d %d": the project, the subsystems and the RPMs of the empty input
// energies made for external data (nothing computed).
constexpr UINT ExternalEnergiesEmpty = 7880;
// "%s": the project, whose input energies hold no value.
constexpr UINT NoInputEnergyValue = 7881;
} // namespace AnalysisIds

class CAnalysisProject : public CBaseProject, public IResultBandSetOwner {
    DECLARE_SERIAL(CAnalysisProject)
public:
    enum ProjectType : int { kRpmAnalysis = 0, kOrderTracking = 1 };
    static constexpr UINT kSchema = 8;
    static constexpr float kDefaultOrderBandWidth = 50.0f;

    CAnalysisProject();
    explicit CAnalysisProject(const QString& name);
    ~CAnalysisProject() override;

    // Settings.
    int GetProjectType() const { return m_nProjectType; }
    void SetProjectType(int type) { m_nProjectType = type; }
    int GetDAQProjectID() const { return m_nDAQProjectID; }
    void SetDAQProjectID(int id) { m_nDAQProjectID = id; }
    float GetOrderBandWidth() const { return m_fOrderBandWidth; }
    void SetOrderBandWidth(float width) { m_fOrderBandWidth = width; }
    void SetOrders(const COrderList& orders) { m_orders = orders; }
    COrderList& GetOrders() { return m_orders; }
    const COrderList& GetOrders() const { return m_orders; }
    void SetRPMOptions(const CRPMOptions& options) { *m_pRPMOptions = options; }
    CRPMOptions& GetRPMOptions() { return *m_pRPMOptions; }
    const CRPMOptions& GetRPMOptions() const { return *m_pRPMOptions; }
    // Done when the RPM settings give at least one RPM to compute at; else
    // failed with why nothing can be computed: the range's end lies below
    // its start, or the list is empty (an exclamation box).
    CoreStatus CheckRpmPoints() const;
    // Done when an input energy holds a value other than 0 (an input power
    // can be identified from it); else failed with why nothing can be
    // computed (an exclamation box).
    CoreStatus CheckInputEnergyValues() const;
    void SetIEOptions(const CCalcIEOptions& options) { *m_pIEOptions = options; }
    CCalcIEOptions& GetIEOptions() { return *m_pIEOptions; }
    const CCalcIEOptions& GetIEOptions() const { return *m_pIEOptions; }

    // The band set (owned; null drops it).
    void SetOctaveManager(COctaveManagerEx* bands);
    // The band set; without one, a copy of the DAQ project's band set is
    // made and kept. Null without either.
    COctaveManagerEx* GetOctaveManager() const;
    // The band set held, without making one.
    const COctaveManagerEx* PeekOctaveManager() const { return m_pBands.get(); }
    // The result tables below this project use its band set (GetOctaveManager).
    const COctaveManager* GetResultBandSet() const override;

    // The band index map: for each analysis band the index of the model band
    // of the same meaning. An empty map is built first.
    const std::vector<int>& GetBandIndexMap();
    // The map as held (not built).
    const std::vector<int>& PeekBandIndexMap() const { return m_bandIndexMap; }
    void SetBandIndexMap(const std::vector<int>& map) { m_bandIndexMap = map; }
    // Rebuilds the map from the band set and the model's band set; FALSE
    // (the map left empty) when either is missing.
    BOOL BuildBandIndexMap();

    // Lookups through the root project.
    // The analysed DAQ project: the root's child of the DAQ project ID when
    // it is a DAQ project; null otherwise.
    CDaqProject* GetDAQProject() const;
    // The root's model project, its hybrid model and its band set.
    CModelProject* GetModelProject() const;
    CHSEAModelData* GetModelData() const;
    const COctaveManager* GetModelOctaveManager() const;
    // The gear count of the DAQ project's acquisition settings; 0.0 without one.
    float GetGearFactor() const;

    // Names of the comparisons (with the subsystem) and the message of a
    // failed energy response of one source (with its name).
    static constexpr UINT kSplComparisonName = 7040;
    static constexpr UINT kVibrationComparisonName = 7042;
    static constexpr UINT kSingleResponseFailed = 7054;

    // Calculations on the analysis: the energy response of the identified
    // input powers, the functions derived from it per RPM (or per order)
    // and the comparisons. A subsystem name left empty stands for the root's
    // target subsystem; a name is taken with or without its wave suffix.
    // With add 1 a new function is appended to its data set (a child of the
    // same name leaves the project window and is deleted first) and entered
    // in the project window; with add 0 the caller owns it. The progress
    // pane is hidden again on every way out.

    // The result data set (RPM or order-tracking, by the project type) whose
    // input subsystems, without wave suffix, are the sources as a set; null
    // if none.
    CZuData* FindEnergyResponse(const CZuSubsystemTable& sources) const;
    // The energy response of the sources' input powers: the one found when
    // recompute is not 1; otherwise a new one, which replaces the one found.
    // Null when it cannot be calculated (the one found stays).
    CZuData* CalcEnergyResponse(const CZuSubsystemTable& sources, int add, int recompute);
    // Vibration level (dB re 1 m/s) of a shell at every RPM, respectively
    // for every order; null when an RPM fails.
    CZuRpmFunc* CalcVibrationLevel(CZuRpmResultData* data, const QString& subsystem, int add);
    CZuOTFunc* CalcVibrationLevelOT(CZuOTResultData* data, const QString& subsystem, int add);
    // SPL (dB re 20 uPa) of a cavity. The RPM form returns the data set's
    // SPL function of that subsystem, when it has one, unless recompute is
    // 1; then that one leaves the tree and is deleted (with add 0 too) and
    // a new one is made.
    CZuRpmFunc* CalcSPL(CZuRpmResultData* data, const QString& subsystem, int add, int recompute);
    CZuOTFunc* CalcSPLOT(CZuOTResultData* data, const QString& subsystem, int add, int recompute);
    // Dominant paths and power contributions into the subsystem. With an
    // order > 0 only the band holding the order frequency at each RPM is
    // calculated (none at an RPM whose order frequency no band holds);
    // otherwise every band. The order forms calculate the band of each order.
    CZuRpmDpFunc* CalcDominantPath(CZuRpmResultData* data, const QString& subsystem, double order, int add);
    CZuOTDpFunc* CalcDominantPathOT(CZuOTResultData* data, const QString& subsystem, int add);
    CZuRpmPcFunc* CalcPowerContribution(CZuRpmResultData* data, const QString& subsystem, double order, int add);
    CZuOTPcFunc* CalcPowerContributionOT(CZuOTResultData* data, const QString& subsystem, int add);
    // The measured level of the subsystem of an SPL or vibration-level
    // function next to the calculated one, hung under the function's data
    // set in place of an earlier one of that subsystem; null when the
    // function is not a result of a data set or nothing was measured.
    // The earlier comparison is announced as made again
    // (core/elements/ResultRemade.h): what shows it shows the new one.
    CZuRpmMultiVecFunc* CreateExpComparison(CZuRpmFunc* function);
    CZuRpmMultiVecFunc* CreateExpComparisonOT(CZuOTFunc* function);
    // The comparisons with measurement of these measured subsystems (names
    // without wave sign), whose measured results a calculation made again
    // or removed: each is made again from the measured data as they are
    // now, without a question (one that needs an answer, as an RPM range,
    // is not made), and takes the old one's place at the end of its data
    // set; the old one is announced as made again. One that cannot be made
    // again goes, announced without a replacement. One that comes out the
    // same stays as it is. Gives how many were replaced or went.
    int FollowMeasuredData(const QStringList& subsystems);
    // The SPL of the target due to each source alone (an RPM or an order
    // multi-vector function in the SPL folder); an earlier result for the
    // same target and sources is returned as it is. Message 7054 when the
    // energy response of a source fails.
    CMElement* CalcSPLBySingleInput(const QString& target, const CZuSubsystemTable& sources, int recompute);
    // An SPL or vibration-level function of this project next to the same
    // quantity calculated on a result data set of another analysis project
    // (column 0 the other, column 1 this one; +infinity where the other has
    // no value), hung under the function's data set in place of an earlier
    // comparison of that subsystem.
    CZuRpmMultiVecFunc* CompareResult(CZuRpmFunc* function, CZuRpmResultData* other);
    CZuRpmMultiVecFunc* CompareResultOT(CZuOTFunc* function, CZuOTResultData* other);

    // Folders. Find: the direct child of the folder's name and class, or
    // null. Create: a new folder appended as a child and entered in the
    // project window.
    CInputEnergyFolder* FindInputEnergyFolder() const;
    CInputEnergyFolder* CreateInputEnergyFolder();
    CInputPowerFolder* FindInputPowerFolder() const;
    CInputPowerFolder* CreateInputPowerFolder();
    CSPLsFolder* FindSPLsFolder() const;
    CSPLsFolder* CreateSPLsFolder();

    // The subsystems of the input-energy / input-power folder, and the
    // functions of the input-power folder; the table or list is emptied
    // first. Each gives the count, 0 without the folder.
    int GetInputEnergySubsystems(CZuSubsystemTable& table) const;
    int GetInputPowerSubsystems(CZuSubsystemTable& table) const;
    int GetInputPowerFunctions(CMElementList& list) const;

    // Input energies and input powers (AnalysisProjectInput.cpp).
    // With a DAQ project the input energies of the subsystems first, then
    // their input powers (revised when revise is 1); 1 on success.
    int CalcInputIdentification(const CZuSubsystemTable& subsystems, int redoAll, int revise);
    // The measured energies of the subsystems into the input-energy folder
    // (made when missing); with redoAll 0 the subsystems the folder holds
    // are left as they are. A moving average in sweep mode moves the RPM
    // range to the points it keeps. 1 on success (nothing to do included).
    int CalcInputEnergy(const CZuSubsystemTable& subsystems, int redoAll);
    // The input powers of the subsystems (null: every subsystem of the
    // input-energy folder) into the input-power folder (made when missing);
    // with redoAll 0 those the folder holds are left out. Non-zero on
    // success; 0 without the input-energy folder or when the
    // identification fails.
    int CalcInputPower(const CZuSubsystemTable* subsystems, int redoAll, int revise);
    // Input energies of 0 J for the subsystems, for external data to be
    // pasted into.
    void CalcInputEnergyFromExternalData(const CZuSubsystemTable& subsystems);

    // Removes every child except the input-energy and input-power folders,
    // last first: each is taken out of the project window, then deleted.
    void ClearResults();
    // The children ClearResults removes, in child order; gives their count.
    int GetResults(CMElementList& list) const;

    // The analysis project that holds the element: the element itself or
    // the nearest one among its owners; null without one.
    static CAnalysisProject* FindOwningProject(const CMElement* element);

    void Serialize(CArchive& ar) override;

private:
    // The two option records are the objects read from an archive (kept,
    // not copied, so that nothing the archive read is freed while it reads).
    std::unique_ptr<CRPMOptions> m_pRPMOptions;
    std::unique_ptr<CCalcIEOptions> m_pIEOptions;
    COrderList m_orders;
    mutable std::unique_ptr<COctaveManagerEx> m_pBands;
    std::vector<int> m_bandIndexMap;
    std::int32_t m_nProjectType = kRpmAnalysis;
    float m_fOrderBandWidth = kDefaultOrderBandWidth;
    std::int32_t m_nDAQProjectID = -1;
};
