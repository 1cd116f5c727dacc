#pragma once
// An RPM spectra set: levels over abscissa points (band centres or
// narrow-band frequencies in Hz) for a list of RPM values, one row per RPM.
// The element's kind number is the physical kind of the levels: 1 vibration
// velocity (dB re 1 m/s), 2 sound pressure (dB re 2E-5 Pa). Vibration read
// as acceleration keeps kind 1 and is marked as such (dB re 1 m/s2).
//
// Archive form: a version byte (1), the element part, the abscissa count
// (32-bit) and values, the RPM count (32-bit) and values, the row count
// (32-bit) and each row as an object. The file index and the acceleration
// mark are not stored.
//
// Text form: a first line with "\t%g" per abscissa value, then one line per
// row: "%g" of its RPM and "\t%g" per value.
#include "core/elements/MElement.h"

#include <QString>
#include <memory>
#include <vector>

class CStdioFile;
class CZuFunc;
class CZuValueStore;

class CTlxRpmData : public CMElement {
    DECLARE_SERIAL(CTlxRpmData)
public:
    static constexpr BYTE kVersion = 1;

    CTlxRpmData();
    // The abscissa gets points zeros; no rows.
    CTlxRpmData(const QString& name, int points, CMElement* owner, int kind);
    ~CTlxRpmData() override;
    CTlxRpmData(const CTlxRpmData&) = delete;
    CTlxRpmData& operator=(const CTlxRpmData&) = delete;

    // A new row of one point per abscissa value, named "%g" of the RPM, its
    // data index the abscissa and its values 0; not yet added. Rows made
    // while the abscissa stays the same hold one copy of its values, and
    // the values of all rows made here lie together in the set's store.
    CZuFunc* MakeRow(double rpm) const;
    // Gives a row made elsewhere, of the set's point count, the abscissa as
    // its data index as MakeRow does: shared with the last row's while that
    // is the abscissa.
    void SetRowIndex(CZuFunc& row) const;
    // Appends an RPM value and its row; takes ownership of the row.
    void AddRpmData(double rpm, CZuFunc* row);
    // Removes count rows from index on (clamped to the rows held); nothing
    // for a negative index.
    void RemoveRows(int index, int count);
    void RemoveAllRows();

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetPointCount() const { return static_cast<int>(m_abscissa.size()); }
    double GetRpm(int row) const { return m_rpms.at(static_cast<std::size_t>(row)); }
    CZuFunc* GetRow(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    double GetAbscissa(int point) const { return m_abscissa.at(static_cast<std::size_t>(point)); }
    void SetAbscissa(int point, double value) { m_abscissa.at(static_cast<std::size_t>(point)) = value; }
    const std::vector<double>& GetRpmArray() const { return m_rpms; }
    const std::vector<double>& GetAbscissaArray() const { return m_abscissa; }

    // Row and point must be in range (std::out_of_range otherwise).
    double GetValue(int row, int point) const;
    void SetValue(int row, int point, double value);
    // The row whose RPM equals the value exactly, or null.
    CZuFunc* FindRpmRow(double rpm) const;

    int GetFileIndex() const { return m_nFileIndex; }
    void SetFileIndex(int index) { m_nFileIndex = index; }
    // Whether vibration levels are of acceleration rather than velocity.
    bool IsAcceleration() const { return m_bAcceleration; }
    void SetAcceleration(bool acceleration) { m_bAcceleration = acceleration; }

    void Serialize(CArchive& ar) override;
    // Writes the text form.
    void WriteText(CStdioFile& file) const;
    // Reads the text form: the abscissa from the first line (an empty field
    // reads 0), then one row per line up to the first empty line or the
    // end. A row with fewer fields keeps 0 in the points it lacks.
    void ReadText(CStdioFile& file);

private:
    std::vector<double> m_rpms;
    std::vector<double> m_abscissa;
    std::vector<CZuFunc*> m_rows;
    int m_nFileIndex = 0;
    bool m_bAcceleration = false;
    // Made with the first row; rows keep it as long as they need it.
    mutable std::shared_ptr<CZuValueStore> m_store;
};
