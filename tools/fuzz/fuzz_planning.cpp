// libFuzzer entry of the planning readers: "LocalPoints.txt" into a sensor
// assignment (read and pasted), the text block of a plan pasted into a plan, and the plan
// workbook imported into the planning records of a small project.
//
// The first byte chooses: 'L' the rest is a local points file, 'M' a text
// block, 'P' a whole workbook file, 'W' a workbook laid out from text (form
// feeds separate the sheets "OMRAs", "Local Points", "Exp. Plans", then
// the plan sheets, named after the plans of "Exp. Plans" as the export
// names them; line feeds the rows from row 1, tabs the cells from column A).
#include "FuzzSupport.h"

#include "core/channels/TlxConfig.h"
#include "core/office/Workbook.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "platform/UiSink.h"
#include "support/FakePlanningRoot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

Workbook LaidOut(const QByteArray& bytes)
{
    Workbook book;
    const QStringList sheets = QString::fromUtf8(bytes).split(QLatin1Char('\f'));
    const QStringList fixed = {"OMRAs", "Local Points", "Exp. Plans"};
    QStringList planSheets;
    for (int s = 0; s < sheets.size() && s < 8; ++s) {
        if (s == fixed.size()) {
            QStringList plans;
            for (int r = 3; book.sheets[2].Cell(r, 2); ++r)
                plans << book.sheets[2].Cell(r, 2)->Text();
            planSheets = CExpPlanIO::PlanSheetNames(plans, fixed);
        }
        const int p = s - static_cast<int>(fixed.size());
        book.sheets.emplace_back(p < 0 ? fixed[s] : planSheets.value(p, QStringLiteral("Plan %1").arg(p + 1)));
        const QStringList rows = sheets[s].split(QLatin1Char('\n'));
        for (int r = 0; r < rows.size() && r < 4096; ++r) {
            const QStringList cells = rows[r].split(QLatin1Char('\t'));
            for (int c = 0; c < cells.size() && c < 64; ++c)
                book.sheets.back().SetText(r + 1, c + 1, cells[c]);
        }
    }
    return book;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Init();
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray rest = bytes.mid(1);
    testing_support::FakePlanningRoot root;
    switch (bytes[0]) {
    case 'L': {
        QString header;
        CSensorAssignment& a = *root.GetSensorAssignment();
        fuzz::Tell(a.ImportText(QString::fromUtf8(rest), header));
        // The text form reads back to the same lists.
        CSensorAssignment b = a;
        b.ReadText(a.WriteText());
        if (b.WriteText() != a.WriteText())
            __builtin_trap();
        // Pasted, the file's text changes the lists only where the paste
        // says so; pasted back, the lists' own text gives them again (a
        // carriage return inside an ID, which the file keeps, ends a
        // pasted line).
        CSensorAssignment c = a;
        bool changed = false;
        const CoreStatus told = c.PasteText(QString::fromUtf8(rest), &changed);
        fuzz::Tell(told);
        if (!changed && c.WriteText() != a.WriteText())
            __builtin_trap();
        const CoreStatus back = c.PasteText(a.WriteText(), &changed);
        fuzz::Tell(back);
        if (back.ok() && !a.WriteText().contains(QLatin1Char('\r')) && c.WriteText() != a.WriteText())
            __builtin_trap();
        break;
    }
    case 'M': {
        root.lists[0]->SetText(0, 0, QStringLiteral("U1"));
        CTLXSensorMap plan(root.GetOmraLists()[0]);
        plan.SetRowSensor(0, QStringLiteral("S0"));
        plan.SetRowSubsystem(0, QStringLiteral("F"));
        const QString before = CExpPlanIO::WriteSensorMapText(plan);
        int changed = 0;
        const CoreStatus told = CExpPlanIO::ReadSensorMapText(QString::fromUtf8(rest), plan, {}, &changed);
        fuzz::Tell(told);
        // A refused paste, or one that changed no row, leaves the plan as it was.
        if ((!told.ok() || changed == 0) && CExpPlanIO::WriteSensorMapText(plan) != before)
            __builtin_trap();
        (void)plan.GetUsedRowCount();
        break;
    }
    case 'P': {
        WorkbookReadLimits limits;
        try {
            fuzz::Tell(CExpPlanIO(root).ImportWorkbook(ReadXlsxData(rest, QStringLiteral("fuzz.xlsx"), limits)));
        } catch (const CWorkbookException&) {
        }
        break;
    }
    case 'W':
        fuzz::Tell(CExpPlanIO(root).ImportWorkbook(LaidOut(rest)));
        break;
    default:
        break;
    }
    // The channel count stays one an acquisition system can number.
    if (!IsTlxChannelCount(root.channels))
        __builtin_trap();
    // Every plan keeps rows the dialogs can show.
    const CTLXSensorMapList& maps = *root.GetSensorMapList();
    for (int i = 0; i < maps.GetCount(); ++i)
        if (maps.GetMap(i)->GetRowArraySize() != 256 || maps.GetMap(i)->GetUsedRowCount() > 256)
            __builtin_trap();
    DefaultUiSink().Clear();
    return 0;
}
