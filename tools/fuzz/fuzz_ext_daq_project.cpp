// Fuzz entry of the external DAQ project's own archive part and of what it
// holds (file list, node table, plan list with its plans), and of the
// channel-table layout text: a damaged archive must end in an archive or
// file exception, never in a crash or an unbounded allocation.
//
// The first byte chooses the reader: odd bytes read the rest as a layout
// text; even bytes as the project's archive part (its DAQ project part, then
// its own), or with the bit of 2 set as a plan list alone.
#include "FuzzSupport.h"

#include "core/planning/ExpPlan.h"
#include "core/planning/ExtUFDaqProject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        CHALVExpPlanList list;
        list.ParseLayout(QString::fromUtf8(rest));
        CHALVExpPlanList again;
        again.ParseLayout(list.LayoutText());
        return 0;
    }
    QByteArray bytes = rest;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load);
        if (data[0] & 2) {
            CHALVExpPlanList list;
            list.Serialize(ar);
        } else {
            CExtUFDaqProject project;
            project.Serialize(ar);
        }
    } catch (const CException&) {
    }
    return 0;
}
