/*
 * Stores and loads a graph of objects as a binary stream through a buffer over a Qt device, and
 * formats times as text. While storing, classes and objects share one running number, and a
 * repeated one is written as its number alone. Loading rebuilds the same numbering in a table, so
 * both sides must register entries in the same order. The table also tracks who owns each loaded
 * object: what is not claimed is deleted with the archive. Loading archives are chained per thread
 * so that a deletion reaches their tables. Failures are thrown, and a storing archive has to be
 * closed for its last write errors to show.
 */
#include "platform/Archive.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace {
// The unit of buffering: a refill asks the device for at least this much, and a storing archive
// gathers no more than this before it writes.
constexpr qint64 kChunk = 64 * 1024;
// The loading archives of this thread, the newest first.
thread_local CArchive* tLoading = nullptr;
} // namespace

// Walks the format once and copies whatever is not a conversion. A lone percent sign at the end
// has nothing after it and is copied as it stands. The time is turned to local time first.
QString CTime::Format(const char* format) const
{
    // Supports the conversions the program's texts use.
    const QDateTime dt = ToLocal();
    QString out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += QChar::fromLatin1(*p);
            continue;
        }
        switch (*++p) {
        case 'Y': out += QString::number(dt.date().year()); break;
        // Two digits with a leading zero: 2005 gives "05".
        case 'y': out += QStringLiteral("%1").arg(dt.date().year() % 100, 2, 10, QChar('0')); break;
        case 'm': out += QStringLiteral("%1").arg(dt.date().month(), 2, 10, QChar('0')); break;
        case 'd': out += QStringLiteral("%1").arg(dt.date().day(), 2, 10, QChar('0')); break;
        case 'H': out += QStringLiteral("%1").arg(dt.time().hour(), 2, 10, QChar('0')); break;
        case 'M': out += QStringLiteral("%1").arg(dt.time().minute(), 2, 10, QChar('0')); break;
        case 'S': out += QStringLiteral("%1").arg(dt.time().second(), 2, 10, QChar('0')); break;
        case '%': out += QChar('%'); break;
        // An unknown conversion stays readable in the output, percent sign included.
        default: out += QChar('%'); out += QChar::fromLatin1(*p); break;
        }
    }
    return out;
}

CArchive::CArchive(QIODevice* device, Mode mode, const QString& filePath)
    : m_device(device), m_mode(mode), m_filePath(filePath)
{
    if (mode == store) {
        m_buffer.reserve(kChunk);
        return;
    }
    // Takes up number 0 so that real entries start at 1: the first object read puts its class at 1
    // and itself at 2, and a second object of that class gets 3.
    m_loadArray.push_back(LoadEntry{}); // index 0 is the null object
    // A loading archive becomes the head of the thread's chain. It must be destroyed on the same
    // thread, since the chain is thread-local.
    m_pNextLoading = tLoading;
    tLoading = this;
}

CArchive::~CArchive()
{
    // A storing archive must be closed explicitly so failures are reported;
    // the destructor only writes what is left when nothing failed.
    if (m_mode == store) {
        if (!m_buffer.isEmpty() && m_device) {
            m_device->write(m_buffer);
            m_buffer.clear();
        }
        return;
    }
    // What nobody claimed is the archive's. Deleting one may delete what it
    // owns further on in the table, which then is gone already.
    for (LoadEntry& e : m_loadArray) {
        if (e.isClass || !e.object || e.state == ObjectState::claimed)
            continue;
        CObject* ob = e.object;
        // The entry is cleared before the deletion, so the table never holds a pointer to an
        // object being destroyed.
        Forget(ob);
        delete ob;
    }
    // Leaves the chain only after the deletions above, which still have to reach this table. The
    // archive is searched for because it need not be the newest one.
    for (CArchive** a = &tLoading; *a; a = &(*a)->m_pNextLoading) {
        if (*a == this) {
            *a = m_pNextLoading;
            break;
        }
    }
}

// Archives of other threads are not told: an object must be deleted on the thread whose archives
// know it.
void CArchive::OnObjectDeleted(const CObject* object)
{
    for (CArchive* a = tLoading; a; a = a->m_pNextLoading)
        a->Forget(object);
}

// The entry stays in the table, only emptied, because removing it would shift the numbers of all
// later ones. The address leaves the index since a new object may be created at the same place.
// The pointer serves as a key and is not followed.
void CArchive::Forget(const CObject* object)
{
    auto it = m_indexOf.find(object);
    if (it == m_indexOf.end())
        return;
    LoadEntry& e = m_loadArray[it->second];
    e.object = nullptr;
    e.state = ObjectState::gone;
    m_indexOf.erase(it);
}

// Always throws, so the checks that call it need no return after it.
void CArchive::Fail(CArchiveException::Cause cause, const QString& what) const
{
    QString msg = what;
    if (!m_filePath.isEmpty())
        msg += QStringLiteral(" (%1)").arg(m_filePath);
    throw CArchiveException(cause, msg);
}

void CArchive::WriteFailed() const
{
    QString what = QStringLiteral("The archive could not be written");
    if (m_device && !m_device->errorString().isEmpty())
        what += QStringLiteral(": ") + m_device->errorString();
    Fail(CArchiveException::generic, what);
}

// A device may take only part of the data, so the rest is offered again. Zero bytes taken counts
// as a failure, as the loop would otherwise never end.
void CArchive::WriteToDevice(const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = m_device ? m_device->write(data, size) : -1;
        if (written <= 0)
            WriteFailed();
        data += written;
        size -= written;
    }
}

void CArchive::Flush()
{
    if (m_mode != store || m_buffer.isEmpty())
        return;
    WriteToDevice(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
}

// Two buffers are emptied in turn: the archive's own into the device, then the file's into the
// system. Other devices are done after the first step, and a loading archive has nothing to do.
// The device stays open.
void CArchive::Close()
{
    Flush();
    auto* file = qobject_cast<QFileDevice*>(m_device);
    if (m_mode != store || !file || !file->isOpen() || file->flush())
        return;
    // A flush cut short gives no reason of the system's; the flush again
    // meets the refusal itself. The archive fails either way.
    (void)file->flush();
    WriteFailed();
}

void CArchive::Write(const void* data, qint64 size)
{
    if (m_mode != store)
        Fail(CArchiveException::readOnly, QStringLiteral("The archive is open for reading"));
    if (size <= 0)
        return;
    // With 60000 bytes gathered, 10000 more would pass 65536: the 60000 are written and the 10000
    // start a new buffer. Flushing first also keeps the order when a large block then goes
    // straight to the device.
    if (m_buffer.size() + size > kChunk) {
        Flush();
        if (size >= kChunk) {
            WriteToDevice(static_cast<const char*>(data), size);
            return;
        }
    }
    m_buffer.append(static_cast<const char*>(data), size);
}

void CArchive::FillBuffer(qint64 wanted)
{
    // Keep the unread rest and append at least 'wanted' more bytes if there are any.
    if (m_bufPos > 0) {
        m_buffer.remove(0, m_bufPos);
        m_bufPos = 0;
    }
    const qint64 want = std::max(wanted, kChunk);
    const qint64 old = m_buffer.size();
    m_buffer.resize(old + want);
    qint64 got = m_device ? m_device->read(m_buffer.data() + old, want) : -1;
    // Cuts the buffer back to what really came; a failed read (-1) counts as nothing. The caller
    // has to check whether that is enough.
    m_buffer.resize(old + std::max<qint64>(got, 0));
}

// Delivers the whole size or throws, in which case the target may be partly filled. With 10 bytes
// buffered, a read of 100 copies those 10, refills and takes 90; a read of 70000 fetches the
// remaining 69990 directly, without the detour through the buffer.
void CArchive::Read(void* data, qint64 size)
{
    if (m_mode != load)
        Fail(CArchiveException::writeOnly, QStringLiteral("The archive is open for writing"));
    if (size <= 0)
        return;
    char* out = static_cast<char*>(data);
    qint64 avail = m_buffer.size() - m_bufPos;
    if (avail >= size) {
        std::memcpy(out, m_buffer.constData() + m_bufPos, size);
        m_bufPos += size;
        return;
    }
    // Take what is buffered, then read the rest straight from the device.
    if (avail > 0)
        std::memcpy(out, m_buffer.constData() + m_bufPos, avail);
    m_buffer.clear();
    m_bufPos = 0;
    qint64 rest = size - avail;
    if (rest >= kChunk) {
        qint64 got = m_device ? m_device->read(out + avail, rest) : -1;
        if (got != rest)
            Fail(CArchiveException::endOfFile, QStringLiteral("Unexpected end of the archive"));
        return;
    }
    FillBuffer(rest);
    if (m_buffer.size() < rest)
        Fail(CArchiveException::endOfFile, QStringLiteral("Unexpected end of the archive"));
    std::memcpy(out + avail, m_buffer.constData(), rest);
    m_bufPos = rest;
}

void CArchive::Skip(qint64 size)
{
    if (m_mode != load)
        Fail(CArchiveException::writeOnly, QStringLiteral("The archive is open for writing"));
    if (size <= 0)
        return;
    const qint64 avail = m_buffer.size() - m_bufPos;
    if (avail >= size) {
        m_bufPos += size;
        return;
    }
    qint64 rest = size - avail;
    if (m_device && !m_device->isSequential()) {
        // Checked beforehand because a seek beyond the end of a file can succeed.
        if (size > BytesLeft())
            Fail(CArchiveException::endOfFile, QStringLiteral("Unexpected end of the archive"));
        m_buffer.clear();
        m_bufPos = 0;
        // The device already stands behind the buffered bytes, so only the rest is added: with 100
        // unread, skipping 1000 seeks 900 further.
        if (!m_device->seek(m_device->pos() + rest))
            Fail(CArchiveException::endOfFile, QStringLiteral("Unexpected end of the archive"));
        return;
    }
    // A sequential device cannot seek: the buffer is used up and the rest is read and thrown away
    // in small parts.
    m_bufPos += avail;
    char discard[4096];
    while (rest > 0) {
        const qint64 part = std::min<qint64>(rest, sizeof discard);
        Read(discard, part);
        rest -= part;
    }
}

// Gives the place of the next byte the archive would deliver, which lies before the device's
// position by what is still unread in the buffer: at position 65536 with 65436 unread bytes the
// offset is 100. The outputs are set only when it returns true.
bool CArchive::GetFilePosition(int& descriptor, qint64& offset) const
{
    const auto* file = qobject_cast<const QFileDevice*>(m_device);
    if (m_mode != load || !file || file->isSequential() || file->handle() < 0)
        return false;
    const qint64 at = file->pos() - (m_buffer.size() - m_bufPos);
    if (at < 0)
        return false;
    descriptor = file->handle();
    offset = at;
    return true;
}

qint64 CArchive::BytesLeft() const
{
    qint64 buffered = m_buffer.size() - m_bufPos;
    if (!m_device)
        return buffered;
    if (m_device->isSequential())
        return buffered + m_device->bytesAvailable();
    // A position beyond the size counts as nothing left, not as a negative amount.
    return buffered + std::max<qint64>(0, m_device->size() - m_device->pos());
}

// Refuses a count read from the stream before anybody allocates for it. It divides the bytes left,
// because multiplying the count could overflow: with 10 bytes left and 4 per item, 2 items pass
// and 3 are refused.
void CArchive::CheckCount(quint64 count, quint64 bytesPerItem) const
{
    if (m_mode != load)
        return;
    if (bytesPerItem == 0)
        bytesPerItem = 1;
    // The bytes buffered are all still to be read and a file holds none
    // fewer after them: a count that fits in the buffer fits, and the file
    // is not asked its size (a system call each time). A device read as it
    // comes is asked as before.
    const quint64 buffered = static_cast<quint64>(m_buffer.size() - m_bufPos);
    if (count <= buffered / bytesPerItem && (!m_device || !m_device->isSequential()))
        return;
    const quint64 left = static_cast<quint64>(BytesLeft());
    if (count > left / bytesPerItem)
        Fail(CArchiveException::endOfFile,
             QStringLiteral("The archive holds a count of %1 that does not fit the %2 bytes left").arg(count).arg(left));
}

// Counts up to 65534 take one word. The word 0xFFFF announces a double word, so 65535 itself
// already needs the long form.
void CArchive::WriteCount(DWORD count)
{
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << count;
    }
}

DWORD CArchive::ReadCount(quint64 bytesPerItem)
{
    WORD w = ReadValue<WORD>();
    DWORD n = w;
    if (w == 0xFFFF)
        n = ReadValue<DWORD>();
    CheckCount(n, bytesPerItem);
    return n;
}

// The length counts UTF-8 bytes, not characters, and takes the shortest form: 200 is one byte, 300
// is 0xFF and a word. The word 0xFFFE is left out because ReadString takes it as the mark of a
// wide-character string, so 65534 bytes already use the double word.
void CArchive::WriteString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const quint64 len = static_cast<quint64>(bytes.size());
    if (len < 0xFF) {
        *this << static_cast<BYTE>(len);
    } else if (len < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(len);
    }
    Write(bytes.constData(), bytes.size());
}

QString CArchive::ReadString()
{
    quint64 len = ReadValue<BYTE>();
    if (len == 0xFF) {
        WORD w = ReadValue<WORD>();
        if (w == 0xFFFE)
            Fail(CArchiveException::generic, QStringLiteral("The archive holds a wide-character string"));
        len = w;
        if (w == 0xFFFF)
            len = ReadValue<DWORD>();
    }
    // Must come before the allocation below, which would otherwise take any length the stream
    // names.
    CheckCount(len);
    QByteArray bytes(static_cast<qsizetype>(len), Qt::Uninitialized);
    Read(bytes.data(), static_cast<qint64>(len));
    return QString::fromUtf8(bytes);
}

// Takes an object out of the archive's hands, so the destructor no longer deletes it. The entry
// remains and later references still find it. Null and objects from elsewhere are ignored.
void CArchive::ClaimOwnership(const CObject* object)
{
    if (!object)
        return;
    auto it = m_indexOf.find(object);
    if (it == m_indexOf.end())
        return; // not read from this archive
    LoadEntry& e = m_loadArray[it->second];
    // An object still being read can only be claimed from within its own reading, which would make
    // it, directly or through its parts, its own owner.
    if (e.state == ObjectState::reading)
        Fail(CArchiveException::badIndex,
             QStringLiteral("The archive makes a %1 part of itself")
                 .arg(QString::fromLatin1(object->GetRuntimeClass()->m_lpszClassName)));
    // Two owners would each delete the object.
    if (e.state == ObjectState::claimed)
        Fail(CArchiveException::badIndex,
             QStringLiteral("The archive names one %1 for two owners")
                 .arg(QString::fromLatin1(object->GetRuntimeClass()->m_lpszClassName)));
    e.state = ObjectState::claimed;
}

// The table entry then counts as gone, and ReadObject refuses a later reference to it.
void CArchive::ReleaseObject(CObject* object)
{
    // Deleting tells every loading archive of the thread, this one too.
    delete object;
}

// Hands out the schema once per object; a second call gets 0xFFFFFFFF. ReadObject sets it before
// the object reads itself.
UINT CArchive::GetObjectSchema()
{
    UINT s = m_objectSchema;
    m_objectSchema = 0xFFFFFFFFu;
    return s;
}

// Writes the full record (schema, name length, name without terminator) the first time and only
// the class's number afterwards. Numbers too large for the short form follow an escape tag as a
// double word.
void CArchive::WriteClass(const CRuntimeClass* cls)
{
    if (!cls->IsSerializable())
        Fail(CArchiveException::badClass,
             QStringLiteral("The class %1 cannot be stored").arg(QString::fromLatin1(cls->m_lpszClassName)));
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        if (index < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | index);
        } else {
            *this << wBigObjectTag << static_cast<DWORD>(dwBigClassTag | index);
        }
        return;
    }
    const std::size_t nameLen = std::strlen(cls->m_lpszClassName);
    *this << wNewClassTag << static_cast<WORD>(cls->GetSchemaNumber()) << static_cast<WORD>(nameLen);
    Write(cls->m_lpszClassName, static_cast<qint64>(nameLen));
    m_storeMap[cls] = m_mapCount++;
}

void CArchive::WriteObject(const CObject* object)
{
    if (m_mode != store)
        Fail(CArchiveException::readOnly, QStringLiteral("The archive is open for reading"));
    if (!object) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        if (index < wBigObjectTag) {
            *this << static_cast<WORD>(index);
        } else {
            *this << wBigObjectTag << index;
        }
        return;
    }
    WriteClass(object->GetRuntimeClass());
    if (m_mapCount >= nMaxMapCount)
        Fail(CArchiveException::generic, QStringLiteral("Too many objects in one archive"));
    // Registered before its contents are written, so that a part pointing back to the object
    // becomes a reference instead of endless recursion. ReadObject registers at the same point.
    m_storeMap[object] = m_mapCount++;
    const_cast<CObject*>(object)->Serialize(*this);
}

// Returns the class and schema of an object that follows, or null with the number of an object
// already read (0 for the null object) in objectTag.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema, DWORD* objectTag)
{
    WORD tag = ReadValue<WORD>();
    DWORD obTag;
    // Both forms end up in one layout: the class mark of a short tag is moved to where the long
    // form has it, so the tests below need only one case.
    if (tag == wBigObjectTag)
        obTag = ReadValue<DWORD>();
    else
        obTag = (static_cast<DWORD>(tag & wClassTag) << 16) | (tag & static_cast<WORD>(~wClassTag));

    const CRuntimeClass* cls = nullptr;
    UINT loadedSchema = 0;
    if (tag == wNewClassTag) {
        WORD schemaWord = ReadValue<WORD>();
        WORD nameLen = ReadValue<WORD>();
        // Keeps the name within the fixed array below.
        if (nameLen == 0 || nameLen > kMaxClassNameLength)
            Fail(CArchiveException::badClass, QStringLiteral("The archive holds a class name of %1 bytes").arg(nameLen));
        CheckCount(nameLen);
        char name[kMaxClassNameLength + 1] = {};
        Read(name, nameLen);
        cls = CRuntimeClass::FromName(std::string_view(name, nameLen));
        if (!cls)
            Fail(CArchiveException::badClass,
                 QStringLiteral("The archive holds an unknown class \"%1\"").arg(QString::fromLatin1(name, nameLen)));
        // A versionable class reads its older schemas itself; a schema newer
        // than the one this program writes is never readable.
        if (!cls->IsSerializable() || (schemaWord != cls->GetSchemaNumber() && !cls->IsVersionable())
            || (cls->IsVersionable() && schemaWord > cls->GetSchemaNumber()))
            Fail(CArchiveException::badSchema,
                 QStringLiteral("The class %1 has a schema %2 that this program cannot read")
                     .arg(QString::fromLatin1(cls->m_lpszClassName))
                     .arg(schemaWord));
        if (m_loadArray.size() >= nMaxMapCount)
            Fail(CArchiveException::generic, QStringLiteral("Too many objects in one archive"));
        loadedSchema = schemaWord;
        // The class takes its number before its object does, as in WriteClass and WriteObject.
        m_loadArray.push_back(LoadEntry{cls, nullptr, loadedSchema, true});
    } else if (obTag & dwBigClassTag) {
        DWORD index = obTag & ~dwBigClassTag;
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].isClass)
            Fail(CArchiveException::badIndex, QStringLiteral("The archive refers to a class record that does not exist"));
        cls = m_loadArray[index].cls;
        loadedSchema = m_loadArray[index].schema;
    } else {
        *objectTag = obTag;
        return nullptr;
    }
    // Checked before anything is created. References to objects already read are checked in
    // ReadObject instead.
    if (expected && !cls->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass,
             QStringLiteral("The archive holds a %1 where a %2 was expected")
                 .arg(QString::fromLatin1(cls->m_lpszClassName), QString::fromLatin1(expected->m_lpszClassName)));
    *schema = loadedSchema;
    return cls;
}

// Returns a new object, an earlier one for a reference, or null for the null tag. A new object
// belongs to the archive until ClaimOwnership is called. An object still being read may be
// returned too, to parts that point back to it.
CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    if (m_mode != load)
        Fail(CArchiveException::writeOnly, QStringLiteral("The archive is open for writing"));
    UINT schema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* cls = ReadClass(expected, &schema, &obTag);
    if (!cls) {
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            Fail(CArchiveException::badIndex, QStringLiteral("The archive refers to an object that does not exist"));
        const LoadEntry& e = m_loadArray[obTag];
        if (e.state == ObjectState::gone)
            Fail(CArchiveException::badIndex, QStringLiteral("The archive refers to an object that was released"));
        CObject* ob = e.object;
        if (ob && expected && !ob->IsKindOf(expected))
            Fail(CArchiveException::badClass,
                 QStringLiteral("The archive holds a %1 where a %2 was expected")
                     .arg(QString::fromLatin1(ob->GetRuntimeClass()->m_lpszClassName),
                          QString::fromLatin1(expected->m_lpszClassName)));
        return ob;
    }
    CObject* ob = cls->CreateObject();
    if (!ob)
        Fail(CArchiveException::badClass,
             QStringLiteral("The class %1 cannot be created").arg(QString::fromLatin1(cls->m_lpszClassName)));
    // The entry is found again by number afterwards, because nested reads add to the table in the
    // meantime.
    const std::size_t index = m_loadArray.size();
    m_loadArray.push_back(LoadEntry{nullptr, ob, 0, false, ObjectState::reading});
    m_indexOf[ob] = index;
    // Nested objects set their own schema, so the outer one is put back on both ways out.
    const UINT saved = m_objectSchema;
    m_objectSchema = schema;
    try {
        ob->Serialize(*this);
    } catch (...) {
        m_objectSchema = saved;
        // Nobody can have claimed an object that is being read.
        if (m_loadArray[index].object == ob)
            delete ob;
        throw;
    }
    m_objectSchema = saved;
    m_loadArray[index].state = ObjectState::unclaimed;
    return ob;
}

void SerializeStrings(CArchive& ar, QStringList& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(list.size()));
        for (const QString& s : list)
            ar << s;
    } else {
        // Each string takes at least its length byte, so the count cannot exceed the bytes left.
        DWORD n = ar.ReadCount(1);
        QStringList read;
        read.reserve(n);
        for (DWORD i = 0; i < n; ++i)
            read << ar.ReadString();
        // The caller's list changes only after every string has been read; a failure leaves it as
        // it was.
        list.swap(read);
    }
}
