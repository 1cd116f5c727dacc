#pragma once
// Result elements that hold one table-shaped result per RPM: dominant-path
// tables, power-contribution tables and band x subsystem vector functions.
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuTableData.h"
#include "core/results/AveragedValue.h"

#include <QString>
#include <vector>

class CArchive;
struct ResultDisplayOptions;
struct ShownValue;
class CHSEAPowerContribution;
class CStdioFile;
class CZuSubsystemTable;
class CZuVecFunc;
class QPoint;
class QRect;
class QTextStream;

// The table operations of the RPM selection functions that views show as a
// table; they follow the operations of the entry list.
class IZuRpmSelTable {
public:
    virtual ~IZuRpmSelTable() = default;
    virtual COLORREF GetTableCellColor(int row, int col, int curve) const = 0;
    virtual void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const = 0;
    virtual int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) = 0;
    virtual void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const = 0;
    virtual CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) = 0;
    virtual QString GetFreqIndicator(int curve) const = 0;
    virtual QString GetTableCellData(int row, int col, int curve, int format) const = 0;
    virtual int GetTableRowCount(int curve) const = 0;
    virtual int GetTableColCount(int row) const = 0;
    virtual int GetTableFreqCount() const = 0;
};

// Dominant-path tables of a target subsystem, one per RPM.
class CZuRpmDpFunc : public CZuRpmSelFunc {
    DECLARE_SERIAL(CZuRpmDpFunc)
public:
    CZuRpmDpFunc();
    CZuRpmDpFunc(const QString& title, CMElement* parent, int kind);

    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    const QString& GetSubsystemName() const { return m_strSubsystemName; }

    // The entries, then the subsystem name.
    void Serialize(CArchive& ar) override;

private:
    QString m_strSubsystemName;
};

// Power-contribution tables of a subsystem, one per RPM.
class CZuRpmPcFunc : public CZuRpmSelFunc {
    DECLARE_SERIAL(CZuRpmPcFunc)
public:
    CZuRpmPcFunc();
    CZuRpmPcFunc(const QString& title, CMElement* parent, int kind);
    // Closes a power-contribution view opened for this function first.
    ~CZuRpmPcFunc() override;

    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    const QString& GetSubsystemName() const { return m_strSubsystemName; }
    // Whether the open project classes the subsystem as an acoustic space.
    BOOL IsAcoustic() const;
    // Gives every entry's table the subsystem table; gives the entry count.
    int SetSubsystemTable(const CZuSubsystemTable* table);
    // The power-contribution table of entry i, or null.
    CHSEAPowerContribution* GetContribution(int i) const;

    // The entries, then the subsystem name.
    void Serialize(CArchive& ar) override;

private:
    QString m_strSubsystemName;
};

// A band x subsystem vector function per RPM (all over the same bands and
// subsystems: the first entry's are used for the whole table).
class CZuRpmMultiVecFunc : public CZuRpmSelFunc, public IZuRpmSelTable, public IDataWriter {
    DECLARE_SERIAL(CZuRpmMultiVecFunc)
public:
    CZuRpmMultiVecFunc();
    CZuRpmMultiVecFunc(const QString& title, CMElement* parent, int kind);

    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    const QString& GetSubsystemName() const { return m_strSubsystemName; }
    // 1: index axis RPM, curves bands; 0: index axis bands, curves RPM
    // values; -1 until a view sets it.
    void SetAxisMode(int mode) { m_nAxisMode = mode; }
    int GetAxisMode() const { return m_nAxisMode; }
    void SetAverageWidth(int halfWidth) { m_nAverageWidth = halfWidth; }
    int GetAverageWidth() const { return m_nAverageWidth; }
    // The rows the moving average runs over: the RPM entries, or with
    // orders the most RPM values an order holds.
    int GetAverageRowCount() const;
    void SetIndexPair(int first, int last)
    {
        m_nBandFirst = first;
        m_nBandLast = last;
    }

    // Whether the entries are engine orders and the points RPM values: a
    // comparison hung under an order-tracking result (its owner is an
    // IOrderResultOwner). Its value cells are weighted at the order
    // frequency and its headers say "Order" and "RPM".
    bool HoldsOrders() const;

    // The vector function of entry i, or null.
    CZuVecFunc* GetVecFunc(int i) const;
    // Bands and subsystems of the first entry (0 without entries).
    int GetFreqCount() const;
    double GetFreq(int i) const;
    int GetSubsystemCount() const;

    int GetIndexCount() const;
    double IndexValue(int i) const;
    // Throws std::out_of_range out of range.
    double& IndexValue(int i);
    // Mode 1: entry pos at band curve; mode 0: entry curve at band pos.
    // The reference form throws std::out_of_range, GetValue gives 0.0.
    double& DataValue(int curve, int pos, int subsystem);
    double GetValue(int curve, int pos, int subsystem) const;
    // The value with the moving average of the half width: over the
    // neighbouring RPM values (entries, or for orders points) of the same
    // band or order; kNoAveragedValue (no level) where the window passes
    // an end.
    double GetAveragedValue(int curve, int pos, int subsystem) const;
    // The energy sum over the band pair of the RPM row (orders hold no
    // bands: their cells stay the averaged values).
    double GetBandLevel(int curve, int pos, int subsystem, BOOL structure, BOOL aWeighting) const;
    // Whether the cells show band sums: a band pair is set and the points
    // are bands.
    bool SumsBands() const;

    COLORREF GetTableCellColor(int row, int col, int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    // The table cannot be pasted into.
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetFreqIndicator(int curve) const override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    // The number a value cell shows (grid row and column as above), without
    // its text; false for header cells and cells that show no number.
    bool GetTableCellValue(int row, int col, int curve, double& value) const;
    // The numbers of a whole value column (rows 1 to the index count):
    // has[i] says whether row i + 1 shows one.
    void GetTableColumnValues(int col, int curve, std::vector<double>& values, std::vector<char>& has) const;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;

    // Per entry: the RPM and the subsystem names, then one line per band.
    int WriteData(CStdioFile* file, const QString& option) override;

    // The entries, then the subsystem name.
    void Serialize(CArchive& ar) override;

private:
    void CellOf(int curve, int pos, int& entry, int& band) const;
    // The frequency the A-weighting takes for a value of an entry at a
    // point: the point's band, or for orders the order frequency there.
    double WeightingFrequency(int entry, int point) const;
    // What the value cell at (position, subsystem) of a curve shows.
    ShownValue ShownCell(int pos, int subsystem, int curve, const ResultDisplayOptions& o) const;

    int m_nAxisMode = -1;
    int m_nAverageWidth = 0;
    QString m_strSubsystemName;
    int m_nBandFirst = -1;
    int m_nBandLast = -1;
};
