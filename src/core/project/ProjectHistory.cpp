/*
 * Holds one history entry as a property list on top of the element base, and fills it from an
 * archive or from a live automation object. Serialize writes and reads the current form, and turns
 * the flat records of the older schemas into child entries. LoadFromDispatch reads a whole history
 * into a scratch entry through the recursive ReadDispatch, and takes over the result only when
 * every level succeeded. All levels of that recursion share one budget of entries.
 */
#include "core/project/ProjectHistory.h"

#include "core/office/DispatchClient.h"

#include "platform/Archive.h"

#include <QDateTime>

#include <cmath>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CProjectHistory, CMElement, VERSIONABLE_SCHEMA | 2)

CProjectHistory::CProjectHistory() : CMElement(QString(), nullptr, kOriginUnknown) {}

CProjectHistory::CProjectHistory(const QString& name, int kind, CMElement* owner) : CMElement(name, owner, kind) {}

QString CProjectHistory::GetStringProperty(int key) const
{
    return m_properties.GetString(key);
}

void CProjectHistory::SetStringProperty(int key, const QString& text)
{
    m_properties.SetString(key, text);
}

LONG CProjectHistory::GetLongProperty(int key) const
{
    return m_properties.GetLong(key);
}

void CProjectHistory::SetLongProperty(int key, LONG value)
{
    m_properties.SetLong(key, value);
}

QString CProjectHistory::GetFileName() const
{
    const QString path = GetStringProperty(kPathName);
    // Either separator may occur, so the later one counts: "C:\a/b.prj" gives "b.prj". Without a
    // separator both searches give -1, cut + 1 is 0, and the whole path is returned.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

int CProjectHistory::OriginOfAppName(const QString& appName)
{
    // The order matters: "PELTRA" contains "TRA", so it must be tested before the plain "TRA". The
    // comparison is case-sensitive.
    if (appName.contains(QLatin1String("QEV")))
        return kOriginQEV;
    if (appName.contains(QLatin1String("ZIRAD")))
        return kOriginZIRAD;
    if (appName.contains(QLatin1String("PELTRA")))
        return kOriginPELTRA;
    if (appName.contains(QLatin1String("TRA")))
        return kOriginTRA;
    return kOriginUnknown;
}

void CProjectHistory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_properties.Serialize(ar);
        CMElement::Serialize(ar);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu || schema >= 2) {
        // Read into a local list first, so that m_properties changes only after the element part
        // has been read as well.
        CZuStdDataList properties;
        properties.Serialize(ar);
        CMElement::Serialize(ar);
        m_properties = properties;
        return;
    }
    // The old form: a count, then one record per older program.
    DWORD n = 0;
    ar >> n;
    // Three strings of at least one byte and two 32-bit times.
    ar.CheckCount(n, 3 + 4 + 4);
    // The records stay in owning pointers until all are read; if a read throws, they are freed and
    // no child has been added.
    std::vector<std::unique_ptr<CProjectHistory>> entries;
    for (DWORD i = 0; i < n; ++i) {
        QString appName, version, path;
        std::int32_t created = 0, modified = 0;
        ar >> appName >> version >> path >> created >> modified;
        auto entry = std::make_unique<CProjectHistory>(appName, OriginOfAppName(appName), this);
        entry->SetStringProperty(kAppVersion, version);
        entry->SetStringProperty(kPathName, path);
        entry->SetLongProperty(kCreationDate, created);
        entry->SetLongProperty(kModifiedDate, modified);
        entries.push_back(std::move(entry));
    }
    for (auto& entry : entries)
        AddChild(entry.release());
}

namespace {
// An automation date (days since 1899-12-30, local time) as seconds since
// 1970; 0 for a date outside the automation range (years 100 to 9999).
LONG OleDateToTime(double date)
{
    // Written as a negated range test so that a NaN also gives 0.
    if (!(date >= -657434.0 && date < 2958466.0))
        return 0;
    // For example 25569.5 splits into day 25569, which is 1970-01-01, and half a day, which is
    // 43200000 ms, so the result is noon of that day in local time.
    const double whole = std::floor(date);
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const int msecs = static_cast<int>(std::llround((date - whole) * 86400.0) * 1000);
    const QDateTime local(day, QTime(0, 0).addMSecs(msecs));
    return static_cast<LONG>(local.toSecsSinceEpoch());
}
} // namespace

BOOL CProjectHistory::LoadFromDispatch(CDispatch& history)
{
    // Read into a scratch entry: a refused history leaves this one as it was.
    CProjectHistory read;
    // The head itself counts as an entry, so 4095 remain for everything below it.
    int budget = kMaxDispatchEntries - 1;
    if (!read.ReadDispatch(history, 1, budget))
        return FALSE;
    SetKind(read.GetKind());
    SetName(read.GetName());
    m_properties = read.m_properties;
    std::vector<CMElement*> children;
    for (int i = 0; i < read.GetChildCount(); ++i)
        children.push_back(read.GetChild(i));
    // The child pointers were collected above because this empties the scratch entry. They must
    // survive it and be given a new owner, since the old one is a local that ends with this call.
    read.RemoveAll(FALSE);
    for (CMElement* child : children) {
        child->SetOwner(this);
        AddChild(child);
    }
    return TRUE;
}

BOOL CProjectHistory::ReadDispatch(CDispatch& history, int depth, int& budget)
{
    SetKind(history.GetPropertyLong("ID"));
    SetName(history.GetPropertyString("AppName"));
    SetStringProperty(kAppVersion, history.GetPropertyString("AppVersion"));
    SetStringProperty(kPathName, history.GetPropertyString("PathName"));
    SetLongProperty(kCreationDate, OleDateToTime(history.GetPropertyDouble("CreationDate")));
    SetLongProperty(kModifiedDate, OleDateToTime(history.GetPropertyDouble("ModifiedDate")));
    const QString model = history.GetPropertyString("TRAModelName");
    if (!model.isEmpty())
        SetStringProperty(kTRAModelName, model);
    const QString note = history.GetPropertyString("Note");
    if (!note.isEmpty())
        SetStringProperty(kNote, note);
    const LONG count = history.GetPropertyLong("ChildCount");
    if (count > 0 && (depth >= kMaxDispatchDepth || count > budget))
        return FALSE;
    for (LONG i = 0; i < count; ++i) {
        CDispParams params(1);
        params.SetLong(0, i);
        CDispatch child = history.GetPropertyDispatch("Child", &params);
        if (child.IsNull())
            continue;
        // The count check above looks at one level only. With a budget of 5 and 3 children, the
        // first child may bring 4 of its own and use up the rest, so the second child is refused
        // here. Null children cost nothing.
        if (--budget < 0)
            return FALSE;
        auto entry = std::make_unique<CProjectHistory>();
        entry->SetOwner(this);
        if (!entry->ReadDispatch(child, depth + 1, budget))
            return FALSE;
        AddChild(entry.release());
    }
    return TRUE;
}
