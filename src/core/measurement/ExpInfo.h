#pragma once
// The record of one experiment: the measured pair of subsystems with their
// model values, sensor-database groups and sensor groups, the date, free
// texts and the acquisition units and channels that were used.
#include "platform/Object.h"
#include "platform/Time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <list>
#include <memory>
#include <vector>

class CArchive;
class CSensorGroup;
class CTlxOmraChMgr;

// Archive form: version byte 3; counted subsystem names, model values
// (doubles), group numbers (32-bit) and sensor groups (objects); the date
// (32-bit seconds); eight strings (three description texts, the comment,
// four reserved texts); the unit-channel manager as an object (version 3 on).
class CExpInfo : public CObject {
    DECLARE_SERIAL(CExpInfo)
public:
    static constexpr BYTE kVersion = 3;
    static constexpr int kSlotCount = 2;
    static constexpr int kReservedCount = 4;

    CExpInfo();
    ~CExpInfo() override;
    CExpInfo(const CExpInfo& other);
    CExpInfo& operator=(const CExpInfo& other);

    // Makes this record a copy of the other one (same slots, independent
    // sensor groups and unit-channel manager). Returns this record.
    CExpInfo& Copy(const CExpInfo& other);

    // The number of slots (2 in every record this program makes).
    int GetSlotCount() const { return static_cast<int>(m_names.size()); }

    // Getters of a slot out of range give an empty name, 0.0, -1 or null;
    // setters of such a slot change nothing.
    QString GetSubsystemName(int slot) const;
    void SetSubsystemName(int slot, const QString& name);
    double GetModelValue(int slot) const;
    void SetModelValue(int slot, double value);
    int GetGroupIndex(int slot) const;
    void SetGroupIndex(int slot, int index);
    // The slot's sensor group (owned by the record).
    CSensorGroup* GetSensorGroup(int slot) const;
    // Replaces the slot's group by a copy of the given one (null: an empty group).
    void SetSensorGroup(int slot, const CSensorGroup* group);

    void GetDate(CTime& out) const { out = m_date; }
    CTime GetDate() const { return m_date; }
    void SetDate(const CTime& time) { m_date = time; }

    QString GetInfo1() const { return m_info[0]; }
    QString GetInfo2() const { return m_info[1]; }
    QString GetInfo3() const { return m_info[2]; }
    QString GetComment() const { return m_comment; }
    void SetInfo1(const QString& text) { m_info[0] = text; }
    void SetInfo2(const QString& text) { m_info[1] = text; }
    void SetInfo3(const QString& text) { m_info[2] = text; }
    void SetComment(const QString& text) { m_comment = text; }
    // Reserved texts 0 .. 3; empty for another index.
    QString GetReserved(int i) const;
    void SetReserved(int i, const QString& text);

    // The unit-channel manager (owned by the record).
    CTlxOmraChMgr* GetChMgr() const { return m_pChMgr.get(); }
    // Empties the manager and fills it with copies of the other's lists.
    void SetChMgr(const CTlxOmraChMgr* manager);

    void Serialize(CArchive& ar) override;

private:
    bool ValidSlot(int slot) const { return slot >= 0 && slot < GetSlotCount(); }

    QStringList m_names;
    std::vector<double> m_values;
    std::vector<std::int32_t> m_groups;
    std::vector<std::unique_ptr<CSensorGroup>> m_sensorGroups;
    CTime m_date;
    std::array<QString, 3> m_info;
    QString m_comment;
    std::array<QString, kReservedCount> m_reserved;
    std::unique_ptr<CTlxOmraChMgr> m_pChMgr;
};

// Records of experiments to be measured, handed from the property dialogs
// to the DAQ project and the experiment document.
class CExpInfoList {
public:
    // Appends a copy of the record and gives it.
    CExpInfo& AddTail(const CExpInfo& info);
    int GetCount() const { return static_cast<int>(m_records.size()); }
    bool IsEmpty() const { return m_records.empty(); }
    void RemoveAll() { m_records.clear(); }

    auto begin() { return m_records.begin(); }
    auto end() { return m_records.end(); }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    std::list<CExpInfo> m_records;
};
