#pragma once
// The solution of the hybrid SEA power balance at one operating point: per
// band and subsystem the input power and the modal energy, with every loss
// factor, modal density and wave number taken from the model data it was
// made for (found again by its serial number).
//
// Units. The balance of band i is  omega A Em = P  with A the model's eta
// matrix at the model band m(i) of the band index map, omega = 2 pi times
// that model band's centre (the index value of the matrix's point), P the
// input powers in W and Em the modal energies in J per mode. The energy of a
// subsystem is E = Em n (n its modal density at the model band), in J.
//
// Children: "Input Power" (kind 3) and "Modal Energy" (kind 52), vector
// functions over the subsystem table with one point per band.
//
// Archive form (schema 15), after the data part: the model serial number,
// the reserved flag, then the band index map (a 32-bit count and the
// entries). Schema 14 holds a band set between the flag and the map, which
// replaces the data set's bands; schema 13 and older are refused.
#include "core/elements/ZuData.h"
#include "core/elements/ZuFunc.h"

#include <QString>
#include <vector>

class CHSEADominantPathData;
class CHSEAGeneralData;
class CHSEAPowerContribution;
class CMElementList;
class CModelProject;
class COctaveManager;
class CSEAModelData;

namespace HSEAResultIds {
constexpr UINT NoInputPower = 6015;
constexpr UINT NoModalEnergy = 6016;
constexpr UINT NoInputPowerData = 6131;
constexpr UINT EmptyInputPowerData = 7058; // set name
constexpr UINT NoModelData = 7100;         // serial number
constexpr UINT EnergyName = 7024;          // subsystem
constexpr UINT EnergyRatioName = 7025;     // second, first subsystem
constexpr UINT SplName = 7038;             // subsystem
constexpr UINT VibrationName = 7041;       // subsystem
constexpr UINT NoMass = 7073;              // subsystem
constexpr UINT NoVolume = 7076;            // subsystem
constexpr UINT NotInModel = 11611;         // subsystem
constexpr UINT PathNoInflow = 6056;
constexpr UINT PathLoop = 6057;
constexpr UINT PathEnd = 6058;
constexpr UINT PathInput = 6090;
} // namespace HSEAResultIds

class CHSEAResultData : public CZuData {
    DECLARE_SERIAL(CHSEAResultData)
public:
    static constexpr int kKind = 51;
    static constexpr int kKindInputPower = 3;
    static constexpr int kKindModalEnergy = 52;
    static constexpr int kKindEnergy = 5;
    static constexpr int kKindEnergyRatio = 57;
    static constexpr int kKindVibrationLevel = 53;
    static constexpr int kKindSpl = 54;
    static constexpr UINT kSchema = 15;
    // Air density 1.21 kg/m3, speed of sound 343 m/s, 1 / (2e-5 Pa)^2.
    static constexpr double kAirDensity = 1.21;
    static constexpr double kSoundSpeed = 343.0;
    static constexpr double kInversePressureRefSquared = 2.4999999999999995e9;
    // A loss factor over a modal density below this is no coupling.
    static constexpr double kCouplingFloor = 1e-15;

    // One band of a vector or square matrix function while it is solved.
    class CZuVecFuncEx : public CZuVecFunc {
    public:
        explicit CZuVecFuncEx(const CZuSubsystemTable* table) : CZuVecFunc(QString(), table, 1, nullptr, -1) {}
        // Copies n values (the subsystem count) into the point.
        void CopyBand(const double* values);
    };
    class CZuMatFuncEx : public CZuMatFunc {
    public:
        explicit CZuMatFuncEx(const CZuSubsystemTable* table) : CZuMatFunc(QString(), table, table, 1, nullptr, -1) {}
        // Copies an n x n matrix, row by row, into the point.
        void CopyBand(const double* values);
    };

    // No name, no children (a data set read from an archive).
    CHSEAResultData();
    // With a model: its subsystem table, its serial number and the two
    // children over the bands, whose points take the band centres. The bands
    // are a copy of the given band set, or of the model's without one. The
    // band index map is a copy of the given one, or the identity.
    CHSEAResultData(CSEAModelData* model, const COctaveManager* bands, const QString& name, CMElement* parent,
                    const std::vector<int>* bandIndexMap = nullptr);
    ~CHSEAResultData() override;

    int GetModelSerialNumber() const { return m_nModelSerial; }
    BOOL GetReservedFlag() const { return m_bReserved; }
    const std::vector<int>& GetBandIndexMap() const { return m_bandIndexMap; }
    void SetBandIndexMap(const std::vector<int>& map) { m_bandIndexMap = map; }

    // The children; message 6015 / 6016 when missing and asked for.
    CZuVecFunc* GetInputPower(BOOL showMessage) const;
    CZuVecFunc* GetModalEnergy(BOOL showMessage) const;
    // The SEA model data of the serial number: a direct child of the model
    // project above this data set, else any in the element tree it belongs
    // to; message 7100 when there is none and asked for.
    CSEAModelData* GetModelData(BOOL showMessage) const;
    // The model project above this data set (through its owners), or null.
    CModelProject* GetModelProject() const;

    // Loss factors and connections, asked of the model data.
    CMElement* ExtractClf(QString a, QString b) override;
    CMElement* ExtractIntrinsicDlf(QString name) override;
    CMElement* ExtractTotalDlf(QString name) override;
    CZuMatFunc* GetEtaMatrix(int flag) override;
    CZuVecFunc* GetModalDensity(int flag) override;
    CZuVecFunc* GetWaveNumber(int flag) override;
    int GetConnections(QString name, CZuSubsystemTable* list, UINT band, BYTE mask) override;
    BYTE IsConnected(QString a, QString b, UINT option) override;
    int UpdateConnectionInfo() override;

    // The band-by-band solve of  omega A Em = P  (the model is the source
    // when it is SEA model data, else the one of the serial number). 1 when
    // every band was solved; a band that fails ends the solve with 0 (bands
    // before it keep their new energies, the others their old ones). A band
    // index map entry that is not a band of the model fails it too.
    int UpdateAllData(CZuData* source, long flag, CObject* extra) override;

    // Takes the input powers (power kind 0 functions) of an input-power set;
    // without accumulate every other input power becomes 0. 0 for a set of
    // another type, a set without functions (message 7058) or a data set
    // without its input power vector.
    int AddInputPower(CHSEAGeneralData* set, BOOL accumulate);
    // AddInputPower with accumulate for every input-power set of the list;
    // 0 with message 6131 when none was taken.
    int ImportInputPowers(const CMElementList& list);
    // 1 W into the subsystem in every band, 0 elsewhere; 0 for an unknown name.
    int SetUnitInputPower(const QString& subsystem);

    // Quantities of the solved balance. An unknown subsystem shows message
    // 11611 and gives none.
    // Energy E = Em n of every band (data kind 5, named by string 7024);
    // with add, a child of that name is reused, else appended.
    CZuFunc* CalcEnergy(const QString& subsystem, BOOL add);
    // E of one band, in dB re 1 J when asked; kZuNoValue on failure.
    double GetSubsystemEnergy(const QString& subsystem, int band, BOOL decibels);
    // E(second) / E(first) per band (data kind 57, string 7025), always a child.
    CZuFunc* CalcEnergyRatio(const QString& first, const QString& second);
    // Sound pressure level of a cavity in dB re 20 uPa (data kind 54,
    // string 7038); message 7076 for a cavity without volume.
    CZuFunc* CalcSPL(const QString& subsystem, BOOL add);
    // Vibration level of a shell in dB re 1 m/s (data kind 53, string
    // 7041); message 7073 for a shell without mass.
    CZuFunc* CalcVibrationLevel(const QString& subsystem, BOOL add);
    // The dominant paths into the subsystem in a band (every band for -1).
    CHSEADominantPathData* CalcDominantPath(const QString& subsystem, int band, BOOL add);
    // The power contributions into the subsystem in a band (every band for -1).
    CHSEAPowerContribution* CalcPowerContribution(const QString& subsystem, int band, BOOL add);
    // The table is emptied and takes every subsystem with a non-zero input
    // power in some band, in vector order.
    void GetInputSubsystems(CZuSubsystemTable& table) const;
    // The net powers into subsystem a in band i: entry k < n from subsystem
    // k, entry n the input; direct and global couplings together. False
    // (no flows) when the balance's data are missing or do not fit.
    bool GetPowerFlows(int a, int band, std::vector<double>& flows);

    void Serialize(CArchive& ar) override;

private:
    struct Balance;
    // Gathers the data of the balance; false when something is missing or
    // does not fit (the model's tables and bands against this data set's).
    bool PrepareBalance(Balance& balance, bool needInput, bool needGlobalClfs);
    void Flows(const Balance& balance, int a, int band, std::vector<double>& flows) const;
    int SubsystemOrWarn(const QString& name) const;
    CZuFunc* NewFunction(const QString& name, int kind, BOOL add, bool reuse);

    int m_nModelSerial = 0;
    BOOL m_bReserved = TRUE;
    std::vector<int> m_bandIndexMap;
};
