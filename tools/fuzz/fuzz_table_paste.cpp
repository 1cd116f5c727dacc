// A clipboard text pasted into the switchable-axis table, on both axes:
// down the bands of the first entry and across the entries at a band.
#include "FuzzSupport.h"

#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/results/MultiVectorFunction.h"
#include "core/views/TableSources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const std::vector<QStringList> rows = SplitPasteText(QString::fromUtf8(fuzz::Bytes(data, size)));
    // Two RPM entries of 3 bands x 2 subsystems.
    CZuRpmSelFunc sel(QStringLiteral("Sel"), nullptr, 91);
    for (int e = 0; e < 2; ++e) {
        auto* columns = new CZuSubsystemTable;
        columns->Add(QStringLiteral("A"));
        columns->Add(QStringLiteral("B"));
        auto* f = new CMultiVectorFunction(QStringLiteral("V"), columns, 3, nullptr, 5);
        for (int b = 0; b < 3; ++b)
            f->DataIndex(b) = 100.0 * (b + 1);
        sel.AddRpmData(1000.0 * (e + 1), f);
    }
    CSwAxisIndex index(&sel);
    for (int viewType : {0, 1}) {
        index.SetViewType(viewType);
        for (int first : {0, 1, 2}) {
            index.SetCurSel1stIndex(first);
            fuzz::Tell(PasteRowsIntoTable(index, rows));
        }
    }
    return 0;
}
