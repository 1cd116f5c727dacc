#pragma once
// Experiment plans of the pre-processing workflow: per channel row, which
// sensor is placed for which subsystem (CHALVExpPlan behind the abstract
// CExpPlan), and the plan list with the channel-table layout in which plans
// are shown and exported (CHALVExpPlanList).
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CSensorAssignment;
class CZuSubsystemTable;

namespace PlanningIds {
constexpr UINT ReassignNoRoom = 7123; // "%s", "%s": the plan's name and the subsystem's
// The planning workbook.
constexpr UINT SheetNotFound = 7521; // "%s": the sheet the workbook lacks
constexpr UINT InvalidChannelCount = 7522;
constexpr UINT InvalidSlotCount = 7523;
// Below 7522 and 7523: the workbook, the cell's text (and the most channels there can be).
constexpr UINT ChannelCountOutsideBounds = 7604;
constexpr UINT SlotCountBelowOne = 7605;
constexpr UINT WorkbookNotRead = 7524; // "%s": the file; the reason is the detail
constexpr UINT WorkbookNotWritten = 7525; // "%s": the file; the reason is the detail
} // namespace PlanningIds

// A plan name: the base when it is not taken; otherwise "%s %d" with the
// base (or "Plan" without one) and the first number from 1 not taken.
QString UniquePlanName(const QString* base, const std::function<bool(const QString&)>& taken);

// Makes the rows of a subsystem carry the sensor IDs in order: its rows
// take them while they last (its further rows are freed), then rows
// without a sensor or a subsystem take the rest for it. False, the rows
// as before, when the rows run out first.
template <class Row>
bool ReflowSubsystemSensors(std::vector<Row>& rows, const QString& subsystem, const QStringList& sensors)
{
    const std::vector<Row> saved = rows;
    qsizetype next = 0;
    for (Row& r : rows) {
        if (r.strSubsystem != subsystem)
            continue;
        if (next < sensors.size()) {
            r.strSensor = sensors[next++];
        } else {
            r.strSensor.clear();
            r.strSubsystem.clear();
        }
    }
    for (Row& r : rows) {
        if (next >= sensors.size())
            break;
        if (r.strSubsystem.isEmpty() || r.strSensor.isEmpty()) {
            r.strSubsystem = subsystem;
            r.strSensor = sensors[next++];
        }
    }
    if (next < sensors.size()) {
        rows = saved;
        return false;
    }
    return true;
}

// One channel row of a plan.
struct tagHALV_SENSORMAP {
    std::int32_t nRow = 0;
    QString strSensor;
    QString strSubsystem;
    QString strThird;
    QString strInputMode;
    std::int32_t nValue = -1;
    friend bool operator==(const tagHALV_SENSORMAP&, const tagHALV_SENSORMAP&) = default;
};

class CExpPlan : public CObject {
public:
    virtual void SetRowSensor(int row, const QString& text) = 0;
    virtual void SetRowSubsystem(int row, const QString& text) = 0;
    virtual BOOL AddSubsystem(const CSensorAssignment& assignment, int index) = 0;
    virtual void RemoveSubsystem(const QString& name) = 0;
    virtual BOOL HasSubsystem(const QString& name) const = 0;
    virtual void SwapRows(int a, int b) = 0;
    virtual int GetSubsystemTable(CZuSubsystemTable& table) const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetUsedRowCount() const = 0;
};

class CHALVExpPlan : public CExpPlan {
    DECLARE_SERIAL(CHALVExpPlan)
public:
    static constexpr BYTE kVersion = 2;

    CHALVExpPlan() = default;
    explicit CHALVExpPlan(int rowCount) { InitRows(rowCount); }

    void SetRowSensor(int row, const QString& text) override;
    void SetRowSubsystem(int row, const QString& text) override;
    // Places the sensors of the assignment's record in free rows with input
    // mode "ICP". TRUE when the plan has the subsystem already or when there
    // were as many free rows as sensors; FALSE (nothing changed) otherwise.
    BOOL AddSubsystem(const CSensorAssignment& assignment, int index) override;
    void RemoveSubsystem(const QString& name) override;
    BOOL HasSubsystem(const QString& name) const override;
    void SwapRows(int a, int b) override;
    int GetSubsystemTable(CZuSubsystemTable& table) const override;
    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    int GetUsedRowCount() const override;
    int GetFreeRowCount() const;

    void InitRows(int n);
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetComment() const { return m_strComment; }
    void SetComment(const QString& text) { m_strComment = text; }
    const QString& GetFirstText() const { return m_strFirst; }
    void SetFirstText(const QString& text) { m_strFirst = text; }

    BOOL GetRow(int row, tagHALV_SENSORMAP& out) const;
    const std::vector<tagHALV_SENSORMAP>& Rows() const { return m_rows; }
    void SetRowThirdText(int row, const QString& text);
    void SetRowInputMode(int row, const QString& text);
    void SetRowValue(int row, int value);
    void ClearRow(int row);
    // Free: sensor and subsystem both empty. Used: both non-empty.
    BOOL IsRowFree(int row) const;
    BOOL IsRowUsed(int row) const;
    // Rows, first text and comment of the other plan; the name stays.
    void CopyFrom(const CHALVExpPlan& other);
    // Makes the rows of the subsystem follow a new list of sensor IDs;
    // 0 (plan restored, message 7123) when the list does not fit.
    int ReassignSubsystem(const QString& name, const QStringList& sensors);

    // A version byte (2), first text, name, comment, a 32-bit row count and
    // per row its number, sensor, subsystem, third text, input mode and
    // (version 2) its value; older plans load with value 0.
    void Serialize(CArchive& ar) override;

private:
    bool Valid(int row) const { return row >= 0 && row < GetRowCount(); }

    std::vector<tagHALV_SENSORMAP> m_rows;
    QString m_strFirst;
    QString m_strName;
    QString m_strComment;
};

// One column of the channel table: what it shows (id) and its title.
struct tagCHTABLECOL {
    std::int32_t nID = 0;
    QString strTitle;
    friend bool operator==(const tagCHTABLECOL&, const tagCHTABLECOL&) = default;
};

class CHALVExpPlanList : public CObject {
    DECLARE_SERIAL(CHALVExpPlanList)
public:
    static constexpr BYTE kVersion = 2;
    static constexpr const char* kLayoutValue = "HALV_CHTABLECOL";
    static const char* const kDefaultLayout;

    // No plans; the layout from the settings store (LoadLayout).
    CHALVExpPlanList();
    ~CHALVExpPlanList() override;
    CHALVExpPlanList(const CHALVExpPlanList&) = delete;
    CHALVExpPlanList& operator=(const CHALVExpPlanList&) = delete;

    int GetCount() const { return static_cast<int>(m_plans.size()); }
    CHALVExpPlan* GetPlan(int i) const;
    int IndexOf(const QString& name) const;
    CHALVExpPlan* FindPlan(const QString& name) const { return GetPlan(IndexOf(name)); }
    // The base when no plan has it, else "%s %d" (stem: the base, or
    // "Plan") with the first free number from 1.
    QString UniqueName(const QString* base) const;
    CHALVExpPlan* AddPlan(int rowCount, const QString* name = nullptr);
    int RemovePlanAt(int i);
    int RemovePlan(const QString& name) { return RemovePlanAt(IndexOf(name)); }
    int SwapPlans(int i, int j);
    int ReassignSubsystemInAllPlans(const QString& subsystem, const QStringList& sensors);

    std::vector<tagCHTABLECOL>& Columns() { return m_columns; }
    const std::vector<tagCHTABLECOL>& Columns() const { return m_columns; }
    // The layout from the settings store, or the default layout.
    void LoadLayout();
    // Columns from a layout text ("title,id,title,id,..."), ended by the
    // first pair with an empty title or id.
    void ParseLayout(const QString& text);
    // The layout text of the columns.
    QString LayoutText() const;
    // Writes the layout text to the settings store.
    void SaveLayout() const;
    // A title the layout text can hold: not empty and without ",".
    static bool IsValidTitle(const QString& title);

    // A version byte (2), the columns (32-bit count, id and title each) and
    // the plans as objects. Version 1 has no columns: the layout stays.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CHALVExpPlan>> m_plans;
    std::vector<tagCHTABLECOL> m_columns;
};
