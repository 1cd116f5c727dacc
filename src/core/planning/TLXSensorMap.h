#pragma once
// One experiment plan of the multi-slot acquisition system: for each of the
// 256 channel positions (row = slot x 8 + chain position x 2 + channel) the
// unit there, the sensor wired to it and the subsystem that sensor
// measures, with the plan's name and comment.
#include "platform/CoreStatus.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/TLXOmraList.h"

#include <QString>
#include <QStringList>
#include <vector>

class CArchive;
class CSensorAssignment;
class CZuSubsystemTable;

// One channel row of a plan.
struct tagSENSORMAP {
    std::int32_t nSlot = 0;
    QString strUnit;
    std::int32_t nChannel = 0;
    QString strSensor;
    QString strSubsystem;
    // Set when this map object placed the row by AddSubsystem; never stored.
    std::int32_t nHighlight = 0;
    friend bool operator==(const tagSENSORMAP&, const tagSENSORMAP&) = default;
};

class CTLXSensorMap : public CExpPlan {
    DECLARE_SERIAL(CTLXSensorMap)
public:
    // Built from the unit list, or without one (every unit text empty, the
    // counts 32 slots and 128 units, system number 0).
    explicit CTLXSensorMap(const CTLXOmraList* list = nullptr) { Build(list); }
    ~CTLXSensorMap() override = default;
    // Copies name, comment, reserved text, system number and the rows'
    // slot, unit, channel, sensor and subsystem; each row keeps its own
    // highlight; the rows are enlarged to the other's count, never shrunk.
    // The used-slot and unit counts stay.
    CTLXSensorMap& operator=(const CTLXSensorMap& other);
    CTLXSensorMap(const CTLXSensorMap&) = delete;

    // The rows of every slot, position and channel from the list; the
    // counts and the system number from it.
    void Build(const CTLXOmraList* list);
    // Recomputes every row's slot, channel and unit from the list and takes
    // its counts and system number; sensors, subsystems and highlights
    // stay. Without a list only the counts become 32 and 128.
    void Relink(const CTLXOmraList* list);

    // Ignored out of range.
    void SetRowSensor(int row, const QString& text) override;
    void SetRowSubsystem(int row, const QString& text) override;
    // Places the record's local points on free rows, each subsystem from the
    // first channel of a unit and never sharing a unit with another. TRUE
    // when the plan has the subsystem already or when the free channels
    // were enough; FALSE (nothing changed) otherwise.
    BOOL AddSubsystem(const CSensorAssignment& assignment, int index) override;
    void RemoveSubsystem(const QString& name) override;
    BOOL HasSubsystem(const QString& name) const override;
    // Exchanges sensor, subsystem and highlight of two rows (a row out of
    // range leaves both alone).
    void SwapRows(int a, int b) override;
    int GetSubsystemTable(CZuSubsystemTable& table) const override;
    // The channels of the registered units: unit count x 2.
    int GetRowCount() const override { return m_nUnitCount * CTLXOmraList::kChannels; }
    // Used rows: sensor and subsystem set; a channel-1 row also counts when
    // its unit's channel-0 row is used.
    int GetUsedRowCount() const override;

    // The rows held (256 for a built map).
    int GetRowArraySize() const { return static_cast<int>(m_rows.size()); }
    const std::vector<tagSENSORMAP>& Rows() const { return m_rows; }
    BOOL GetRow(int index, tagSENSORMAP& row) const;
    // The first row of the unit text and channel; -1 when none.
    int FindRow(const QString& unit, int channel) const;
    BOOL GetRowByUnit(const QString& unit, int channel, tagSENSORMAP& row) const;
    void SetRowUnit(int index, const QString& unit, int channel);
    void SetRowSensorByUnit(const QString& unit, int channel, const QString& text);
    void SetRowSubsystemByUnit(const QString& unit, int channel, const QString& text);
    void SetRowHighlight(int index, int highlight);

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetComment() const { return m_strComment; }
    void SetComment(const QString& text) { m_strComment = text; }
    const QString& GetReservedText() const { return m_strReserved; }
    void SetReservedText(const QString& text) { m_strReserved = text; }
    int GetSystemNo() const { return m_nSystemNo; }
    int GetUsedSlotCount() const { return m_nUsedSlotCount; }
    int GetUnitCount() const { return m_nUnitCount; }
    int GetUsedUnitCount() const { return GetUsedRowCount() / CTLXOmraList::kChannels; }

    // Re-flows the local points of every subsystem of the plan in unit order.
    void RefreshSensorNames(const CSensorAssignment& assignment);
    // Re-flows one record's local points over the units of its subsystem.
    void RefreshSubsystemSensors(const CSensorAssignment& assignment, int index);
    // Makes the subsystem's rows carry the sensor IDs in order, taking free
    // rows for IDs beyond its rows. Fails with message 7123 (plan name,
    // subsystem), the plan unchanged, when the free rows are too few.
    static constexpr UINT kNoRoomMessage = 7123;
    CoreStatus AssignSensorList(const QString& subsystem, const QStringList& sensors);

    // Reserved text, name, comment, system number, a 32-bit row count and
    // per row slot, unit, channel, sensor and subsystem. A schema-1 plan has
    // no system number (0).
    void Serialize(CArchive& ar) override;

private:
    bool Valid(int row) const { return row >= 0 && row < GetRowArraySize(); }
    static bool Used(const tagSENSORMAP& r) { return !r.strSensor.isEmpty() && !r.strSubsystem.isEmpty(); }

    int m_nUsedSlotCount = CTLXOmraList::kSlots;
    int m_nUnitCount = CTLXOmraList::kSlots * CTLXOmraList::kPositions;
    int m_nSystemNo = 0;
    std::vector<tagSENSORMAP> m_rows;
    QString m_strReserved;
    QString m_strName;
    QString m_strComment;
};
