#include "core/planning/SensorAssignment.h"

#include "core/elements/ZuStringList.h"
#include "platform/Archive.h"

#include <cstring>
#include <utility>

IMPLEMENT_SERIAL(CSensorAssignment, CObject, VERSIONABLE_SCHEMA | 1)

namespace {
// Byte order of the names' multi-byte form, case-sensitive.
bool Greater(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return std::strcmp(x.constData(), y.constData()) > 0;
}
} // namespace

void CSensorAssignment::AddSubsystems(const CZuSubsystemTable* table)
{
    if (!table || table->GetCount() == 0) {
        m_records.clear();
        return;
    }
    for (const QString& name : table->Names()) {
        if (FindSubsystem(name) < 0)
            m_records.push_back(Record{name, {}});
    }
    for (std::size_t i = 0; i + 1 < m_records.size(); ++i) {
        for (std::size_t j = i + 1; j < m_records.size(); ++j) {
            if (Greater(m_records[i].subsystem, m_records[j].subsystem))
                std::swap(m_records[i], m_records[j]);
        }
    }
}

int CSensorAssignment::FindSubsystem(const QString& name) const
{
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].subsystem == name)
            return static_cast<int>(i);
    }
    return -1;
}

QString CSensorAssignment::GetSubsystemName(int index) const
{
    return index >= 0 && index < GetCount() ? m_records[static_cast<std::size_t>(index)].subsystem : QString();
}

int CSensorAssignment::GetLocalPointCount(int index) const
{
    return index >= 0 && index < GetCount()
        ? static_cast<int>(m_records[static_cast<std::size_t>(index)].localPoints.size())
        : -1;
}

void CSensorAssignment::SetLocalPointCount(int index, int n)
{
    if (index < 0 || index >= GetCount())
        return;
    QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    if (n < 1) {
        list.clear();
        return;
    }
    while (list.size() > n)
        list.removeLast();
    while (list.size() < n)
        list.append(QString());
}

QString CSensorAssignment::GetLocalPoint(int index, int k) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    return k >= 0 && k < list.size() ? list.at(k) : QString();
}

void CSensorAssignment::SetLocalPoint(int index, int k, const QString& id)
{
    if (index < 0 || index >= GetCount())
        return;
    QStringList& list = m_records[static_cast<std::size_t>(index)].localPoints;
    if (k >= 0 && k < list.size())
        list[k] = id;
}

int CSensorAssignment::FindSensorLocalPoint(int index, const QString& sensorId) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    return static_cast<int>(m_records[static_cast<std::size_t>(index)].localPoints.indexOf(sensorId));
}

void CSensorAssignment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_records.size());
        for (Record& r : m_records) {
            ar << r.subsystem;
            SerializeStrings(ar, r.localPoints);
        }
        return;
    }
    DWORD n = 0;
    ar >> n;
    // A record takes at least a one-byte name count and a two-byte list count.
    ar.CheckCount(n, 3);
    std::vector<Record> read;
    for (DWORD i = 0; i < n; ++i) {
        Record r;
        ar >> r.subsystem;
        SerializeStrings(ar, r.localPoints);
        read.push_back(std::move(r));
    }
    m_records.swap(read);
}
