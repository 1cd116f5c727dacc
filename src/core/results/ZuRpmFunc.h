#pragma once
// A quantity over engine speed and frequency for one subsystem: one
// spectrum (a function over the band centres) per RPM value.
//
// The table shows one curve at a time. In axis mode 1 the index axis is RPM
// and the curves are the frequencies; in axis mode 0 the index axis is
// frequency and the curves are the RPM values. Row 0 and column 0 of the
// table are headers. Axis mode, moving-average half width and band range
// are view state and are not stored.
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuTableData.h"
#include "core/results/AveragedValue.h"

#include <QString>
#include <vector>

namespace result_text {
struct CopiedDisplay;
} // namespace result_text

class CArchive;
struct ResultDisplayOptions;
struct ShownValue;
class CStdioFile;

class CZuRpmFunc : public CZuTableData, public IDataWriter {
    DECLARE_SERIAL(CZuRpmFunc)
public:
    CZuRpmFunc();
    // Axis mode 1, half width 0, band range off, freqCount frequencies of 0.0.
    CZuRpmFunc(const QString& name, int freqCount, CMElement* parent, int kind);
    ~CZuRpmFunc() override;
    CZuRpmFunc(const CZuRpmFunc&) = delete;
    CZuRpmFunc& operator=(const CZuRpmFunc&) = delete;

    // A table in axis mode 0 with one row per RPM value (named by the value
    // with "%g", index values the frequencies, values 0.0). Null, creating
    // nothing, when a count is non-zero but its array is missing or a count
    // is negative.
    static CZuRpmFunc* CreateRpmFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                     const double* freqs, int freqCount, const double* rpms, int rpmCount);
    static CZuRpmFunc* CreateRpmFunc(const QString& name, int kind, CMElement* parent, const QString& subsystemName,
                                     const std::vector<double>& freqs, const std::vector<double>& rpms);

    void SetAxisMode(int mode) { m_nAxisMode = mode; }
    int GetAxisMode() const { return m_nAxisMode; }
    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    const QString& GetSubsystemName() const { return m_strSubsystemName; }
    // Half width of the moving average in RPM rows (0 = off).
    void SetAverageWidth(int halfWidth) { m_nAverageWidth = halfWidth; }
    int GetAverageWidth() const { return m_nAverageWidth; }
    // The largest half width that leaves a row with a full window (2 w + 1
    // rows): (rows - 1) / 2, 0 with fewer than three rows.
    int GetHighestAverageWidth() const { return GetRpmCount() > 0 ? (GetRpmCount() - 1) / 2 : 0; }
    // The rows the moving average runs over: the RPM rows.
    int GetAverageRowCount() const { return GetRpmCount(); }
    // Frequency-index range of the band level (-1, -1 = off).
    void SetIndexPair(int first, int last)
    {
        m_nBandFirst = first;
        m_nBandLast = last;
    }
    int GetBandFirst() const { return m_nBandFirst; }
    int GetBandLast() const { return m_nBandLast; }

    // Rows and values.
    // Appends the RPM value and takes ownership of the row (a null row is refused).
    void AddRpmData(double rpm, CZuFunc* row);
    // Removes n rows from index on (clamped to the rows held), deleting them.
    void RemoveRpmData(int index, int n = 1);
    // Removes every row; the frequencies stay.
    void RemoveAllData();
    int GetRpmCount() const { return static_cast<int>(m_rpms.size()); }
    int GetFreqCount() const { return static_cast<int>(m_freqs.size()); }
    // Out of range: 0.0 and null.
    double GetRpm(int row) const;
    double GetFreq(int i) const;
    CZuFunc* GetRpmData(int row) const;
    // The value of an RPM row at a frequency index; std::out_of_range when
    // either is out of range.
    double& DataValue(int row, int freqIndex);
    double DataValue(int row, int freqIndex) const;
    // The same, 0.0 out of range.
    double GetValue(int row, int freqIndex) const;
    // The first row whose RPM equals the value exactly, -1 / null if none.
    int GetRpmIndex(double rpm) const;
    CZuFunc* FindRpmData(double rpm) const;
    const std::vector<double>& GetRpmArray() const { return m_rpms; }
    const std::vector<double>& GetFreqArray() const { return m_freqs; }

    // Axis-dependent access. IndexValue: RPM i in mode 1, frequency i in
    // mode 0 (the reference form throws std::out_of_range out of range).
    int GetIndexCount() const;
    double IndexValue(int i) const;
    double& IndexValue(int i);
    // Mode 1: row i at frequency k; mode 0: row k at frequency i (0.0 out of range).
    double CurveValue(int curve, int pos) const;
    // The moving average over RPM rows (see the source for the rules);
    // kNoAveragedValue where the window passes an end of the RPM rows.
    double GetAveragedValue(int curve, int pos) const;
    // The energetic dB sum over the band range.
    double GetBandLevel(int curve, int pos, BOOL structure, BOOL aWeighting) const;

    // Table interface.
    COLORREF GetTableCellColor(int row, int col, int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    // A curve of the table: that curve's rows (the rectangle's rows); -1 or
    // a curve beyond the last: every curve, one column each.
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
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
    QString GetFreqIndicator(int curve) const override;

    // The text dump: subsystem, RPM index, frequency index, then the data.
    int WriteData(CStdioFile* file, const QString& option) override;

    // The table-data part, the RPM values, the frequencies, the subsystem
    // name, the row count (32-bit) and the rows as objects.
    void Serialize(CArchive& ar) override;

    static constexpr int kSchema = 0;

private:
    // The RPM row and frequency index of a (curve, position) pair.
    void CellOf(int curve, int pos, int& row, int& freqIndex) const;
    // What the value cell at (position, curve) shows.
    ShownValue ShownCell(int pos, int curve, const ResultDisplayOptions& o) const;
    bool HasCell(int row, int freqIndex) const;
    void StoreValue(int curve, int pos, double value);
    QString CurveHeader(int curve) const;
    // The display the header of a copy names (the unit, the Overall band
    // sum, the moving average), as CurveHeader and the unit title write it.
    result_text::CopiedDisplay ShownDisplay(const ResultDisplayOptions& o) const;

    int m_nAxisMode = 1;
    int m_nAverageWidth = 0;
    QString m_strSubsystemName;
    std::vector<double> m_rpms;
    std::vector<double> m_freqs;
    std::vector<CZuFunc*> m_rows;
    int m_nBandFirst = -1;
    int m_nBandLast = -1;
};

// Whether a data kind is averaged as an RMS (pressure, velocity and
// measured band data) rather than as a mean.
bool IsRmsAveragedKind(int kind);

// The moving average of a window of values: the values > 0 only, their RMS
// for the RMS kinds and their mean otherwise; 0.0 when none is > 0.
double AverageWindowValues(const double* values, int count, int kind);
