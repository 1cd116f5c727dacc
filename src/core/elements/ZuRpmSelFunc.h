#pragma once
// An element holding one table per RPM (or per engine order): an ordered
// list of (RPM, table data) entries that it owns. The entries are not
// children of the element; they are stored with it.
#include "core/elements/MElement.h"

#include <QPointer>
#include <vector>

class QObject;
class CZuTableData;

class CZuRpmSelFunc : public CMElement {
    DECLARE_SERIAL(CZuRpmSelFunc)
public:
    CZuRpmSelFunc();
    CZuRpmSelFunc(const QString& name, CMElement* owner, int kind);
    ~CZuRpmSelFunc() override;

    // Appends an entry and takes the table (its owner becomes this element);
    // gives the entry's index, -1 for a null table.
    virtual int AddRpmData(double rpm, CZuTableData* data);
    // Removes the entry of that table, or the first entry of exactly that
    // RPM; deletes the table when del is non-zero. FALSE when there is none.
    virtual BOOL RemoveRpmData(CZuTableData* data, BOOL del = TRUE);
    virtual BOOL RemoveRpmData(double rpm, BOOL del = TRUE);
    // Removes every entry (deleting the tables when del is non-zero).
    void RemoveAllRpmData(BOOL del = TRUE);
    // The RPM of entry i (i must be in range: out of range throws
    // std::out_of_range).
    virtual double GetRpm(int i) const;
    virtual double& GetRpm(int i);
    // The index of the entry of that table, or of the first entry of exactly
    // that RPM; -1 when there is none.
    virtual int GetRpmIndex(const CZuTableData* data) const;
    virtual int GetRpmIndex(double rpm) const;
    virtual int GetRpmCount() const { return static_cast<int>(m_entries.size()); }
    // The table of the first entry of exactly that RPM, or of entry i; null
    // when there is none.
    virtual CZuTableData* GetRpmData(double rpm) const;
    virtual CZuTableData* GetRpmData(int i) const;

    // The window that shows this element (not owned).
    virtual QObject* GetThisFrameWnd() const { return m_frame.data(); }
    virtual void SetThisFrameWnd(QObject* frame) { m_frame = frame; }
    // Clears the record and closes that window (see CloseElementFrame).
    void CloseThisFrame();

    // The element part, a format version, the entry count, then per entry
    // the RPM (double) and the table as an object.
    void Serialize(CArchive& ar) override;

private:
    struct Entry {
        double rpm;
        CZuTableData* data;
    };
    std::vector<Entry> m_entries;
    QPointer<QObject> m_frame;
};
