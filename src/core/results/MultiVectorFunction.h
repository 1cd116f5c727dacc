#pragma once
// A band x column table of one quantity about one subsystem: each column is
// a vector over the bands, named by the function's own column table (one
// column per source subsystem, or "Exp" and "Calc" of a comparison).
#include "core/elements/ZuFunc.h"
#include "core/results/ResultText.h"

#include <QString>

class CArchive;

class CMultiVectorFunction : public CZuVecFunc {
    DECLARE_SERIAL(CMultiVectorFunction)
public:
    CMultiVectorFunction();
    // Takes ownership of the column table (null: no columns).
    CMultiVectorFunction(const QString& name, CZuSubsystemTable* columns, int bandCount, CMElement* parent, int kind);
    ~CMultiVectorFunction() override;
    CMultiVectorFunction(const CMultiVectorFunction&) = delete;
    CMultiVectorFunction& operator=(const CMultiVectorFunction&) = delete;

    virtual QString GetSubsystemName() const { return m_strSubsystemName; }
    virtual void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    virtual CZuSubsystemTable* GetColumnTable() const { return m_pColumnTable; }

    // Table text: cells, copy and paste (the counts are the vector function's).
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    CoreStatus PasteFromClipboard(QTextStream& in, int curve, const QPoint* target) override;
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    // A piece pasted into the value cell of a point (band) and a column,
    // read as the cells show their values (in dB or linear, as the open
    // project shows them): the value to store, the cell kept (the number its
    // copy writes, a blank piece on a cell that shows none), or the refusal
    // of the piece at its line and field (from 1).
    result_text::PastedValue ReadPastedCell(const QString& piece, int line, int field, int point, int column) const;

    // The vector-function part, the column table as an object, then the
    // subsystem name (schema 2 on; schema 1 has none).
    void Serialize(CArchive& ar) override;

    static constexpr int kSchema = 2;

protected:
    // Serialises the parts below the class schema check, for derived classes
    // that read the schema themselves.
    void SerializeParts(CArchive& ar, UINT schema);

    CZuSubsystemTable* m_pColumnTable = nullptr;
    QString m_strSubsystemName;
};
