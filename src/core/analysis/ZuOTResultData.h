#pragma once
// The outcome of one energy-response solve of an order-tracking analysis:
// for every engine order one RPM result data set with that order's results
// over all RPM values. The per-order results are owned by the index (their
// owner is this data set, but they are not tree children); the quantities
// derived per order are made by the factories and hung under it.
//
// Archive form (schema 15): the data part, the entry count (32-bit), then
// per entry the order (double) and the RPM result data as an object.
// Schema 13 and 14 end with a band set that replaces the data set's; older
// schemas are refused.
#include "core/elements/OrderResultOwner.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuStdData.h"

#include <QString>
#include <memory>
#include <vector>

class CZuOTDpFunc;
class CZuOTFunc;
class CZuOTPcFunc;
class CZuRpmMultiVecFunc;
class CZuRpmResultData;

class CZuOTResultData : public CZuData, public IDataWriter, public IOrderResultOwner {
    DECLARE_SERIAL(CZuOTResultData)
public:
    static constexpr int kKind = 95;
    static constexpr UINT kSchema = 15;
    static constexpr UINT kOldestSchema = 13;

    CZuOTResultData();
    // Named "Result #<serial number>"; with a table, a copy of it becomes
    // the data set's subsystem table.
    CZuOTResultData(const CZuSubsystemTable* table, const QString& name, CMElement* parent, int kind, int bandType,
                    double startFreq, double endFreq);
    ~CZuOTResultData() override;

    // Appends an entry (the result's owner becomes this data set); -1 for
    // a null result, else its index.
    int AddOrderResult(double order, CZuRpmResultData* result);
    // Remove (last first) and delete every entry of exactly that order,
    // respectively holding that result.
    void RemoveOrder(double order);
    void RemoveResult(const CZuRpmResultData* result);
    int GetOrderCount() const { return static_cast<int>(m_entries.size()); }
    // Out of range: 0.0 and null.
    double GetOrder(int i) const;
    CZuRpmResultData* GetResultData(int i) const;
    // The first entry of exactly that order / holding that result: its
    // index (-1) or result (null).
    int GetOrderIndex(double order) const;
    CZuRpmResultData* FindResultData(double order) const;
    int GetResultIndex(const CZuRpmResultData* result) const;
    void SetBandSet(const COctaveManager& bands) { SetOctaveManager(bands); }

    // Adds the input subsystems of every order (see CZuRpmResultData) not
    // yet in the table, in the order found; gives the table's count.
    int GetInputSubsystems(CZuSubsystemTable& table, BOOL removeWaveSign) const;

    // Factories of the order-tracking functions: the parent is this data
    // set (the caller adds the orders and attaches them), the subsystem name
    // is stored and the gear factor is that of the analysis project above.
    // Null for an empty name.
    CZuOTFunc* CreateVibrationLevelFunc(const QString& subsystem);
    CZuOTFunc* CreateSplFunc(const QString& subsystem);
    CZuOTDpFunc* CreateDominantPathFunc(const QString& subsystem);
    CZuOTPcFunc* CreatePowerContributionFunc(const QString& subsystem);

    // Comparison functions among this data set's descendants (kinds 91 /
    // 92, respectively 104 / 105) with that subsystem name; null if none.
    CZuRpmMultiVecFunc* FindComparisonFunc(const QString& subsystem) const;
    CZuRpmMultiVecFunc* FindLevelComparisonFunc(const QString& subsystem) const;

    // Per entry "===== Order# <order> =====" and the entry's dump.
    int WriteData(CStdioFile* file, const QString& option) override;

    // The comparisons below hold one entry per order: the gear factor of
    // the analysis project above (0.0 without one).
    float GetOrderGearFactor() const override { return GearFactor(); }

    void Serialize(CArchive& ar) override;

private:
    float GearFactor() const;

    struct Entry {
        double order;
        std::unique_ptr<CZuRpmResultData> result;
    };
    std::vector<Entry> m_entries;
};
