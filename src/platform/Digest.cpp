#include "platform/Digest.h"

#include <QIODevice>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

// The largest block read from a device at once.
constexpr qint64 kDigestBlockBytes = qint64(1) << 20;
// The smallest, for a device that holds less.
constexpr qint64 kDigestSmallBlockBytes = qint64(1) << 12;

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// A context ready to take SHA-256 input; null when libcrypto fails.
DigestContext NewSha256Context()
{
    DigestContext context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        context.reset();
    return context;
}

// The digest of what the context took; empty when libcrypto fails.
QByteArray FinishDigest(EVP_MD_CTX* context)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, md, &length) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(length));
}

} // namespace

namespace digest {

QByteArray Sha256(QByteArrayView bytes)
{
    const DigestContext context = NewSha256Context();
    if (!context || EVP_DigestUpdate(context.get(), bytes.data(), static_cast<size_t>(bytes.size())) != 1)
        return QByteArray();
    return FinishDigest(context.get());
}

QByteArray Sha256(QIODevice& device)
{
    if (!device.isReadable())
        return QByteArray();
    const DigestContext context = NewSha256Context();
    if (!context)
        return QByteArray();
    // A device of known size that holds little gets a small block.
    qint64 block = kDigestBlockBytes;
    if (!device.isSequential())
        block = std::clamp(device.size() - device.pos(), kDigestSmallBlockBytes, kDigestBlockBytes);
    const std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(block)]);
    for (;;) {
        const qint64 got = device.read(buffer.get(), block);
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(got)) != 1)
            return QByteArray();
    }
    // Reads that stop before the end (nothing more yet) leave the digest
    // of part of the contents, which is no digest of them.
    if (!device.atEnd())
        return QByteArray();
    return FinishDigest(context.get());
}

} // namespace digest
