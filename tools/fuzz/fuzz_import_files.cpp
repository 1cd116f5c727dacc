// libFuzzer entry of the imports the program runs on a file the user picks,
// through their file paths and the readers' default limits: the channel
// database (text or workbook), the plan workbook (.xlsx, or an old .xls
// read by its child process) and "LocalPoints.txt". A damaged file must be
// refused, never crash, and a refused plan import must leave the plans as
// they were.
//
// The first byte chooses (modulo 4): 0 a channel database text, 1 a channel
// database workbook, 2 a plan workbook, 3 a local points file; the rest is
// the file.
#include "FuzzSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/acquisition/OmraChIO.h"
#include "core/channels/SensorProject.h"
#include "core/elements/ZuStringList.h"
#include "core/projectbase/BaseProject.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/UiSink.h"
#include "support/FakePlanningRoot.h"
#include "support/FakeSensorRoot.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    if (size == 0)
        return 0;
    testing_support::FakePlanningRoot root;
    switch (data[0] % 4) {
    case 0:
    case 1: {
        testing_support::FakeSensorRoot channelRoot;
        const QString path = fuzz::WriteFile(data[0] % 4 == 0 ? QStringLiteral("channels.txt") : QStringLiteral("channels.xlsx"),
                                             data + 1, size - 1);
        COmraChDB db;
        COmraChIO::CParams params;
        params.strFileName = path;
        params.pChDB = &db;
        params.pRoot = &channelRoot;
        COmraChIO io;
        io.SetParams(&params);
        QString header;
        io.Import(header);
        (void)io.GetErrRep()->GetText();
        break;
    }
    case 2: {
        const QString path = fuzz::WriteFile(QStringLiteral("plans.xlsx"), data + 1, size - 1);
        const int before = root.GetSensorMapList()->GetCount();
        const CoreStatus read = CExpPlanIO(root).Import(path);
        fuzz::Tell(read);
        if (!read.ok() && root.GetSensorMapList()->GetCount() != before)
            __builtin_trap(); // a refused import changes nothing
        break;
    }
    default: {
        const QString path = fuzz::WriteFile(QStringLiteral("LocalPoints.txt"), data + 1, size - 1);
        QString header;
        fuzz::Tell(root.GetSensorAssignment()->ImportFile(path, header));
        break;
    }
    }
    DefaultUiSink().Clear();
    return 0;
}
