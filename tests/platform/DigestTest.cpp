// SHA-256 digests of bytes and of devices.
#include "platform/Digest.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QIODevice>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes that repeat nowhere within a block: each one from a linear
// congruential sequence.
QByteArray MixedBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    quint32 x = 12345;
    for (qsizetype i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A device of a known size whose reads give bytes up to a point and fail
// there.
class CFailingDevice : public QIODevice {
public:
    CFailingDevice(qint64 size, qint64 failAt) : m_size(size), m_failAt(failAt) {}
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= m_failAt)
            return -1;
        const qint64 n = std::min(maxSize, m_failAt - at);
        std::memset(data, 'v', static_cast<size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_failAt;
};

} // namespace

// The published SHA-256 examples (FIPS 180-2 and the NIST examples), each
// digested as bytes and as a device read from its start.
TEST(Digest, PublishedExamples)
{
    struct Case {
        QByteArray input;
        const char* hex;
    };
    const Case cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.left(16).toStdString());
        EXPECT_EQ(digest::Sha256(c.input).toHex(), QByteArray(c.hex));
        QBuffer device;
        device.setData(c.input);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        EXPECT_EQ(digest::Sha256(device).toHex(), QByteArray(c.hex));
        EXPECT_TRUE(device.atEnd());
    }
}

// A device is digested from where it stands: past a prefix the digest is
// that of the rest, and at the end that of nothing.
TEST(Digest, DeviceFromItsCurrentPosition)
{
    struct Case {
        qint64 from;
        const char* hex;
    };
    const QByteArray bytes("0123456789abc");
    const Case cases[] = {
        {10, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}, // "abc"
        {13, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}, // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        QBuffer device;
        device.setData(bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ASSERT_TRUE(device.seek(c.from));
        EXPECT_EQ(digest::Sha256(device).toHex(), QByteArray(c.hex));
    }
}

// A file of several blocks (and a part of one) gives the digest of its
// bytes taken at once, which Qt's own SHA-256 agrees with.
TEST(Digest, FileOfSeveralBlocksGivesTheDigestOfItsBytes)
{
    const QByteArray bytes = MixedBytes(3 * (qsizetype(1) << 20) + 12345);
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    ASSERT_EQ(expected.size(), 32);
    EXPECT_EQ(digest::Sha256(bytes), expected);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(digest::Sha256(file), expected);

    QFile again(file.fileName());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    ASSERT_TRUE(again.seek(7));
    EXPECT_EQ(digest::Sha256(again), QCryptographicHash::hash(bytes.mid(7), QCryptographicHash::Sha256));
}

// A device that cannot be read, or whose reads fail before its end, has no
// digest.
TEST(Digest, UnreadableDeviceGivesNoDigest)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write("abc"), 3);
    file.close();
    QFile notOpen(file.fileName());
    EXPECT_TRUE(digest::Sha256(notOpen).isEmpty());

    QFile writeOnly(file.fileName());
    ASSERT_TRUE(writeOnly.open(QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_TRUE(digest::Sha256(writeOnly).isEmpty());

    // Fails after more than one block of good bytes, and at once.
    const qint64 size = 3 * (qint64(1) << 20);
    for (const qint64 failAt : {size / 2, qint64(0)}) {
        SCOPED_TRACE(failAt);
        CFailingDevice device(size, failAt);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        EXPECT_TRUE(digest::Sha256(device).isEmpty());
    }
}
