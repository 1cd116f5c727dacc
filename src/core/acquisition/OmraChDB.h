#pragma once
// The channel database of a project: which sensor is wired to which
// channel of which acquisition unit, and which subsystem it measures. A
// plain list; it checks nothing itself.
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

        friend bool operator==(const CItem&, const CItem&) = default;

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

        // A 32-bit count, then the entries. Loading replaces the entries
        // only when the whole list was read.
        void Serialize(CArchive& ar);

    private:
        std::vector<CItem*> m_items;
    };

    COmraChDB() = default;
    ~COmraChDB() override = default;

    CItemList* GetItemList() { return &m_items; }
    const CItemList* GetItemList() const { return &m_items; }

    void Serialize(CArchive& ar) override;

private:
    CItemList m_items;
};
