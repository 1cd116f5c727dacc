#pragma once
// Typed values under integer keys (the property lists of projects, history
// entries and data sets), and the interfaces that hand them out.
#include "platform/CoreStatus.h"
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <vector>

class CArchive;
class CStdioFile;

// One keyed entry; the typed entries below derive from it.
class CZuStdData : public CObject {
    DECLARE_SERIAL(CZuStdData)
public:
    enum DataType { typeNone = 0, typeString = 1, typeLong = 2, typeInt = 3 };

    CZuStdData() = default;
    explicit CZuStdData(int key) : m_key(key) {}

    int GetKey() const { return m_key; }
    void SetKey(int key) { m_key = key; }
    virtual DataType GetDataType() const { return typeNone; }
    // The value as text ("%d" for numbers).
    virtual QString GetText() const { return QString(); }
    // A copy of this entry.
    virtual CZuStdData* Clone() const { return new CZuStdData(m_key); }

    // The key (32-bit).
    void Serialize(CArchive& ar) override;

private:
    int m_key = 0;
};

class CZuStdStringData : public CZuStdData {
    DECLARE_SERIAL(CZuStdStringData)
public:
    CZuStdStringData() = default;
    CZuStdStringData(int key, const QString& text) : CZuStdData(key), m_text(text) {}

    const QString& GetString() const { return m_text; }
    void SetString(const QString& text) { m_text = text; }
    DataType GetDataType() const override { return typeString; }
    QString GetText() const override { return m_text; }
    CZuStdData* Clone() const override { return new CZuStdStringData(GetKey(), m_text); }
    void Serialize(CArchive& ar) override;

private:
    QString m_text;
};

// A 32-bit value (times in seconds since 1970 and other longs).
class CZuStdLongData : public CZuStdData {
    DECLARE_SERIAL(CZuStdLongData)
public:
    CZuStdLongData() = default;
    CZuStdLongData(int key, LONG value) : CZuStdData(key), m_value(value) {}

    LONG GetLong() const { return m_value; }
    void SetLong(LONG value) { m_value = value; }
    DataType GetDataType() const override { return typeLong; }
    QString GetText() const override { return QString::number(m_value); }
    CZuStdData* Clone() const override { return new CZuStdLongData(GetKey(), m_value); }
    void Serialize(CArchive& ar) override;

private:
    LONG m_value = 0;
};

class CZuStdIntData : public CZuStdData {
    DECLARE_SERIAL(CZuStdIntData)
public:
    CZuStdIntData() = default;
    CZuStdIntData(int key, int value) : CZuStdData(key), m_value(value) {}

    int GetInt() const { return m_value; }
    void SetInt(int value) { m_value = value; }
    DataType GetDataType() const override { return typeInt; }
    QString GetText() const override { return QString::number(m_value); }
    CZuStdData* Clone() const override { return new CZuStdIntData(GetKey(), m_value); }
    void Serialize(CArchive& ar) override;

private:
    int m_value = 0;
};

// Owns its entries, in the order added. Stored in place: a count, then each
// entry as an object.
class CZuStdDataList : public CObject {
    DECLARE_SERIAL(CZuStdDataList)
public:
    CZuStdDataList() = default;
    CZuStdDataList(const CZuStdDataList& other);
    CZuStdDataList& operator=(const CZuStdDataList& other);
    ~CZuStdDataList() override;

    // Appends an entry (the list owns it); gives its index.
    int Add(CZuStdData* data);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The entry at i, or null.
    CZuStdData* GetAt(int i) const;
    // The n-th entry (from 0) of that key, or null.
    CZuStdData* GetData(int key, int n = 0) const;
    // Every entry of that key, in order (not owned by the list given).
    int GetDataList(int key, std::vector<CZuStdData*>& list) const;
    // The number of entries of that key.
    int GetDataCount(int key) const;
    // Removes (and deletes) the entry; false when it is not in the list.
    BOOL Delete(CZuStdData* data);
    // Deletes every entry.
    void DeleteAll();

    // Conveniences over the first entry of a key: the text of a string entry
    // (empty when absent), the value of a long or int entry (0 when absent).
    QString GetString(int key) const;
    LONG GetLong(int key) const;
    // Change the first entry of that key, or append a new one.
    void SetString(int key, const QString& text);
    void SetLong(int key, LONG value);

    void Serialize(CArchive& ar) override;

private:
    template <class Entry, class Value, class Setter>
    void SetTyped(int key, const Value& value, Setter set);

    std::vector<CZuStdData*> m_items;
};

// An object that keeps a property list hands it out.
class IZuStdDataAccessor {
public:
    virtual ~IZuStdDataAccessor() = default;
    virtual CZuStdDataList* GetZuStdDataList() = 0;
    virtual const CZuStdDataList* GetZuStdDataList() const = 0;
};

// An object that can write a readable text dump of itself to an open file.
class IDataWriter {
public:
    virtual ~IDataWriter() = default;
    // Writes to the open file; option is a free text the writer may use.
    // Non-zero on success.
    virtual int WriteData(CStdioFile* file, const QString& option) = 0;
};

// Writes the writer's text dump into the file the one way (CStdioFile):
// done when the file took its place; failed with the file and the system's
// reason when the system refused it, failed with nothing to tell when the
// writer gave up. The old file stays on any failure.
CoreStatus WriteDataFile(IDataWriter& writer, const QString& path, const QString& option);
