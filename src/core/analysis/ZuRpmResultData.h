#pragma once
// The outcome of one energy-response solve of an RPM analysis: for every
// RPM value one hybrid SEA result with that speed's input powers and modal
// energies. The results are owned by the index (their owner is this data
// set, but they are not tree children); the quantities derived per RPM are
// made by the factories and hung under it as children.
//
// Archive form (schema 15): the data part, the entry count (32-bit), then
// per entry the RPM (double) and the result as an object. Schema 13 and 14
// end with a band set that replaces the data set's; older schemas are
// refused.
#include "core/elements/ZuData.h"
#include "core/elements/ZuStdData.h"

#include <QString>
#include <memory>
#include <vector>

class CHSEAResultData;
class CZuRpmDpFunc;
class CZuRpmFunc;
class CZuRpmMultiVecFunc;
class CZuRpmPcFunc;

namespace RpmResultIds {
constexpr UINT DominantPathName = 7023;      // subsystem
constexpr UINT PowerContributionName = 7036; // subsystem
constexpr UINT SplName = 7038;               // subsystem
constexpr UINT VibrationName = 7041;         // subsystem
} // namespace RpmResultIds

class CZuRpmResultData : public CZuData, public IDataWriter {
    DECLARE_SERIAL(CZuRpmResultData)
public:
    static constexpr int kKind = 90;
    static constexpr UINT kSchema = 15;
    static constexpr UINT kOldestSchema = 13;

    CZuRpmResultData();
    // Named "Result #<serial number>"; with a table, a copy of it becomes
    // the data set's subsystem table.
    CZuRpmResultData(const CZuSubsystemTable* table, const QString& name, CMElement* parent, int kind, int bandType,
                     double startFreq, double endFreq);
    ~CZuRpmResultData() override;

    // Appends an entry (the result's owner becomes this data set); -1 for
    // a null result, else its index.
    int AddRpmResult(double rpm, CHSEAResultData* result);
    int GetRpmCount() const { return static_cast<int>(m_entries.size()); }
    // Out of range: 0.0 and null.
    double GetRpm(int i) const;
    CHSEAResultData* GetResultData(int i) const;
    // Replaces the data set's bands.
    void SetBandSet(const COctaveManager& bands) { SetOctaveManager(bands); }

    // Adds every subsystem with an input power > 0 in some band at some RPM
    // (without its wave suffix when asked), in the order found, unless the
    // table holds it already; gives the table's count.
    int GetInputSubsystems(CZuSubsystemTable& table, BOOL removeWaveSign) const;

    // Factories of the functions derived per RPM: the parent is this data
    // set (the caller attaches them), the subsystem name is stored. The
    // three titled by a resource string give null for an empty name.
    CZuRpmFunc* CreateVibrationLevelFunc(const QString& subsystem);
    CZuRpmFunc* CreateRpmFunc(const QString& subsystem, const QString& title, int kind);
    CZuRpmDpFunc* CreateDominantPathFunc(const QString& subsystem);
    CZuRpmPcFunc* CreatePowerContributionFunc(const QString& subsystem);
    CZuRpmMultiVecFunc* CreateMultiVecFunc(const QString& subsystem, const QString& title, int kind);

    // The first multi-vector function among the element's descendants of
    // kind 91, else 92 (experiment comparisons), respectively 104, else
    // 105 (result comparisons), with that subsystem name; null if none.
    static CZuRpmMultiVecFunc* FindComparisonFunc(const CMElement* element, const QString& subsystem);
    static CZuRpmMultiVecFunc* FindLevelComparisonFunc(const CMElement* element, const QString& subsystem);

    // Per entry "<rpm> rpm:Input Power" with the band centres, a line per
    // subsystem, the same for the modal energies, then an empty line.
    int WriteData(CStdioFile* file, const QString& option) override;

    void Serialize(CArchive& ar) override;

private:
    std::vector<double> BandCentres() const;

    struct Entry {
        double rpm;
        std::unique_ptr<CHSEAResultData> result;
    };
    std::vector<Entry> m_entries;
};

// The first multi-vector function among the element's descendants of one of
// the kinds (searched kind by kind) with that subsystem name; null if none.
CZuRpmMultiVecFunc* FindMultiVecFuncOfKinds(const CMElement* element, const QString& subsystem, int firstKind,
                                            int secondKind);
