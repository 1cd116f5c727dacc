// An acquisition data file read as the file of an experiment of an open
// project, with the copy-back of the read record and options.
#include "FuzzSupport.h"

#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/project/SyntheticRunUp.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static auto* x = new synthetic::Experiment(fuzz::Folder(), synthetic::MakeSpec(1, 1, 1));
    CDAQExperiment* e = x->experiments[0];
    // The copy-back changes the live experiment: every input starts from the same one.
    static const CCalcOptions options = *e->GetCalcOptions();
    static const auto info = [e] {
        auto copy = std::make_unique<CExpInfo>();
        copy->Copy(*e->GetExpInfo());
        return copy;
    }();
    e->GetExpInfo()->Copy(*info);
    *e->GetCalcOptions() = options;

    fuzz::WritePath(CDAQIO::GetDAQFilePath(e), data, size);
    CDAQIO io(e);
    io.SetCopyBack(1);
    CoreStatus status;
    std::unique_ptr<CExpProject> loaded = io.Load(status);
    fuzz::Tell(status);
    loaded.reset();

    // Read again with every channel left in the file, then read its blocks
    // and all of its samples from there.
    const CDeferredSampleReading deferring(1);
    CDAQIO again(e);
    loaded = again.Load(status);
    fuzz::Tell(status);
    if (loaded) {
        CMElementList found;
        loaded->Find(RUNTIME_CLASS(CExpData), found, TRUE);
        std::vector<float> segment;
        for (CMElement* element : found) {
            auto* d = static_cast<CExpData*>(element);
            d->CopyRpmSegment(loaded->GetStartRpm(), segment);
            d->CopyRpmSegment(loaded->GetEndRpm(), segment);
            static_cast<void>(d->Samples().size());
        }
    }
    return 0;
}
