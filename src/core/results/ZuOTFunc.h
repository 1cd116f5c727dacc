#pragma once
// A quantity over engine speed and frequency for one subsystem, per engine
// order: one RPM function table per order. The table shows, for every RPM
// and order, the value of the band that holds the order frequency
// order x RPM x gear factor / 60 (truncated to whole hertz).
#include "core/results/ZuOrderFuncs.h"
#include "core/elements/ArrayEx.h"
#include "core/elements/ZuTableData.h"

#include <QString>
#include <vector>

class CArchive;
class COctaveManager;
class CStdioFile;
class CZuRpmFunc;

class CZuOTFunc : public CZuOrderFuncs<CZuTableData, CZuRpmFunc> {
    DECLARE_SERIAL(CZuOTFunc)
public:
    static constexpr int kSchema = 2;
    static constexpr int kTableDataType = 4;

    CZuOTFunc();
    CZuOTFunc(const QString& name, CMElement* parent, int kind);
    ~CZuOTFunc() override;

    // One RPM function table per order of the list (made by
    // CZuRpmFunc::CreateRpmFunc with the same title, kind and parent). Null
    // when those tables cannot be made (a count without its array).
    static CZuOTFunc* CreateOTFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                   const double* freqs, int freqCount, const double* rpms, int rpmCount,
                                   const CArrayEx<double, double>& orders, float gearFactor);

    // Appends the order, and the table when it is not null (owned).
    void AddOrder(double order, CZuRpmFunc* func) { AppendOrder(order, func); }
    // Out of range: null.
    CZuRpmFunc* GetRpmFunc(int i) const { return GetOrderFunc(i); }
    // The table of the first order equal to the value exactly, or null.
    CZuRpmFunc* FindRpmFunc(double order) const { return FindOrderFunc(order); }

    // The band set of the nearest analysis project above this table (null:
    // the open project's band set is used).
    const COctaveManager* GetBandSet() const;
    // The value shown for RPM row i of order k: the value of the band that
    // holds the order frequency; +infinity (missing) when no band does.
    double GetCellValue(int rpmRow, int order) const;
    // The RPM rows of the table (those of the order-0 table; 0 without orders).
    int GetRpmRowCount() const;
    // The frequency of order k at RPM row i: order x RPM x gear factor / 60
    // (0 outside the table).
    double GetOrderFrequency(int rpmRow, int order) const;

    // Table interface.
    COLORREF GetTableCellColor(int row, int col, int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    // The cells as the grid shows them (A-weighted under A-weighting, the
    // header's unit saying so).
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;
    QString GetFreqIndicator(int curve) const override;

    // The table-data part, the orders, the order tables as objects, the
    // subsystem name and the gear factor; files below schema 2 are refused.
    void Serialize(CArchive& ar) override;

private:
    // The text of a grid cell. Under the A-weighting option a value cell is
    // weighted at its order frequency when asked: the grid and a copy ask.
    QString CellText(int row, int col, int format, bool weighted) const;

protected:
    // The dump: the subsystem, then per order its number, bands and RPM rows.
    QString DumpOrder(int i) const override;
};
