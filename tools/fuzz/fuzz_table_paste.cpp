// A clipboard text pasted into the switchable-axis table, on both axes:
// down the bands of the first entry and across the entries at a band; and
// into the result tables: an RPM function (one curve and all, in its plain,
// moving-average and Overall displays), a multi-vector function and a
// vector function, at a cell of each.
#include "FuzzSupport.h"

#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStringList.h"
#include "core/elements/ZuFunc.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/views/TableSources.h"

#include <QPoint>
#include <QString>
#include <QTextStream>

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    const std::vector<QStringList> rows = SplitPasteText(text);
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
            fuzz::Tell(PasteTextIntoTable(index, text));
        }
    }
    // The result tables, each read from the text anew.
    const auto paste = [&text](CZuTableData& table, int curve, const QPoint* target) {
        QString copy = text;
        QTextStream in(&copy);
        fuzz::Tell(table.PasteFromClipboard(in, curve, target));
    };
    const QPoint cell(1, 2);
    std::unique_ptr<CZuRpmFunc> rpm(CZuRpmFunc::CreateRpmFunc(QStringLiteral("R"), ElementKind::Spl, nullptr,
                                                             QStringLiteral("Cabin"), std::vector<double>{31.5, 40.0},
                                                             std::vector<double>{1000.0, 2000.0, 3000.0}));
    // Every display: the plain one, the moving average and the Overall band sum.
    for (int mode : {0, 1}) {
        rpm->SetAxisMode(mode);
        for (int display = 0; display < 3; ++display) {
            rpm->SetAverageWidth(display == 1 ? 1 : 0);
            rpm->SetIndexPair(display == 2 ? 0 : -1, display == 2 ? 1 : -1);
            paste(*rpm, 0, &cell);
            paste(*rpm, -1, nullptr);
        }
    }
    auto* columns = new CZuSubsystemTable;
    columns->Add(QStringLiteral("A"));
    columns->Add(QStringLiteral("B"));
    CMultiVectorFunction vectors(QStringLiteral("V"), columns, 3, nullptr, ElementKind::Energy);
    paste(vectors, 0, &cell);
    const CZuSubsystemTable names = *columns;
    CZuVecFunc plain(QStringLiteral("Modal Density"), &names, 3, nullptr, ElementKind::ModalDensity);
    paste(plain, 0, &cell);
    return 0;
}
