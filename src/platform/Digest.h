#pragma once
// SHA-256 digests: of bytes, and of what a device holds from its current
// position to its end. The digest is the 32 raw bytes (toHex() gives the
// usual text).
#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace digest {

// The SHA-256 digest of the bytes.
QByteArray Sha256(QByteArrayView bytes);

// The SHA-256 digest of the device's contents from its current position to
// its end, read in large blocks; the device is left at its end. Empty when
// the device cannot be read, a read fails, or the reads stop before the end
// (a sequential device with nothing more to give yet).
QByteArray Sha256(QIODevice& device);

} // namespace digest
