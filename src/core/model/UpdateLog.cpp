/*
 * Keeps an ordered list of model changes with a time, a state and a text, and writes and reads it
 * through an archive. The log owns its entries; a pointer it hands out holds until that entry is
 * removed or the log is loaded again.
 */
#include "core/model/UpdateLog.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CUpdateLog, CObject, VERSIONABLE_SCHEMA | 0)

namespace {
// The fewest bytes one stored entry takes: two empty strings, two 32-bit
// integers and two doubles.
constexpr quint64 kMinEntryBytes = 1 + 1 + 4 + 4 + 8 + 8;
} // namespace

CUpdateLog::CUpdateLog() : m_time(CTime::GetCurrentTime()) {}

CUpdateLog::CUpdateLog(int option) : m_time(CTime::GetCurrentTime()), m_nOption(option) {}

CUpdateLog::~CUpdateLog() { RemoveAllUpdates(); }

void CUpdateLog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_time << m_nState << m_strText << static_cast<DWORD>(m_updates.size());
        for (const auto& u : m_updates)
            ar << u->strSubsystem1 << u->strSubsystem2 << u->nKind << u->nBand << u->dOldValue << u->dNewValue;
        return;
    }
    ar.GetObjectSchema();
    // Everything is read into locals and taken over at the end, so an exception halfway leaves the
    // old log whole.
    CTime time;
    std::int32_t state = 0;
    QString text;
    DWORD count = 0;
    ar >> time >> state >> text >> count;
    // The count comes from the file: it must fit the bytes that are left.
    ar.CheckCount(count, kMinEntryBytes);
    std::vector<std::unique_ptr<tagUPDATE>> read;
    // The check above bounds this allocation: at 26 bytes or more per entry, a count of 100 needs
    // 2600 bytes left.
    read.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto u = std::make_unique<tagUPDATE>();
        ar >> u->strSubsystem1 >> u->strSubsystem2 >> u->nKind >> u->nBand >> u->dOldValue >> u->dNewValue;
        read.push_back(std::move(u));
    }
    m_time = time;
    m_nState = state;
    m_strText = text;
    m_updates.swap(read);
}

tagUPDATE* CUpdateLog::GetUpdateAt(unsigned i) const
{
    return i < m_updates.size() ? m_updates[i].get() : nullptr;
}

int CUpdateLog::RemoveUpdateAt(unsigned i)
{
    if (i >= m_updates.size())
        return 0;
    // Later entries move down by one, so a loop that removes several should run from the end.
    m_updates.erase(m_updates.begin() + i);
    return 1;
}

void CUpdateLog::RemoveAllUpdates()
{
    m_updates.clear();
    m_updates.shrink_to_fit();
}

void CUpdateLog::AddUpdate(std::unique_ptr<tagUPDATE> update)
{
    if (update)
        m_updates.push_back(std::move(update));
}

tagUPDATE* CUpdateLog::AddUpdate(const QString& subsystem1, const QString& subsystem2, int kind, int band,
                                 double newValue)
{
    auto u = std::make_unique<tagUPDATE>();
    u->strSubsystem1 = subsystem1;
    u->strSubsystem2 = subsystem2;
    u->nKind = kind;
    u->nBand = band;
    u->dNewValue = newValue;
    // Taken before the move, which empties u. Growth of the vector moves the owning pointers, not
    // the entries, so p stays good.
    tagUPDATE* p = u.get();
    m_updates.push_back(std::move(u));
    return p;
}
