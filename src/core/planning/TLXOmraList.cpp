/*
 * Keeps a grid of texts by slot and position together with a system number, and stores both in an
 * archive. The texts lie in one flat array that SetText and GetText reach through a shared range
 * check; CountUsedSlots and FillRow go through GetText. The free functions find, compare and
 * remove whole lists by system number, passing over null entries.
 */
#include "core/planning/TLXOmraList.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CTLXOmraList, CObject, VERSIONABLE_SCHEMA | 2)

namespace {
bool InRange(int slot, int position)
{
    return slot >= 0 && slot < CTLXOmraList::kSlots && position >= 0 && position < CTLXOmraList::kPositions;
}
} // namespace

BOOL CTLXOmraList::SetText(int slot, int position, const QString& text)
{
    if (!InRange(slot, position))
        return FALSE;
    // Slots follow each other in the array, 4 positions apiece: slot 2, position 3 is entry 11.
    m_texts[static_cast<std::size_t>(slot * kPositions + position)] = text;
    return TRUE;
}

QString CTLXOmraList::GetText(int slot, int position) const
{
    return InRange(slot, position) ? m_texts[static_cast<std::size_t>(slot * kPositions + position)] : QString();
}

int CTLXOmraList::CountUsedSlots() const
{
    int n = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int position = 0; position < kPositions; ++position) {
            if (!GetText(slot, position).isEmpty()) {
                ++n;
                // One text is enough, so a slot with several counts once here, while CountUnits
                // counts each text.
                break;
            }
        }
    }
    return n;
}

int CTLXOmraList::CountUnits() const
{
    int n = 0;
    for (const QString& t : m_texts)
        n += t.isEmpty() ? 0 : 1;
    return n;
}

void CTLXOmraList::FillRow(int row, QString& unit, int& slot, int& channel) const
{
    slot = SlotOfRow(row);
    channel = ChannelOfRow(row);
    unit = GetText(slot, PositionOfRow(row));
}

CTLXOmraList* FindBySystemNo(const CTLXOmraListArray& lists, int systemNo)
{
    for (CTLXOmraList* l : lists)
        if (l && l->GetSystemNo() == systemNo)
            return l;
    return nullptr;
}

int GetMaxSystemNo(const CTLXOmraListArray& lists)
{
    bool found = false;
    int largest = -1;
    for (const CTLXOmraList* l : lists) {
        // The found flag lets the first list set the maximum whatever its number, so a lone -5
        // gives -5; without a list the result is -1.
        if (l && (!found || l->GetSystemNo() > largest)) {
            largest = l->GetSystemNo();
            found = true;
        }
    }
    return largest;
}

BOOL RemoveBySystemNo(CTLXOmraListOwner& lists, int systemNo)
{
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        if (*it && (*it)->GetSystemNo() == systemNo) {
            // Erasing invalidates the iterator, so the loop must end here; a second list of that
            // number would stay.
            lists.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

CTLXOmraListArray PointersOf(const CTLXOmraListOwner& lists)
{
    CTLXOmraListArray pointers;
    for (const auto& l : lists)
        pointers.push_back(l.get());
    return pointers;
}

void CTLXOmraList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(kSlots) << static_cast<DWORD>(kPositions);
        for (const QString& t : m_texts)
            ar << t;
        ar << static_cast<DWORD>(m_nSystemNo);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    DWORD rows = 0, columns = 0;
    ar >> rows >> columns;
    // Every text takes at least its one-byte count. Each count is bounded
    // on its own as well: a zero must not let the other one loop.
    ar.CheckCount(rows, 1);
    ar.CheckCount(columns, 1);
    ar.CheckCount(static_cast<quint64>(rows) * columns, 1);
    std::array<QString, kSlots * kPositions> texts;
    for (DWORD i = 0; i < rows; ++i) {
        for (DWORD j = 0; j < columns; ++j) {
            // Read even when it has no place, since the system number may follow the last text: 40
            // rows of 4 read 160 texts and keep 128.
            const QString t = ar.ReadString();
            // Texts beyond the 32 slots and 4 positions have no place.
            if (i < static_cast<DWORD>(kSlots) && j < static_cast<DWORD>(kPositions))
                texts[i * kPositions + j] = t;
        }
    }
    int systemNo = 0;
    if (schema != 0xFFFFFFFFu && schema >= 2) {
        DWORD n = 0;
        ar >> n;
        // The signed cast undoes the one made when storing, so a stored -1 comes back as -1.
        systemNo = static_cast<std::int32_t>(n);
    }
    // The members change only once everything is read, so a load broken off by an exception leaves
    // the old texts and number.
    m_texts = texts;
    m_nSystemNo = systemNo;
}
