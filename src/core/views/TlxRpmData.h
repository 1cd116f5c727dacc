#pragma once
// An RPM spectra set: levels over abscissa points (band centres or
// narrow-band frequencies in Hz) for a list of RPM values, one row per RPM.
// The element's kind number is the physical kind of the levels: 1 vibration
// velocity (dB re 1 m/s), 2 sound pressure (dB re 2E-5 Pa). Vibration read
// as acceleration keeps kind 1 and is marked as such (dB re 1 m/s2).
//
// Archive form: a version byte (1), the element part, the abscissa count
// (32-bit) and values, the RPM count (32-bit) and values, the row count
// (32-bit) and each row as an object (a CZuFunc named "%g" of its RPM, its
// data index the abscissa). The file index, the acceleration mark and the
// precision are not stored.
//
// The levels are held row by row in the set's own memory, which goes back
// to the system with the set: in single precision (4 bytes a level) for a
// set of values read as single precision, otherwise in double precision.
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
    // The abscissa gets points zeros; no rows. A single-precision set holds
    // its levels as 4-byte floats.
    CTlxRpmData(const QString& name, int points, CMElement* owner, int kind, bool single = false);
    ~CTlxRpmData() override;
    CTlxRpmData(const CTlxRpmData&) = delete;
    CTlxRpmData& operator=(const CTlxRpmData&) = delete;

    bool IsSingle() const { return m_bSingle; }
    // Appends a row of the RPM with a level of 0 at every point; its index.
    int AppendRow(double rpm);
    // The levels of a row, GetPointCount() of them: SingleRow of a
    // single-precision set, DoubleRow of another (null otherwise).
    float* SingleRow(int row) { return m_bSingle ? static_cast<float*>(RowAt(row)) : nullptr; }
    double* DoubleRow(int row) { return m_bSingle ? nullptr : static_cast<double*>(RowAt(row)); }
    // Appends an RPM value and the values of a row (its points beyond the
    // set's are left out, points it lacks are 0); takes ownership of the
    // row, which goes once its values are taken.
    void AddRpmData(double rpm, CZuFunc* row);
    // Removes count rows from index on (clamped to the rows held); nothing
    // for a negative index.
    void RemoveRows(int index, int count);
    void RemoveAllRows();

    int GetRowCount() const { return static_cast<int>(m_rpms.size()); }
    int GetPointCount() const { return static_cast<int>(m_abscissa.size()); }
    double GetRpm(int row) const { return m_rpms.at(static_cast<std::size_t>(row)); }
    // The name of a row: "%g" of its RPM.
    QString GetRowName(int row) const;
    double GetAbscissa(int point) const { return m_abscissa.at(static_cast<std::size_t>(point)); }
    void SetAbscissa(int point, double value) { m_abscissa.at(static_cast<std::size_t>(point)) = value; }
    const std::vector<double>& GetRpmArray() const { return m_rpms; }
    const std::vector<double>& GetAbscissaArray() const { return m_abscissa; }

    // Row and point must be in range (std::out_of_range otherwise).
    double GetValue(int row, int point) const;
    void SetValue(int row, int point, double value);
    // The index of the row whose RPM equals the value exactly, or -1.
    int FindRpmRow(double rpm) const;
    // Bytes of memory the levels take (rows times points times 4 or 8).
    std::size_t GetLevelBytes() const;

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
    std::size_t LevelSize() const { return m_bSingle ? sizeof(float) : sizeof(double); }
    void* RowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    void FreeRow(void* row);

    std::vector<double> m_rpms;
    std::vector<double> m_abscissa;
    // One block of GetPointCount() levels per row, in m_store.
    std::vector<void*> m_rows;
    int m_nFileIndex = 0;
    bool m_bAcceleration = false;
    bool m_bSingle = false;
    // Made with the first row; all rows' levels lie in it.
    std::unique_ptr<CZuValueStore> m_store;
};
