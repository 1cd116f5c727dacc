/*
 * Keeps an ordered list of (RPM, table) pairs and owns the tables in it. Removal and table lookup
 * by RPM go through linear scans that give an index, so the first match wins when an RPM occurs
 * twice. Taking a table makes this element its owner; removing one either deletes it or clears
 * that owner. Indices are plain list positions, so a removal shifts the entries behind it.
 */
#include "core/elements/ZuRpmSelFunc.h"

#include "core/elements/ElementLifetime.h"
#include "core/elements/ZuTableData.h"
#include "platform/Archive.h"

#include <memory>
#include <stdexcept>

IMPLEMENT_SERIAL(CZuRpmSelFunc, CMElement, 1)

namespace {
constexpr WORD kRpmSelVersion = 1;
}

CZuRpmSelFunc::CZuRpmSelFunc() = default;

CZuRpmSelFunc::CZuRpmSelFunc(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind) {}

CZuRpmSelFunc::~CZuRpmSelFunc()
{
    // The window that shows the entries goes before them.
    AnnounceElementGoing(this);
    CloseThisFrame();
    RemoveAllRpmData(TRUE);
}

void CZuRpmSelFunc::CloseThisFrame()
{
    // The record is cleared before the window is closed, so code run by the closing finds no
    // window here. QPointer already gives null when the window was deleted earlier.
    QObject* frame = m_frame.data();
    m_frame = nullptr;
    CloseElementFrame(frame);
}

int CZuRpmSelFunc::AddRpmData(double rpm, CZuTableData* data)
{
    if (!data)
        return -1;
    data->SetOwner(this);
    m_entries.push_back({rpm, data});
    return static_cast<int>(m_entries.size()) - 1;
}

BOOL CZuRpmSelFunc::RemoveRpmData(CZuTableData* data, BOOL del)
{
    const int i = GetRpmIndex(data);
    if (i < 0)
        return FALSE;
    // The entry leaves the list before its table is deleted, so the list never holds a dangling
    // pointer. A table that is kept loses its owner only if that is still this element.
    m_entries.erase(m_entries.begin() + i);
    if (del)
        delete data;
    else if (data->GetOwner() == this)
        data->SetOwner(nullptr);
    return TRUE;
}

BOOL CZuRpmSelFunc::RemoveRpmData(double rpm, BOOL del)
{
    // An RPM without an entry gives a null table, which the other overload answers with FALSE.
    return RemoveRpmData(GetRpmData(rpm), del);
}

void CZuRpmSelFunc::RemoveAllRpmData(BOOL del)
{
    // The swap empties the list first, so a table's destructor that reaches back here finds no
    // entries.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (const Entry& e : entries) {
        if (del)
            delete e.data;
        else if (e.data->GetOwner() == this)
            e.data->SetOwner(nullptr);
    }
}

double CZuRpmSelFunc::GetRpm(int i) const
{
    if (i < 0 || i >= GetRpmCount())
        throw std::out_of_range("RPM entry out of range");
    return m_entries[static_cast<std::size_t>(i)].rpm;
}

// Gives the stored value itself for writing; the reference holds only until entries are added or
// removed.
double& CZuRpmSelFunc::GetRpm(int i)
{
    if (i < 0 || i >= GetRpmCount())
        throw std::out_of_range("RPM entry out of range");
    return m_entries[static_cast<std::size_t>(i)].rpm;
}

int CZuRpmSelFunc::GetRpmIndex(const CZuTableData* data) const
{
    if (!data)
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].data == data)
            return static_cast<int>(i);
    }
    return -1;
}

int CZuRpmSelFunc::GetRpmIndex(double rpm) const
{
    // The comparison is exact: with entries 1000, 2000, 2000 an RPM of 2000 gives index 1, and
    // 2000.5 gives -1.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].rpm == rpm)
            return static_cast<int>(i);
    }
    return -1;
}

CZuTableData* CZuRpmSelFunc::GetRpmData(double rpm) const
{
    return GetRpmData(GetRpmIndex(rpm));
}

CZuTableData* CZuRpmSelFunc::GetRpmData(int i) const
{
    if (i < 0 || i >= GetRpmCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(i)].data;
}

void CZuRpmSelFunc::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRpmSelVersion;
        ar.WriteCount(static_cast<DWORD>(m_entries.size()));
        for (const Entry& e : m_entries) {
            ar << e.rpm;
            ar.WriteObject(e.data);
        }
        return;
    }
    WORD version = 0;
    ar >> version;
    if (version != kRpmSelVersion)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("RPM entries of format %1 cannot be read").arg(version));
    // An entry takes at least its RPM and a two-byte tag.
    const DWORD n = ar.ReadCount(10);
    // The old tables are dropped only after the version and the count have been read.
    RemoveAllRpmData(TRUE);
    for (DWORD i = 0; i < n; ++i) {
        double rpm = 0.0;
        ar >> rpm;
        auto* data = static_cast<CZuTableData*>(ReadOwnedElement(ar, RUNTIME_CLASS(CZuTableData)));
        m_entries.push_back({rpm, data});
    }
}
