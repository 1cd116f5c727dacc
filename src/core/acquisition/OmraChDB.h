#pragma once
// The channel database of a project: which sensor is wired to which
// channel of which acquisition unit, and which subsystem it measures. A
// plain list; it checks nothing itself and allows any repetition.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <vector>

class CArchive;

class COmraChDB : public CObject {
    DECLARE_SERIAL(COmraChDB)
public:
    // One entry.
    class CItem {
    public:
        static constexpr BYTE kUnsetChannel = 255;

        CItem() = default;
        const QString& GetSubsystem() const { return m_subsystem; }
        const QString& GetOmraSerial() const { return m_omraSerial; }
        BYTE GetChannel() const { return m_channel; }
        const QString& GetSensorId() const { return m_sensorId; }
        void SetSubsystem(const QString& v) { m_subsystem = v; }
        void SetOmraSerial(const QString& v) { m_omraSerial = v; }
        void SetChannel(BYTE v) { m_channel = v; }
        void SetSensorId(const QString& v) { m_sensorId = v; }

        // Subsystem, unit serial, channel byte, sensor ID.
        void Serialize(CArchive& ar);

        // All four fields equal (texts exactly, case-sensitive).
        friend bool operator==(const CItem&, const CItem&) = default;
        // Ascending by subsystem, unit serial, channel, sensor ID; texts by
        // their bytes (no case folding, no locale collation).
        static bool Less(const CItem& a, const CItem& b);

    private:
        QString m_subsystem;
        QString m_omraSerial;
        BYTE m_channel = kUnsetChannel;
        QString m_sensorId;
    };

    // The entries, owned by the list.
    class CItemList {
    public:
        CItemList() = default;
        ~CItemList() { RemoveAll(); }
        CItemList(const CItemList&) = delete;
        CItemList& operator=(const CItemList&) = delete;

        int GetSize() const { return static_cast<int>(m_items.size()); }
        // The entry at i, or null.
        CItem* GetAt(int i) const;
        // Appends an entry (the list owns it); gives its index.
        int Add(CItem* item);
        // Deletes every entry.
        void RemoveAll();
        // Deletes the entries start .. start + count - 1 (the part inside
        // the list) and closes the gap; gives the new size.
        int RemoveAt(int start, int count = 1);

        // Append a pointer to every entry whose field equals the value, in
        // list order, to the caller's array without emptying it first; give
        // the array's size afterwards. The entries stay owned by the list.
        int CollectBySubsystem(const QString& subsystem, std::vector<CItem*>& out) const;
        int CollectByOmraSerial(const QString& serial, std::vector<CItem*>& out) const;
        int CollectByChannel(BYTE channel, std::vector<CItem*>& out) const;
        int CollectBySensorId(const QString& sensorId, std::vector<CItem*>& out) const;
        // The index of the first entry at or after start whose field
        // matches, or -1.
        int FindNextBySubsystem(const QString& subsystem, int start = 0) const;
        int FindNextByOmraSerial(const QString& serial, int start = 0) const;
        int FindNextByChannel(BYTE channel, int start = 0) const;
        int FindNextBySensorId(const QString& sensorId, int start = 0) const;
        // The index of the first entry equal in all four fields, or -1; and
        // that entry, or null.
        int IndexOf(const QString& subsystem, const QString& serial, BYTE channel, const QString& sensorId) const;
        CItem* Find(const QString& subsystem, const QString& serial, BYTE channel, const QString& sensorId) const;
        // Orders the entries (CItem::Less).
        void Sort();

        // Same size and entries pairwise equal in order.
        bool operator==(const CItemList& other) const;

        // A 32-bit count, then the entries. Loading replaces the entries
        // only when the whole list was read.
        void Serialize(CArchive& ar);

    private:
        template <class Pred>
        int Collect(Pred pred, std::vector<CItem*>& out) const;
        template <class Pred>
        int FindNext(Pred pred, int start) const;

        std::vector<CItem*> m_items;
    };

    COmraChDB() = default;
    ~COmraChDB() override = default;

    CItemList* GetItemList() { return &m_items; }
    const CItemList* GetItemList() const { return &m_items; }
    // Sorts the entries; gives their number.
    int Sort();

    void Serialize(CArchive& ar) override;

private:
    CItemList m_items;
};
