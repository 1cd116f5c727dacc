#pragma once
// The configuration model of a TLX acquisition system: its boards, its
// acquisition units and the channels of the units, with the global channel
// index of each unit channel. Each unit interface fills one model from its
// hardware, the multi-unit interface merges them, and an experiment keeps a
// copy of the merged model with its data.
//
// Archive form: every record, list and the manager begin with a version
// byte (written 0, skipped when read); a list is the version byte, a 32-bit
// count and its records; the manager is the version byte and its three
// lists, written directly without class tags.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>

#include <memory>
#include <vector>

class CArchive;

// A serial text read as an integer, as the C library's atoi does: leading
// blanks, an optional sign and the digits that follow ("00012" gives 12,
// a text without leading digits gives 0).
int TlxSerialToInt(const QString& serial);

// The most channels an acquisition system can have: the configuration model
// numbers its channels with a signed 16-bit index, so 0 .. 32767. A project's
// channel count beyond it (read from a file) is refused.
inline constexpr int kMaxTlxChannelCount = 32768;
// A channel count a project can hold: 0 .. kMaxTlxChannelCount.
inline constexpr bool IsTlxChannelCount(long long count)
{
    return count >= 0 && count <= kMaxTlxChannelCount;
}

// One board of a unit, as the driver numbers it.
class CTlxBoardInfo : public CObject {
    DECLARE_SERIAL(CTlxBoardInfo)
public:
    CTlxBoardInfo() = default;
    CTlxBoardInfo(const CTlxBoardInfo&) = default;
    CTlxBoardInfo& operator=(const CTlxBoardInfo&) = default;

    BYTE GetBoardNumber() const { return m_nBoard; }
    void SetBoardNumber(BYTE number) { m_nBoard = number; }
    const QString& GetText1() const { return m_strText1; }
    void SetText1(const QString& text) { m_strText1 = text; }
    // The board's name; units refer to their board by it.
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetText3() const { return m_strText3; }
    void SetText3(const QString& text) { m_strText3 = text; }

    void Serialize(CArchive& ar) override;

private:
    BYTE m_nBoard = 255;
    QString m_strText1;
    QString m_strName;
    QString m_strText3;
};

// One acquisition unit.
class CTlxOmraInfo : public CObject {
    DECLARE_SERIAL(CTlxOmraInfo)
public:
    CTlxOmraInfo() = default;
    CTlxOmraInfo(const CTlxOmraInfo&) = default;
    CTlxOmraInfo& operator=(const CTlxOmraInfo&) = default;

    // The board of the same model whose name is the board name; not owned,
    // not stored, set by CTlxOmraChMgr::Relink (null until linked).
    CTlxBoardInfo* GetBoard() const { return m_pBoard; }
    void SetBoard(CTlxBoardInfo* board) { m_pBoard = board; }
    const QString& GetBoardName() const { return m_strBoardName; }
    void SetBoardName(const QString& name) { m_strBoardName = name; }
    // 0: hardware channels 128..191 of the board, 1: 192..255.
    BYTE GetPosition() const { return m_nPosition; }
    void SetPosition(BYTE position) { m_nPosition = position; }
    const QString& GetSerial() const { return m_strSerial; }
    void SetSerial(const QString& serial) { m_strSerial = serial; }
    const QString& GetUnitText() const { return m_strUnitText; }
    void SetUnitText(const QString& text) { m_strUnitText = text; }
    BYTE GetUnitCode() const { return m_nUnitCode; }
    void SetUnitCode(BYTE code) { m_nUnitCode = code; }
    BYTE GetStatus() const { return m_nStatus; }
    void SetStatus(BYTE status) { m_nStatus = status; }
    // Status bit 0: the driver reported the unit at the last verification.
    BOOL IsPresent() const { return (m_nStatus & 1) ? TRUE : FALSE; }

    // String 7068 formatted with the serial read as an integer.
    QString GetLabel() const;

    void Serialize(CArchive& ar) override;

private:
    CTlxBoardInfo* m_pBoard = nullptr;
    QString m_strBoardName;
    BYTE m_nPosition = 255;
    QString m_strSerial;
    QString m_strUnitText;
    BYTE m_nUnitCode = 255;
    BYTE m_nStatus = 0;
};

// One channel of a unit.
class CTlxOmraChInfo : public CObject {
    DECLARE_SERIAL(CTlxOmraChInfo)
public:
    // Status bits copied from the driver's channel status.
    enum : BYTE { StatusBit8000 = 2, StatusBit400000 = 4, StatusBit200000 = 8 };

    CTlxOmraChInfo() = default;
    CTlxOmraChInfo(const CTlxOmraChInfo&) = default;
    CTlxOmraChInfo& operator=(const CTlxOmraChInfo&) = default;

    // The unit of the same model whose serial is this serial; not owned,
    // not stored, set by CTlxOmraChMgr::Relink.
    CTlxOmraInfo* GetUnit() const { return m_pUnit; }
    void SetUnit(CTlxOmraInfo* unit) { m_pUnit = unit; }
    const QString& GetSerial() const { return m_strSerial; }
    void SetSerial(const QString& serial) { m_strSerial = serial; }
    // 1-based channel number inside the unit.
    BYTE GetUnitChannel() const { return m_nUnitChannel; }
    void SetUnitChannel(BYTE number) { m_nUnitChannel = number; }
    int GetUnitChannelIndex() const { return static_cast<int>(m_nUnitChannel) - 1; }
    // Hardware channel of the board, 128..255.
    BYTE GetHardwareChannel() const { return m_nHardwareChannel; }
    void SetHardwareChannel(BYTE channel) { m_nHardwareChannel = channel; }
    // The interface's channel index (global in a merged model); -1 when
    // never numbered.
    std::int16_t GetChannelIndex() const { return m_nChannelIndex; }
    void SetChannelIndex(std::int16_t index) { m_nChannelIndex = index; }
    BYTE GetStatusBits() const { return m_nStatusBits; }
    void SetStatusBits(BYTE bits) { m_nStatusBits = bits; }

    // String 7019 formatted with the serial text and the unit channel number.
    QString GetLabel() const;
    // String 7018 formatted with the serial read as an integer and the unit
    // channel number.
    QString GetShortLabel() const;

    void Serialize(CArchive& ar) override;

private:
    CTlxOmraInfo* m_pUnit = nullptr;
    QString m_strSerial;
    BYTE m_nUnitChannel = 0;
    BYTE m_nHardwareChannel = 0;
    std::int16_t m_nChannelIndex = -1;
    BYTE m_nStatusBits = 0;
};

// A growable array of records held by value. Each record keeps its address
// while the array grows, so links between records of one model stay valid
// when records are appended.
template <class T>
class CTlxRecordArray {
public:
    CTlxRecordArray() = default;
    CTlxRecordArray(const CTlxRecordArray& other) { *this = other; }
    CTlxRecordArray& operator=(const CTlxRecordArray& other)
    {
        if (this != &other) {
            std::vector<std::unique_ptr<T>> items;
            items.reserve(other.m_items.size());
            for (const auto& item : other.m_items)
                items.push_back(std::make_unique<T>(*item));
            m_items.swap(items);
        }
        return *this;
    }

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // i must be valid.
    T& GetAt(int i) { return *m_items[static_cast<std::size_t>(i)]; }
    const T& GetAt(int i) const { return *m_items[static_cast<std::size_t>(i)]; }
    T& operator[](int i) { return GetAt(i); }
    const T& operator[](int i) const { return GetAt(i); }
    // The record at i, or null outside the array.
    T* GetPtr(int i) { return (i >= 0 && i < GetSize()) ? m_items[static_cast<std::size_t>(i)].get() : nullptr; }
    const T* GetPtr(int i) const
    {
        return (i >= 0 && i < GetSize()) ? m_items[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // Appends a copy; returns its index.
    int Add(const T& record)
    {
        m_items.push_back(std::make_unique<T>(record));
        return GetSize() - 1;
    }
    void RemoveAt(int i)
    {
        if (i >= 0 && i < GetSize())
            m_items.erase(m_items.begin() + i);
    }
    void RemoveAll() { m_items.clear(); }

    // The first index whose record satisfies pred, or -1.
    template <class Pred>
    int FindIf(Pred pred) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (pred(*m_items[i]))
                return static_cast<int>(i);
        return -1;
    }

protected:
    // Version byte, 32-bit count, the records. minRecordBytes bounds the
    // count by the bytes left in a loading archive.
    void SerializeRecords(CArchive& ar, quint64 minRecordBytes);

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// The first index of a non-null pointer entry that satisfies pred, or -1.
template <class T, class Pred>
int FindInPointerList(const std::vector<T*>& list, Pred pred)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && pred(*list[i]))
            return static_cast<int>(i);
    return -1;
}

class CTlxBoardInfoList : public CObject, public CTlxRecordArray<CTlxBoardInfo> {
    DECLARE_SERIAL(CTlxBoardInfoList)
public:
    int FindByName(const QString& name) const;
    int FindByNumber(int number) const;
    static int FindByName(const std::vector<CTlxBoardInfo*>& list, const QString& name);
    static int FindByNumber(const std::vector<CTlxBoardInfo*>& list, int number);

    void Serialize(CArchive& ar) override;
};

class CTlxOmraInfoList : public CObject, public CTlxRecordArray<CTlxOmraInfo> {
    DECLARE_SERIAL(CTlxOmraInfoList)
public:
    int FindBySerial(const QString& serial) const;
    int FindByLabel(const QString& label) const;
    static int FindBySerial(const std::vector<CTlxOmraInfo*>& list, const QString& serial);
    static int FindByLabel(const std::vector<CTlxOmraInfo*>& list, const QString& label);

    void Serialize(CArchive& ar) override;
};

class CTlxOmraChInfoList : public CObject, public CTlxRecordArray<CTlxOmraChInfo> {
    DECLARE_SERIAL(CTlxOmraChInfoList)
public:
    int FindByLabel(const QString& label) const;
    // By serial text (exact) and 1-based unit channel number.
    int Find(const QString& serial, int unitChannel) const;
    // By serial read as an integer and 1-based unit channel number.
    int Find(int serialNumber, int unitChannel) const;
    int FindByChannelIndex(int channelIndex) const;
    // Appends a pointer to every channel with that serial; returns the
    // pointer list's new size.
    int CollectBySerial(const QString& serial, std::vector<CTlxOmraChInfo*>& list);
    // The channel index of the channel of that unit (serial read as an
    // integer) and unit channel number; -1 when there is none.
    int FindChannelIndex(int serialNumber, int unitChannel) const;

    static int FindByLabel(const std::vector<CTlxOmraChInfo*>& list, const QString& label);
    static int Find(const std::vector<CTlxOmraChInfo*>& list, const QString& serial, int unitChannel);
    static int FindByChannelIndex(const std::vector<CTlxOmraChInfo*>& list, int channelIndex);

    void Serialize(CArchive& ar) override;
};

// The model: boards, units and channels.
class CTlxOmraChMgr : public CObject {
    DECLARE_SERIAL(CTlxOmraChMgr)
public:
    CTlxOmraChMgr() = default;
    CTlxOmraChMgr(const CTlxOmraChMgr&) = delete;
    CTlxOmraChMgr& operator=(const CTlxOmraChMgr&) = delete;

    CTlxBoardInfoList& GetBoards() { return m_boards; }
    const CTlxBoardInfoList& GetBoards() const { return m_boards; }
    CTlxOmraInfoList& GetUnits() { return m_units; }
    const CTlxOmraInfoList& GetUnits() const { return m_units; }
    CTlxOmraChInfoList& GetChannels() { return m_channels; }
    const CTlxOmraChInfoList& GetChannels() const { return m_channels; }

    // Empties the three lists.
    void Clear();
    // TRUE only when boards, units and channels are all present.
    BOOL IsComplete() const;
    // Makes this model a copy of the other one: its boards, units and
    // channels in their order, linked among themselves (never to records
    // of the other model).
    void CopyFrom(const CTlxOmraChMgr& other);
    // Links each unit to the board of its board name and each channel to the
    // unit of its serial (null when there is none). Returns the channel count.
    int Relink();

    // Loading ends with Relink.
    void Serialize(CArchive& ar) override;

private:
    CTlxBoardInfoList m_boards;
    CTlxOmraInfoList m_units;
    CTlxOmraChInfoList m_channels;
};
