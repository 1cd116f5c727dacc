#pragma once
// Function elements: values over points (usually frequency bands), each
// point with an index value (its abscissa, usually the band centre).
//
//   CZuFuncElement  index values only (subclasses keep their own values)
//   CZuFunc         one value per point
//   CZuVecFunc      per point one value per subsystem of its table
//   CZuMatFunc      per point a matrix over a row table and a column table
//   CZuClfFunc      per point the two CLFs of a subsystem pair
//   CZuDlfFunc, CZuPowerFunc   one value per point for one subsystem
//
// A new function's index values and values are 0. Point, row and column
// arguments must be in range: an index out of range throws
// std::out_of_range. Name look-ups give -1 for a name that is absent.
//
// The text block of a function (Export / Import):
//   [<tag>]                       tag: Func, VecFunc, MatFunc, ClfFunc, DlfFunc, PowerFunc
//   Name<TAB><name>
//   Points<TAB><n>
//   Names<TAB><count>{<TAB><name>}  one line per name table (vector: 1, matrix: rows then columns)
//   Subsystem<TAB><name>          DLF and power functions
//   <index>{<TAB><value>}         one line per point (a matrix row by row)
//   [End]
// Import reads one block and takes its name, shape and values; on a block it
// cannot read it returns 0 and leaves the file where the block began. Export
// refuses (0) names that hold a tab or a line end.
//
// Table coordinates: the table interface's cells (GetTableCellData,
// GetSelection, selection rectangles and paste targets) count the header
// row and column; ChangeDataValue takes data coordinates (point or matrix
// row, value column) without them.
#include "core/elements/ZuStringList.h"
#include "core/elements/ZuTableData.h"

#include <QString>
#include <memory>
#include <memory_resource>
#include <vector>

class CStdioFile;
class CZuValueStore;

// The index values of a function. Functions over one abscissa (the rows of
// a spectra set) can hold the same values: they are copied on the first
// change while shared. Copying an object copies the values; only Share
// makes two objects hold the same ones.
class CZuIndexValues {
public:
    CZuIndexValues() = default;
    explicit CZuIndexValues(std::size_t points);
    CZuIndexValues(const CZuIndexValues& other);
    CZuIndexValues& operator=(const CZuIndexValues& other);

    const std::vector<double>& Get() const { return m_values ? *m_values : Empty(); }
    // The values to change, no longer shared with any other holder.
    std::vector<double>& Edit();
    std::size_t size() const { return m_values ? m_values->size() : 0; }
    void Share(const CZuIndexValues& other) { m_values = other.m_values; }
    bool IsSharedWith(const CZuIndexValues& other) const { return m_values && m_values == other.m_values; }

private:
    static const std::vector<double>& Empty();
    std::shared_ptr<std::vector<double>> m_values;
};

class CZuFuncElement : public CZuTableData {
    DECLARE_SERIAL(CZuFuncElement)
public:
    CZuFuncElement();
    // With a store, the values are kept in its memory (see CZuValueStore).
    CZuFuncElement(const QString& name, int points, CMElement* owner, int kind,
                   std::shared_ptr<CZuValueStore> store = nullptr);
    // Copies the data (index values, tables, values), not the element part.
    CZuFuncElement& operator=(const CZuFuncElement& source);

    int GetDataCount() const { return static_cast<int>(m_index.size()); }
    // Changes the point count; new points have index and values 0.
    virtual void SetDataCount(int points);
    // The changeable form takes a shared index for this function's own
    // first; read through a const function to leave it shared.
    double& DataIndex(int i) { return m_index.Edit()[Pt(i)]; }
    double DataIndex(int i) const { return m_index.Get()[Pt(i)]; }
    // The first point whose index value equals value exactly, or -1.
    int GetDataIndex(double value) const;
    const std::vector<double>& GetIndexArray() const { return m_index.Get(); }
    // Takes the index values of another function, held by both until either
    // changes its own; the values are resized to the new point count.
    void ShareIndex(const CZuFuncElement& other);
    bool SharesIndexWith(const CZuFuncElement& other) const { return m_index.IsSharedWith(other.m_index); }

    // Writes the function's text block; non-zero on success (a write error
    // throws CFileException).
    virtual int Export(CStdioFile& file);
    // Reads one text block; non-zero on success.
    virtual int Import(CStdioFile& file);

    // Table interface: one curve (a matrix: one per point); row 0 and
    // column 0 are headers, rows are points, columns the values of a point.
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;
    QString GetFreqIndicator(int curve) const override;

    // The element part, the table part, then the index values, the name
    // tables, the subsystem name of one-subsystem functions and the values.
    void Serialize(CArchive& ar) override;

protected:
    // The shape of the values: the name tables (a vector has one, a matrix
    // rows and columns) and whether the values exist at all.
    virtual int GetNameTableCount() const { return 0; }
    virtual CZuSubsystemTable* NameTable(int) { return nullptr; }
    const CZuSubsystemTable* NameTable(int k) const { return const_cast<CZuFuncElement*>(this)->NameTable(k); }
    virtual bool HasValues() const { return false; }
    // The size a name table must have (-1: any).
    virtual int FixedTableSize(int) const { return -1; }
    virtual bool HasSubsystemName() const { return false; }
    virtual QString* SubsystemNameField() { return nullptr; }
    virtual QString BlockTag() const { return QStringLiteral("FuncElement"); }

    // Values per point (the product of the table sizes; 1 without tables;
    // 0 for a class without values).
    int Stride() const;
    // Resizes the values after a table or the point count changed.
    void ReshapeValues();
    // Builds the values for new tables: an entry keeps its value when the
    // same names address it in the old tables.
    void RebindTables(const std::vector<CZuSubsystemTable>& tables);
    std::size_t Pt(int i) const;
    double& ValueAt(std::size_t offset) { return m_values.at(offset); }
    double ValueAt(std::size_t offset) const { return m_values.at(offset); }

    // Table cell helpers: the grid rows and columns of a curve.
    virtual int DataRowCount(int curve) const;
    virtual int DataColCount() const;
    virtual double DataCell(int row, int col, int curve) const;
    virtual QString RowHeader(int row, int curve) const;
    virtual QString ColHeader(int col) const;
    virtual QString CornerHeader(int curve) const;

    CZuIndexValues m_index;
    // Kept before the values: they are given back to it first.
    std::shared_ptr<CZuValueStore> m_store;
    std::pmr::vector<double> m_values;
};

class CZuFunc : public CZuFuncElement {
    DECLARE_SERIAL(CZuFunc)
public:
    CZuFunc();
    CZuFunc(const QString& name, int points, CMElement* owner, int kind,
            std::shared_ptr<CZuValueStore> store = nullptr);
    CZuFunc& operator=(const CZuFunc& source);

    double& DataValue(int i) { return ValueAt(Pt(i)); }
    double DataValue(int i) const { return ValueAt(Pt(i)); }
    double* GetDataPointer() { return m_values.data(); }

protected:
    bool HasValues() const override { return true; }
    QString BlockTag() const override { return QStringLiteral("Func"); }
};

class CZuVecFunc : public CZuFuncElement {
    DECLARE_SERIAL(CZuVecFunc)
public:
    CZuVecFunc();
    // The function keeps its own copy of the table's names (none for null).
    CZuVecFunc(const QString& name, const CZuSubsystemTable* table, int points, CMElement* owner, int kind);
    CZuVecFunc& operator=(const CZuVecFunc& source);

    double& DataValue(int point, int subsystem);
    double DataValue(int point, int subsystem) const;
    // The values of a point (one per subsystem), or null out of range.
    double* GetDataPointer(int point);
    const double* GetDataPointer(int point) const;

    int GetIndex(const QString& name) const { return m_table.GetIndex(name); }
    QString GetSubsystem(int i) const { return m_table.At(i); }
    int GetSubsystemCount() const { return m_table.GetCount(); }
    const CZuSubsystemTable* GetSubsystemTable() const { return &m_table; }
    // Takes the names of the table; values stay with their subsystem names.
    void SetSubsystemTable(const CZuSubsystemTable* table);

protected:
    int GetNameTableCount() const override { return 1; }
    CZuSubsystemTable* NameTable(int k) override { return k == 0 ? &m_table : nullptr; }
    bool HasValues() const override { return true; }
    QString BlockTag() const override { return QStringLiteral("VecFunc"); }

    CZuSubsystemTable m_table;
};

class CZuMatFunc : public CZuFuncElement {
    DECLARE_SERIAL(CZuMatFunc)
public:
    CZuMatFunc();
    CZuMatFunc(const QString& name, const CZuSubsystemTable* rows, const CZuSubsystemTable* cols, int points,
               CMElement* owner, int kind);
    CZuMatFunc& operator=(const CZuMatFunc& source);

    // A matrix is shown one band at a time, the band picked in the table
    // window's list (table data type 1); one read with type 0, the type
    // earlier files carry, is shown the same way.
    void Serialize(CArchive& ar) override;

    double& DataValue(int point, int row, int col);
    double DataValue(int point, int row, int col) const;
    // The matrix of a point, row by row, or null out of range.
    double* GetDataPointer(int point);
    const double* GetDataPointer(int point) const;

    int GetRowCount() const { return m_rows.GetCount(); }
    int GetColCount() const { return m_cols.GetCount(); }
    int GetRowIndex(const QString& name) const { return m_rows.GetIndex(name); }
    int GetColIndex(const QString& name) const { return m_cols.GetIndex(name); }
    const CZuSubsystemTable* GetRowTable() const { return &m_rows; }
    const CZuSubsystemTable* GetColTable() const { return &m_cols; }
    void SetTables(const CZuSubsystemTable* rows, const CZuSubsystemTable* cols);

    // Table interface: one curve per point, the grid is the matrix.
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    int ChangeDataValue(int row, int col, int curve, double value, BOOL flag) override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int curve) const override;

protected:
    int GetNameTableCount() const override { return 2; }
    CZuSubsystemTable* NameTable(int k) override { return k == 0 ? &m_rows : k == 1 ? &m_cols : nullptr; }
    bool HasValues() const override { return true; }
    QString BlockTag() const override { return QStringLiteral("MatFunc"); }
    int DataRowCount(int curve) const override;
    int DataColCount() const override { return GetColCount(); }
    double DataCell(int row, int col, int curve) const override;
    QString RowHeader(int row, int curve) const override;
    QString CornerHeader(int curve) const override;

    CZuSubsystemTable m_rows;
    CZuSubsystemTable m_cols;
};

// The two CLFs of a subsystem pair: value (band, 0) is the CLF from the
// first subsystem to the second, value (band, 1) the reverse.
class CZuClfFunc : public CZuVecFunc {
    DECLARE_SERIAL(CZuClfFunc)
public:
    CZuClfFunc();
    CZuClfFunc(const QString& name, const QString& first, const QString& second, int points, CMElement* owner,
               int kind);

    QString GetFirstSubsystem() const { return GetSubsystem(0); }
    QString GetSecondSubsystem() const { return GetSubsystem(1); }
    void SetSubsystems(const QString& first, const QString& second);

protected:
    QString BlockTag() const override { return QStringLiteral("ClfFunc"); }
    int FixedTableSize(int k) const override { return k == 0 ? 2 : -1; }
};

// One value per point for one subsystem (a loss factor or an input power).
class CZuSubsystemFunc : public CZuFunc {
    DECLARE_SERIAL(CZuSubsystemFunc)
public:
    CZuSubsystemFunc();
    CZuSubsystemFunc(const QString& name, const QString& subsystem, int points, CMElement* owner, int kind);

    const QString& GetSubsystemName() const { return m_subsystem; }
    void SetSubsystemName(const QString& name) { m_subsystem = name; }
    // 0 for the function's subsystem, -1 for any other name.
    int GetIndex(const QString& name) const { return name == m_subsystem ? 0 : -1; }

protected:
    bool HasSubsystemName() const override { return true; }
    QString* SubsystemNameField() override { return &m_subsystem; }
    QString ColHeader(int col) const override;

    QString m_subsystem;
};

class CZuDlfFunc : public CZuSubsystemFunc {
    DECLARE_SERIAL(CZuDlfFunc)
public:
    CZuDlfFunc() = default;
    CZuDlfFunc(const QString& name, const QString& subsystem, int points, CMElement* owner, int kind)
        : CZuSubsystemFunc(name, subsystem, points, owner, kind) {}

protected:
    QString BlockTag() const override { return QStringLiteral("DlfFunc"); }
};

class CZuPowerFunc : public CZuSubsystemFunc {
    DECLARE_SERIAL(CZuPowerFunc)
public:
    CZuPowerFunc() = default;
    CZuPowerFunc(const QString& name, const QString& subsystem, int points, CMElement* owner, int kind)
        : CZuSubsystemFunc(name, subsystem, points, owner, kind) {}

protected:
    QString BlockTag() const override { return QStringLiteral("PowerFunc"); }
};
