/*
 * Wraps a QStringList as a storable list of names in which duplicates are allowed and index
 * lookups are checked, except by operator[].
 */
#include "core/elements/ZuStringList.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CZuStringList, CObject, 1)
IMPLEMENT_SERIAL(CZuSubsystemTable, CZuStringList, 1)

int CZuStringList::Add(const QString& name)
{
    m_items.append(name);
    return static_cast<int>(m_items.size()) - 1;
}

const QString& CZuStringList::operator[](int i) const
{
    return m_items.at(i);
}

QString CZuStringList::At(int i) const
{
    if (i < 0 || i >= GetCount())
        return QString();
    return m_items.at(i);
}

BOOL CZuStringList::SetAt(int i, const QString& name)
{
    if (i < 0 || i >= GetCount())
        return FALSE;
    // Replacing a name keeps its position and does not re-sort the list.
    m_items[i] = name;
    return TRUE;
}

int CZuStringList::GetIndex(const QString& name) const
{
    return static_cast<int>(m_items.indexOf(name));
}

BOOL CZuStringList::Delete(const QString& name)
{
    // An absent name gives index -1, which RemoveAt refuses. From A, B, A, deleting A leaves B, A.
    return RemoveAt(GetIndex(name));
}

BOOL CZuStringList::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return FALSE;
    m_items.removeAt(i);
    return TRUE;
}

void CZuStringList::Sort()
{
    // Sorting moves names, so indices taken earlier no longer fit.
    m_items.sort(Qt::CaseSensitive);
}

void CZuStringList::Serialize(CArchive& ar)
{
    SerializeStrings(ar, m_items);
}
