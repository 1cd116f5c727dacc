// Archive objects of every registered class: the input is read object by
// object as a reader that keeps every object it reads at the top.
#include "FuzzSupport.h"

#include "platform/Archive.h"

#include <QBuffer>

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    QByteArray bytes = fuzz::Bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Declared before the archive: what was claimed outlives it.
    std::vector<std::unique_ptr<CObject>> kept;
    try {
        CArchive ar(&buffer, CArchive::load);
        while (ar.BytesLeft() > 0) {
            CObject* ob = ar.ReadObject(nullptr);
            ar.ClaimOwnership(ob);
            kept.emplace_back(ob);
        }
    } catch (const CException&) {
    }
    return 0;
}
