#pragma once
// Reads and writes the binary archive format of the program's files:
// little-endian integers and floats, counted strings, counts, and objects
// with class records, schemas and back-references.
#include "platform/Exceptions.h"
#include "platform/Object.h"
#include "platform/Time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QIODevice;

static_assert(std::endian::native == std::endian::little, "archives are little-endian");

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Tags of the object stream.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000u;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFEu;
    static constexpr int kMaxClassNameLength = 64;

    // The device must be open for reading (load) or writing (store) and stay
    // valid for the archive's life. filePath is what GetFilePath reports.
    CArchive(QIODevice* device, Mode mode, const QString& filePath = QString());
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    const QString& GetFilePath() const { return m_filePath; }

    // Writes what is buffered to the device; throws when the device fails,
    // with the device's reason.
    void Flush();
    // Flushes a storing archive, and a file device's own buffer, so that a
    // write the system refuses (a full disk) throws here rather than going
    // unseen when the device is closed. Call before the device is closed.
    void Close();

    // Raw bytes.
    void Write(const void* data, qint64 size);
    // Reads exactly size bytes or throws endOfFile.
    void Read(void* data, qint64 size);
    // Passes over exactly size bytes without reading them, or throws endOfFile.
    void Skip(qint64 size);
    // Bytes that remain to be read (a loading archive).
    qint64 BytesLeft() const;
    // The plain file a loading archive reads: its descriptor and where its
    // next unread byte stands. FALSE for any other device or a storing archive.
    bool GetFilePosition(int& descriptor, qint64& offset) const;
    // Throws when count items of at least bytesPerItem bytes each cannot be
    // in the rest of the stream.
    void CheckCount(quint64 count, quint64 bytesPerItem = 1) const;

    // Counts: a WORD, or 0xFFFF then a DWORD.
    void WriteCount(DWORD count);
    // Reads a count and checks it against the bytes left.
    DWORD ReadCount(quint64 bytesPerItem = 1);

    // Counted strings (UTF-8 bytes).
    void WriteString(const QString& text);
    QString ReadString();

    // Objects.
    void WriteObject(const CObject* object);
    // Reads an object (or a reference to one read before; null for the null
    // tag). Throws badClass when it is not of the expected class.
    //
    // Every object that a loading archive creates is the archive's until
    // one reader claims it (ReadOwned, ClaimOwnership). The archive deletes
    // an object whose Serialize throws, and when it is destroyed every
    // object that nobody claimed; a claimed object is its owner's to delete.
    // So the pointer ReadObject gives is borrowed: a reader that keeps it
    // claims it. A reference to an object that was deleted while the
    // archive reads (released, or freed by its owner) is refused (badIndex).
    CObject* ReadObject(const CRuntimeClass* expected);
    // Reads an object and claims it for the caller (null stays null).
    template <class T>
    std::unique_ptr<T> ReadOwned()
    {
        CObject* ob = ReadObject(T::ThisClass());
        ClaimOwnership(ob);
        return std::unique_ptr<T>(static_cast<T*>(ob));
    }
    // Makes the caller the one owner of an object read from this archive.
    // Throws badIndex when it has an owner already (a damaged archive that
    // names one object for two owners, which would free it twice) or when
    // its Serialize has not returned yet (a damaged archive that makes an
    // object part of itself). Null and objects that were not read from
    // this archive are ignored.
    void ClaimOwnership(const CObject* object);
    // Deletes an object that the caller read only to copy from; a later
    // reference to it in the archive is refused.
    template <class T>
    void Release(std::unique_ptr<T> object)
    {
        ReleaseObject(object.release());
    }
    void ReleaseObject(CObject* object);

    // Every object deleted on a thread passes here: the loading archives of
    // the thread forget it, so that no reference hands it out again.
    static void OnObjectDeleted(const CObject* object);

    // The schema of the object being read, for versionable classes; it
    // reads once, as the framework's does (later calls give 0xFFFFFFFF).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_objectSchema = schema; }

    // Context a Serialize may need (the document that is read or written).
    void* m_pDocument = nullptr;

    // Values.
    template <class T>
    void WriteValue(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Write(&value, sizeof(T));
    }
    template <class T>
    T ReadValue()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        Read(&v, sizeof(T));
        return v;
    }

    CArchive& operator<<(BYTE v) { WriteValue(v); return *this; }
    CArchive& operator<<(WORD v) { WriteValue(v); return *this; }
    CArchive& operator<<(std::int16_t v) { WriteValue(v); return *this; }
    CArchive& operator<<(DWORD v) { WriteValue(v); return *this; }
    CArchive& operator<<(std::int32_t v) { WriteValue(v); return *this; }
    CArchive& operator<<(std::int64_t v) { WriteValue(v); return *this; }
    CArchive& operator<<(std::uint64_t v) { WriteValue(v); return *this; }
    CArchive& operator<<(float v) { WriteValue(v); return *this; }
    CArchive& operator<<(double v) { WriteValue(v); return *this; }
    CArchive& operator<<(const QString& v) { WriteString(v); return *this; }
    CArchive& operator<<(const char* v) { WriteString(QString::fromUtf8(v)); return *this; }
    CArchive& operator<<(const CTime& v) { WriteValue(static_cast<std::int32_t>(v.GetTime())); return *this; }
    CArchive& operator<<(const CObject* v) { WriteObject(v); return *this; }
    CArchive& operator<<(bool) = delete; // write a BOOL (32-bit) or a BYTE explicitly

    CArchive& operator>>(BYTE& v) { v = ReadValue<BYTE>(); return *this; }
    CArchive& operator>>(WORD& v) { v = ReadValue<WORD>(); return *this; }
    CArchive& operator>>(std::int16_t& v) { v = ReadValue<std::int16_t>(); return *this; }
    CArchive& operator>>(DWORD& v) { v = ReadValue<DWORD>(); return *this; }
    CArchive& operator>>(std::int32_t& v) { v = ReadValue<std::int32_t>(); return *this; }
    CArchive& operator>>(std::int64_t& v) { v = ReadValue<std::int64_t>(); return *this; }
    CArchive& operator>>(std::uint64_t& v) { v = ReadValue<std::uint64_t>(); return *this; }
    CArchive& operator>>(float& v) { v = ReadValue<float>(); return *this; }
    CArchive& operator>>(double& v) { v = ReadValue<double>(); return *this; }
    CArchive& operator>>(QString& v) { v = ReadString(); return *this; }
    CArchive& operator>>(CTime& v) { v = CTime(ReadValue<std::int32_t>()); return *this; }

    // Throws an archive exception with the file path in its message.
    [[noreturn]] void Fail(CArchiveException::Cause cause, const QString& what) const;
    // Throws for a write the device refused, with the device's reason.
    [[noreturn]] void WriteFailed() const;
    // Writes all bytes to the device or throws: a write cut short (the
    // system wrote part of them) is followed by one for the rest, which
    // the system refuses with its reason.
    void WriteToDevice(const char* data, qint64 size);

private:
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected, UINT* schema, DWORD* objectTag);
    void WriteClass(const CRuntimeClass* cls);
    void FillBuffer(qint64 wanted);

    // An object of the load table is being read (its Serialize runs), read
    // and the archive's, claimed by a reader, or gone (deleted).
    enum class ObjectState : unsigned char { reading, unclaimed, claimed, gone };
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr; // a class record
        CObject* object = nullptr;          // or an object
        UINT schema = 0;
        bool isClass = false;
        ObjectState state = ObjectState::unclaimed;
    };
    // Takes a live object out of the table (it is about to be deleted).
    void Forget(const CObject* object);

    QIODevice* m_device;
    Mode m_mode;
    QString m_filePath;
    QByteArray m_buffer;
    qint64 m_bufPos = 0; // load: next byte in m_buffer
    UINT m_objectSchema = 0xFFFFFFFFu;
    DWORD m_mapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
    // The live objects of the load table, by their place in it.
    std::unordered_map<const CObject*, std::size_t> m_indexOf;
    // The next loading archive of this thread.
    CArchive* m_pNextLoading = nullptr;
};

// Array forms of the framework's collections.

// A count, then the strings.
void SerializeStrings(CArchive& ar, QStringList& list);

// A count, then the raw little-endian elements (arrays of plain values).
template <class T, class A>
void SerializeValues(CArchive& ar, std::vector<T, A>& values)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(values.size()));
        if (!values.empty())
            ar.Write(values.data(), static_cast<qint64>(values.size() * sizeof(T)));
    } else {
        DWORD n = ar.ReadCount(sizeof(T));
        std::vector<T, A> read(n, values.get_allocator());
        if (n)
            ar.Read(read.data(), static_cast<qint64>(n * sizeof(T)));
        values.swap(read);
    }
}
