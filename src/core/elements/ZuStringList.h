#pragma once
// Ordered name lists: the subsystem table of a data set and a plain list of
// strings. Both are stored as a count and the strings.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

class CArchive;

class CZuStringList : public CObject {
    DECLARE_SERIAL(CZuStringList)
public:
    CZuStringList() = default;
    CZuStringList(const CZuStringList& other) : CObject(), m_items(other.m_items) {}
    CZuStringList& operator=(const CZuStringList& other)
    {
        m_items = other.m_items;
        return *this;
    }
    bool operator==(const CZuStringList& other) const { return m_items == other.m_items; }

    // Appends and gives the new index.
    int Add(const QString& name);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    // The name at i (i must be in range).
    const QString& operator[](int i) const;
    // The name at i, or an empty text when i is out of range.
    QString At(int i) const;
    // Replaces the name at i; false when i is out of range.
    BOOL SetAt(int i, const QString& name);
    // The index of the first entry of that name, or -1.
    int GetIndex(const QString& name) const;
    // Removes the first entry of that name; false when absent.
    BOOL Delete(const QString& name);
    // Removes the entry at i; false when i is out of range.
    BOOL RemoveAt(int i);
    void Clear() { m_items.clear(); }
    // Sorts the names in ascending order (case-sensitive, by code points).
    void Sort();

    const QStringList& Names() const { return m_items; }

    void Serialize(CArchive& ar) override;

private:
    QStringList m_items;
};

// The ordered subsystem names of a data set.
class CZuSubsystemTable : public CZuStringList {
    DECLARE_SERIAL(CZuSubsystemTable)
public:
    CZuSubsystemTable() = default;
    CZuSubsystemTable(const CZuSubsystemTable& other) = default;
    CZuSubsystemTable& operator=(const CZuSubsystemTable& other) = default;
};
