#pragma once
// Order-tracking results that are not plain RPM x band tables: per engine
// order one RPM dominant-path function, power-contribution function or RPM
// multi-vector function, and a multi-vector function whose vectors are the
// engine orders of its own order list.
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOrderFuncs.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuTableData.h"
#include "core/results/CalcOptions.h"

#include <QString>
#include <vector>

class CArchive;
class CStdioFile;

// Per engine order one RPM selection function of dominant-path or
// power-contribution tables. The table view shows the first table of the
// first order (an empty table when there is none).
class CZuOTPathFunc : public CZuOrderFuncs<CZuTableData, CZuRpmSelFunc> {
    DECLARE_DYNAMIC(CZuOTPathFunc)
public:
    static constexpr int kTableDataType = 4;
    static constexpr BYTE kVersion = 1;

    ~CZuOTPathFunc() override;

    // The table shown: the first per-RPM table of the first order, or null.
    CZuTableData* GetShownTable() const;

    COLORREF GetTableCellColor(int row, int col, int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;
    QString GetFreqIndicator(int curve) const override;

    // A version byte (1), the table-data part, the orders, the per-order
    // functions as objects, the subsystem name and the gear factor.
    void Serialize(CArchive& ar) override;

protected:
    CZuOTPathFunc();
    CZuOTPathFunc(const QString& name, CMElement* parent, int kind);
    // The class of the per-order functions.
    virtual const CRuntimeClass* OrderFuncClass() const = 0;
    // The dump: per order, RPM and band with more than two rows, the band's table.
    QString DumpOrder(int i) const override;
};

class CZuOTDpFunc : public CZuOTPathFunc {
    DECLARE_SERIAL(CZuOTDpFunc)
public:
    static constexpr int kKind = ElementKind::DominantPaths;
    CZuOTDpFunc() = default;
    CZuOTDpFunc(const QString& name, CMElement* parent, int kind) : CZuOTPathFunc(name, parent, kind) {}

    void AddOrder(double order, CZuRpmDpFunc* func) { AppendOrder(order, func); }
    CZuRpmDpFunc* GetRpmDpFunc(int i) const { return static_cast<CZuRpmDpFunc*>(GetOrderFunc(i)); }
    CZuRpmDpFunc* FindRpmDpFunc(double order) const { return static_cast<CZuRpmDpFunc*>(FindOrderFunc(order)); }

protected:
    const CRuntimeClass* OrderFuncClass() const override { return RUNTIME_CLASS(CZuRpmDpFunc); }
};

class CZuOTPcFunc : public CZuOTPathFunc {
    DECLARE_SERIAL(CZuOTPcFunc)
public:
    static constexpr int kKind = ElementKind::PowerContribution;
    CZuOTPcFunc() = default;
    CZuOTPcFunc(const QString& name, CMElement* parent, int kind) : CZuOTPathFunc(name, parent, kind) {}

    void AddOrder(double order, CZuRpmPcFunc* func) { AppendOrder(order, func); }
    CZuRpmPcFunc* GetRpmPcFunc(int i) const { return static_cast<CZuRpmPcFunc*>(GetOrderFunc(i)); }
    CZuRpmPcFunc* FindRpmPcFunc(double order) const { return static_cast<CZuRpmPcFunc*>(FindOrderFunc(order)); }
    // Hands the subsystem table to every per-order function's tables.
    void SetSubsystemTable(const CZuSubsystemTable* table);

protected:
    const CRuntimeClass* OrderFuncClass() const override { return RUNTIME_CLASS(CZuRpmPcFunc); }
};

// Per engine order one RPM multi-vector function (the SPL of a target by
// single input at every RPM). It shows nothing in a table view.
class CZuOTMultiVecFunc : public CZuOrderFuncs<CZuRpmSelFunc, CZuRpmSelFunc>, public IZuRpmSelTable {
    DECLARE_SERIAL(CZuOTMultiVecFunc)
public:
    static constexpr BYTE kVersion = 1;

    CZuOTMultiVecFunc();
    CZuOTMultiVecFunc(const QString& name, CMElement* parent, int kind);
    ~CZuOTMultiVecFunc() override;

    // Appends the order and the function (owned); a null function is
    // refused and nothing is appended. FALSE when refused.
    BOOL AddOrder(double order, CZuRpmSelFunc* func);
    // Out of range: null.
    CZuRpmSelFunc* GetRpmSelFunc(int i) const { return GetOrderFunc(i); }
    CZuRpmSelFunc* FindRpmSelFunc(double order) const { return FindOrderFunc(order); }

    COLORREF GetTableCellColor(int row, int col, int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetFreqIndicator(int curve) const override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;

    // A version byte (1), the entry part, the orders, the per-order
    // functions as objects, the gear factor and the subsystem name.
    void Serialize(CArchive& ar) override;

protected:
    // The dump: a heading with the subsystem, then per order and RPM the
    // vectors, a missing value (+infinity) as "---".
    QString DumpHeading() const override;
    QString DumpOrder(int i) const override;
};

// A multi-vector function over RPM (its index values) whose vector j
// belongs to order j of its order list.
class COTMultiVecFunc : public CMultiVectorFunction {
    DECLARE_SERIAL(COTMultiVecFunc)
public:
    static constexpr int kSchema = 2;
    static constexpr BYTE kVersion = 0;

    COTMultiVecFunc();
    COTMultiVecFunc(const QString& name, CZuSubsystemTable* columns, int pointCount, CMElement* parent, int kind);
    // A copy of a multi-vector function: kind, name, owner, table data type,
    // index values, column names (in a new table), values and subsystem
    // name; the order list stays empty.
    explicit COTMultiVecFunc(const CMultiVectorFunction& source);

    COrderList& GetOrderList() { return m_orderList; }
    const COrderList& GetOrderList() const { return m_orderList; }
    void SetOrderList(const COrderList& orders) { m_orderList = orders; }

    // Column 0 shows the RPM of each row with "%.2f".
    QString GetTableCellData(int row, int col, int curve, int format) const override;

    // A version byte (0), the multi-vector part, then the order list.
    void Serialize(CArchive& ar) override;

private:
    COrderList m_orderList;
};
