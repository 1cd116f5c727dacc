#pragma once
// A unit list: the text of the acquisition unit at each slot (0 to 31) and
// chain position (0 to 3) of one acquisition system.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class CArchive;

class CTLXOmraList : public CObject {
    DECLARE_SERIAL(CTLXOmraList)
public:
    static constexpr int kSlots = 32;
    static constexpr int kPositions = 4;

    // Units on a slot's cable, channels a unit, channels a slot, channel rows.
    static constexpr int kChannels = 2;
    static constexpr int kRowsPerSlot = kPositions * kChannels;
    static constexpr int kRows = kSlots * kRowsPerSlot;

    explicit CTLXOmraList(int systemNo = 0) : m_nSystemNo(systemNo) {}
    // The other list's texts under another system number.
    CTLXOmraList(const CTLXOmraList& other, int systemNo) : m_texts(other.m_texts), m_nSystemNo(systemNo) {}
    ~CTLXOmraList() override = default;

    // The channel row of (slot, chain position, channel), and back.
    static int RowOf(int slot, int position, int channel) { return slot * kRowsPerSlot + position * kChannels + channel; }
    static int SlotOfRow(int row) { return row / kRowsPerSlot; }
    static int PositionOfRow(int row) { return (row % kRowsPerSlot) / kChannels; }
    static int ChannelOfRow(int row) { return row % kChannels; }

    // FALSE when slot or position is out of range.
    BOOL SetText(int slot, int position, const QString& text);
    // Empty when out of range.
    QString GetText(int slot, int position) const;
    int GetSystemNo() const { return m_nSystemNo; }
    void SetSystemNo(int n) { m_nSystemNo = n; }

    // Slots with at least one unit; units (non-empty texts).
    int CountUsedSlots() const;
    int CountUnits() const;
    // The slot, channel and unit text of a channel row (row >= 0).
    void FillRow(int row, QString& unit, int& slot, int& channel) const;

    // Rows (32), columns (4), the texts slot by slot, the system number.
    void Serialize(CArchive& ar) override;

private:
    std::array<QString, kSlots * kPositions> m_texts;
    int m_nSystemNo = 0;
};

// The unit lists of a root project, in order (not owned by the array).
using CTLXOmraListArray = std::vector<CTLXOmraList*>;
// The same lists owned.
using CTLXOmraListOwner = std::vector<std::unique_ptr<CTLXOmraList>>;

// The first list of that system number (null entries passed over), or null.
CTLXOmraList* FindBySystemNo(const CTLXOmraListArray& lists, int systemNo);
// The largest system number; -1 without lists.
int GetMaxSystemNo(const CTLXOmraListArray& lists);
// Deletes the first list of that system number and closes the gap; FALSE
// when there is none.
BOOL RemoveBySystemNo(CTLXOmraListOwner& lists, int systemNo);
// The borrowed pointers of owned lists.
CTLXOmraListArray PointersOf(const CTLXOmraListOwner& lists);
