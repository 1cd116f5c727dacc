/*
 * Keeps a hardware setup as three lists of boards, units and channels, and reads and writes it in
 * an archive. A unit names its board and a channel gives its unit's serial; those texts are what
 * is saved. The direct links between records are not saved, and the manager finds them again by
 * the texts in Relink, after loading and after copying. Every record and list starts with a
 * version byte, and the lists share one routine for their count and records.
 */
#include "core/channels/TlxConfig.h"

#include "platform/NumberText.h"
#include "platform/Archive.h"
#include "platform/Resources.h"

namespace {
constexpr UINT kUnitLabelId = 7068;
constexpr UINT kChannelLabelId = 7019;
constexpr UINT kChannelShortLabelId = 7018;

// Smallest archive size of each record: version byte, one byte per number
// field, one length byte per string.
constexpr quint64 kBoardRecordBytes = 1 + 1 + 1 + 1 + 1;
// These sizes go to CheckCount as the least a record can take, so each has to follow its
// Serialize: here the version byte and six fields give 7. A sum larger than a record with empty
// strings would overstate what a valid archive must hold.
constexpr quint64 kUnitRecordBytes = 1 + 1 + 1 + 1 + 1 + 1 + 1;
constexpr quint64 kChannelRecordBytes = 1 + 1 + 1 + 1 + 2 + 1;

void SkipVersion(CArchive& ar)
{
    // The byte has to be read to keep the following fields in place, but its value is not looked
    // at, so no reader here tells one layout from another.
    BYTE version = 0;
    ar >> version;
}

void WriteVersion(CArchive& ar) { ar << static_cast<BYTE>(0); }
} // namespace

int TlxSerialToInt(const QString& serial) { return number_text::LeadingInt(serial); }

// ---------------------------------------------------------------- records

IMPLEMENT_SERIAL(CTlxBoardInfo, CObject, VERSIONABLE_SCHEMA | 0)

void CTlxBoardInfo::Serialize(CArchive& ar)
{
    // The archive holds bare values without field names, so both branches have to list the same
    // fields in the same order.
    if (ar.IsStoring()) {
        WriteVersion(ar);
        ar << m_nBoard << m_strText1 << m_strName << m_strText3;
    } else {
        SkipVersion(ar);
        ar >> m_nBoard >> m_strText1 >> m_strName >> m_strText3;
    }
}

IMPLEMENT_SERIAL(CTlxOmraInfo, CObject, VERSIONABLE_SCHEMA | 0)

QString CTlxOmraInfo::GetLabel() const { return FormatResString(kUnitLabelId, {TlxSerialToInt(m_strSerial)}); }

void CTlxOmraInfo::Serialize(CArchive& ar)
{
    // The link to the board is left out; m_strBoardName is the key from which
    // CTlxOmraChMgr::Relink finds it again.
    if (ar.IsStoring()) {
        WriteVersion(ar);
        ar << m_strBoardName << m_nPosition << m_strSerial << m_strUnitText << m_nUnitCode << m_nStatus;
    } else {
        SkipVersion(ar);
        ar >> m_strBoardName >> m_nPosition >> m_strSerial >> m_strUnitText >> m_nUnitCode >> m_nStatus;
    }
}

IMPLEMENT_SERIAL(CTlxOmraChInfo, CObject, VERSIONABLE_SCHEMA | 0)

QString CTlxOmraChInfo::GetLabel() const
{
    return FormatResString(kChannelLabelId, {m_strSerial, static_cast<int>(m_nUnitChannel)});
}

QString CTlxOmraChInfo::GetShortLabel() const
{
    // This label is made from the serial as a number, whereas GetLabel uses its full text.
    return FormatResString(kChannelShortLabelId, {TlxSerialToInt(m_strSerial), static_cast<int>(m_nUnitChannel)});
}

void CTlxOmraChInfo::Serialize(CArchive& ar)
{
    // The link to the unit is left out here as well; m_strSerial is enough for Relink to find it.
    if (ar.IsStoring()) {
        WriteVersion(ar);
        ar << m_strSerial << m_nUnitChannel << m_nHardwareChannel << m_nChannelIndex << m_nStatusBits;
    } else {
        SkipVersion(ar);
        ar >> m_strSerial >> m_nUnitChannel >> m_nHardwareChannel >> m_nChannelIndex >> m_nStatusBits;
    }
}

// ---------------------------------------------------------------- lists

template <class T>
void CTlxRecordArray<T>::SerializeRecords(CArchive& ar, quint64 minRecordBytes)
{
    if (ar.IsStoring()) {
        WriteVersion(ar);
        ar << static_cast<DWORD>(m_items.size());
        // Records are written directly, without their class, so the reader below has to know the
        // type and creates each T itself.
        for (auto& item : m_items)
            item->Serialize(ar);
    } else {
        SkipVersion(ar);
        DWORD count = 0;
        ar >> count;
        // The count comes from the archive, so it is checked against the smallest record size
        // before reserve asks for memory on its word.
        ar.CheckCount(count, minRecordBytes);
        // Records are read into a local list and exchanged at the end. If reading throws halfway,
        // m_items still holds what it had before.
        std::vector<std::unique_ptr<T>> items;
        items.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            auto item = std::make_unique<T>();
            item->Serialize(ar);
            items.push_back(std::move(item));
        }
        // The former records are destroyed when the local list goes out of scope, so pointers to
        // them, including links from other lists, end here.
        m_items.swap(items);
    }
}

// The body of SerializeRecords stands in this source file, so each record type needs its
// instantiation here; a new type without one would not link.
template class CTlxRecordArray<CTlxBoardInfo>;
template class CTlxRecordArray<CTlxOmraInfo>;
template class CTlxRecordArray<CTlxOmraChInfo>;

IMPLEMENT_SERIAL(CTlxBoardInfoList, CObject, VERSIONABLE_SCHEMA | 0)

int CTlxBoardInfoList::FindByName(const QString& name) const
{
    return FindIf([&](const CTlxBoardInfo& b) { return b.GetName() == name; });
}

int CTlxBoardInfoList::FindByNumber(int number) const
{
    return FindIf([&](const CTlxBoardInfo& b) { return b.GetBoardNumber() == number; });
}

int CTlxBoardInfoList::FindByName(const std::vector<CTlxBoardInfo*>& list, const QString& name)
{
    // The search runs over the caller's list, so the index returned belongs to that list and not
    // to a CTlxBoardInfoList.
    return FindInPointerList(list, [&](const CTlxBoardInfo& b) { return b.GetName() == name; });
}

int CTlxBoardInfoList::FindByNumber(const std::vector<CTlxBoardInfo*>& list, int number)
{
    return FindInPointerList(list, [&](const CTlxBoardInfo& b) { return b.GetBoardNumber() == number; });
}

void CTlxBoardInfoList::Serialize(CArchive& ar) { SerializeRecords(ar, kBoardRecordBytes); }

IMPLEMENT_SERIAL(CTlxOmraInfoList, CObject, VERSIONABLE_SCHEMA | 0)

int CTlxOmraInfoList::FindBySerial(const QString& serial) const
{
    return FindIf([&](const CTlxOmraInfo& u) { return u.GetSerial() == serial; });
}

int CTlxOmraInfoList::FindByLabel(const QString& label) const
{
    // The label is built anew for each unit compared, from the string resource and the serial as a
    // number. Units whose serials give the same number therefore share one label.
    return FindIf([&](const CTlxOmraInfo& u) { return u.GetLabel() == label; });
}

int CTlxOmraInfoList::FindBySerial(const std::vector<CTlxOmraInfo*>& list, const QString& serial)
{
    return FindInPointerList(list, [&](const CTlxOmraInfo& u) { return u.GetSerial() == serial; });
}

int CTlxOmraInfoList::FindByLabel(const std::vector<CTlxOmraInfo*>& list, const QString& label)
{
    return FindInPointerList(list, [&](const CTlxOmraInfo& u) { return u.GetLabel() == label; });
}

void CTlxOmraInfoList::Serialize(CArchive& ar) { SerializeRecords(ar, kUnitRecordBytes); }

IMPLEMENT_SERIAL(CTlxOmraChInfoList, CObject, VERSIONABLE_SCHEMA | 0)

int CTlxOmraChInfoList::FindByLabel(const QString& label) const
{
    return FindIf([&](const CTlxOmraChInfo& c) { return c.GetLabel() == label; });
}

int CTlxOmraChInfoList::Find(const QString& serial, int unitChannel) const
{
    // The serial is compared as text, so every character counts; the overload below compares only
    // the number it gives.
    return FindIf([&](const CTlxOmraChInfo& c) { return c.GetSerial() == serial && c.GetUnitChannel() == unitChannel; });
}

int CTlxOmraChInfoList::Find(int serialNumber, int unitChannel) const
{
    return FindIf([&](const CTlxOmraChInfo& c) {
        return TlxSerialToInt(c.GetSerial()) == serialNumber && c.GetUnitChannel() == unitChannel;
    });
}

int CTlxOmraChInfoList::FindByChannelIndex(int channelIndex) const
{
    return FindIf([&](const CTlxOmraChInfo& c) { return c.GetChannelIndex() == channelIndex; });
}

int CTlxOmraChInfoList::CollectBySerial(const QString& serial, std::vector<CTlxOmraChInfo*>& list)
{
    // Matches are appended and the list is not emptied first, so the result counts entries that
    // were already there: two in the list and three found give 5. The pointers lead to this list's
    // own records and last only as long as those do.
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i).GetSerial() == serial)
            list.push_back(&GetAt(i));
    return static_cast<int>(list.size());
}

int CTlxOmraChInfoList::FindChannelIndex(int serialNumber, int unitChannel) const
{
    const int i = Find(serialNumber, unitChannel);
    // A result of -1 stands for a channel that was not found, and the test keeps that negative
    // position away from GetAt.
    return i < 0 ? -1 : GetAt(i).GetChannelIndex();
}

int CTlxOmraChInfoList::FindByLabel(const std::vector<CTlxOmraChInfo*>& list, const QString& label)
{
    return FindInPointerList(list, [&](const CTlxOmraChInfo& c) { return c.GetLabel() == label; });
}

int CTlxOmraChInfoList::Find(const std::vector<CTlxOmraChInfo*>& list, const QString& serial, int unitChannel)
{
    return FindInPointerList(
        list, [&](const CTlxOmraChInfo& c) { return c.GetSerial() == serial && c.GetUnitChannel() == unitChannel; });
}

int CTlxOmraChInfoList::FindByChannelIndex(const std::vector<CTlxOmraChInfo*>& list, int channelIndex)
{
    return FindInPointerList(list, [&](const CTlxOmraChInfo& c) { return c.GetChannelIndex() == channelIndex; });
}

void CTlxOmraChInfoList::Serialize(CArchive& ar) { SerializeRecords(ar, kChannelRecordBytes); }

// ---------------------------------------------------------------- manager

IMPLEMENT_SERIAL(CTlxOmraChMgr, CObject, VERSIONABLE_SCHEMA | 0)

void CTlxOmraChMgr::Clear()
{
    // Channels point to units and units to boards, so removing in this order leaves no record with
    // a link to one already gone.
    m_channels.RemoveAll();
    m_units.RemoveAll();
    m_boards.RemoveAll();
}

BOOL CTlxOmraChMgr::IsComplete() const
{
    // Only the presence of records is tested, not whether every unit and channel found its
    // partner.
    return (!m_boards.IsEmpty() && !m_units.IsEmpty() && !m_channels.IsEmpty()) ? TRUE : FALSE;
}

void CTlxOmraChMgr::CopyFrom(const CTlxOmraChMgr& other)
{
    // Copying a model onto itself would empty the source in Clear before anything was read from
    // it; in that case only the links are renewed.
    if (&other != this) {
        Clear();
        for (int i = 0; i < other.m_boards.GetSize(); ++i)
            m_boards.Add(other.m_boards[i]);
        for (int i = 0; i < other.m_units.GetSize(); ++i)
            m_units.Add(other.m_units[i]);
        for (int i = 0; i < other.m_channels.GetSize(); ++i)
            m_channels.Add(other.m_channels[i]);
    }
    // The copied links still point into the other model; link the copies
    // to this model's own records.
    Relink();
}

int CTlxOmraChMgr::Relink()
{
    // Each link is looked up by text at the time of this call: a unit takes the board whose name
    // equals its board name, a channel the unit whose serial equals its own. Records added or
    // replaced later need another call.
    for (int i = 0; i < m_units.GetSize(); ++i) {
        CTlxOmraInfo& unit = m_units[i];
        unit.SetBoard(m_boards.GetPtr(m_boards.FindByName(unit.GetBoardName())));
    }
    for (int i = 0; i < m_channels.GetSize(); ++i) {
        CTlxOmraChInfo& channel = m_channels[i];
        channel.SetUnit(m_units.GetPtr(m_units.FindBySerial(channel.GetSerial())));
    }
    // This is the number of channels in the model, not the number that found a unit.
    return m_channels.GetSize();
}

void CTlxOmraChMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteVersion(ar);
    } else {
        SkipVersion(ar);
        // The old records go before the new lists are read, so no old unit or channel points to a
        // replaced board. The price is that a load that throws does not bring the former contents
        // back.
        Clear();
    }
    // The order of the three lists is part of the archive layout. Each writes its own version byte
    // and count, so an empty model takes 16 bytes: 1 for the manager and 1 + 4 for each list.
    m_boards.Serialize(ar);
    m_units.Serialize(ar);
    m_channels.Serialize(ar);
    // Links can be found only once all three lists are in place, so this comes last.
    if (ar.IsLoading())
        Relink();
}
