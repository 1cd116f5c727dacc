// libFuzzer entry of the universal-file import into an external DAQ
// project as the program runs it (CMkExtDaqProject::Import): the split of
// large files, the scan, the grouping by time, the RPM grid and the load
// of the spectra into experiments, on the example model with the cabin as
// target and a node table of four points (dash panel nodes 1 and 2, side
// frame node 3, cabin node 4), with the dialogs answered from the input.
// A damaged file must be refused with the import's messages, never crash.
//
// Input: a byte of settings (bit 0 constant RPM, bit 1 spectrum form, bit 2
// g setting, bit 3 points by name, bit 4 the first file's RPM list for the
// others), then one universal file, or two separated by a zero byte.
#include "FuzzSupport.h"
#include "core/project/UFImportProject.h"

#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UfGen.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/ProjectProviders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/UiSink.h"
#include "platform/ScopedHook.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const QString kModel = fuzz::TestDataPath("/models/small_car.xml");
using uf_import_project::kCabin;
using uf_import_project::kDash;
using uf_import_project::kSide;

ufgen::Point MakePoint(const QString& subsystem, const QString& shortName, int lp, int node, bool cavity)
{
    ufgen::Point p;
    p.subsystem = subsystem;
    p.shortName = shortName;
    p.localPoint = lp;
    p.node = node;
    p.cavity = cavity;
    return p;
}

// The project, made once; the settings of the next import.
struct World {
    CVARNODoc doc;
    CVARNOProject* root = nullptr;
    CExtUFDaqProject* ext = nullptr;
    QStringList files;
    std::uint8_t settings = 0;

    World()
    {
        const QDir folder(fuzz::Folder());
        root = uf_import_project::MakeProject(doc, folder.path(), kModel);
        if (!root)
            __builtin_trap();
        CoreStatus nodeTable;
        ext = root->AddExtDaqProject(nodeTable);
        if (!ext || !nodeTable.ok())
            __builtin_trap();
        ufgen::RunUp run;
        run.points = {MakePoint(kDash, QStringLiteral("DP"), 0, 1, false), MakePoint(kDash, QStringLiteral("DP"), 1, 2, false),
                      MakePoint(kSide, QStringLiteral("SFL"), 0, 3, false), MakePoint(kCabin, QStringLiteral("C"), 0, 4, true)};
        const QString table = folder.filePath(QStringLiteral("UFNodeTable.txt"));
        if (!ufgen::WriteNodeTable(table, run).ok())
            __builtin_trap();
        QString header;
        if (!ext->GetNodeTable().ReadFile(table, header).ok())
            __builtin_trap();

        UFImportPrompts prompts;
        prompts.importSettings = [this](UFImportSettings& s) {
            s.files->Clear();
            for (const QString& f : files)
                s.files->Add(f);
            s.rpmMode = settings & 1 ? 0 : 1;
            s.fixedRpm = 3000;
            s.spectrumForm = settings >> 1 & 1;
            s.gSetting = settings >> 2 & 1;
            s.identifyByName = settings >> 3 & 1;
            s.useFirstRpmList = settings >> 4 & 1;
            return true;
        };
        prompts.dataCheck = [](std::vector<CUFDaqData*>&, const CZuSubsystemTable&, int& clearAll) {
            clearAll = 1; // each import replaces the last one's experiments
            return true;
        };
        // For the rest of the process, as the project.
        InstallHook(SetUFImportPrompts, prompts).Release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static World world;
    if (size == 0)
        return 0;
    world.settings = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t n = size - 1;
    const void* zero = std::memchr(rest, 0, n);
    const std::size_t first = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest) : n;
    world.files = {fuzz::WriteFile(QStringLiteral("run1.unv"), rest, first)};
    if (zero)
        world.files << fuzz::WriteFile(QStringLiteral("run2.unv"), rest + first + 1, n - first - 1);
    CMkExtDaqProject maker(world.ext);
    fuzz::Tell(maker.Import());
    DefaultUiSink().Clear();
    return 0;
}
