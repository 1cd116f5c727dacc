/*
 * Writes the planning behind an IPlanningRoot to a workbook, reads such a workbook back, and turns
 * a single sensor map into tab-separated text and back. Sheets and text share one layout: a plan's
 * rows are cut into blocks of kBlockRows, placed side by side with five fields each, so the
 * writing and reading offsets must change together. Both readers first collect and check their
 * input and change the project or plan afterwards, so a failed read leaves it as it was. The
 * channel and slot counts kept by CExpPlanIO set the size of an export, and a successful import
 * replaces them.
 */
#include "core/planning/ExpPlanIO.h"

#include "core/channels/TlxConfig.h"
#include "platform/NumberText.h"
#include "core/office/ExcelWrapper.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/PlanEditing.h"
#include "core/planning/PlanExport.h"
#include "core/planning/PlanningRoot.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"

#include <QStringView>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kRowsPerSlot = CTLXOmraList::kRowsPerSlot;
constexpr int kBlockRows = CExpPlanIO::kBlockRows;
// Plan sheet columns: the five fields of a block.
constexpr int kBlockColumns = 5;

// n / size rounded up (0 for n <= 0), without overflow.
int CeilDiv(int n, int size)
{
    return n <= 0 ? 0 : static_cast<int>((static_cast<qint64>(n) + size - 1) / size);
}

int BlocksOf(int rows)
{
    return CeilDiv(rows, kBlockRows);
}

QString Dec(int n)
{
    return QString::number(n);
}

CoreStatus NotFound(const QString& sheet)
{
    return CoreStatus::Failed(PlanningIds::SheetNotFound, {sheet});
}

// Slots count from 0 in the data and from 1 in the label: slot 0 is written as "Slot 1".
QString SlotLabel(int slot)
{
    return Sprintf(QStringLiteral("Slot %d"), {slot + 1});
}

// The sheets that are not plan sheets: the fixed three and every sheet
// before the first of them.
template <class Book>
QStringList OtherSheets(const Book& excel)
{
    // The unit sheet must stay first in this list, because names.front() is what the search below
    // looks for.
    QStringList names = {QString::fromLatin1(CExpPlanIO::kUnitSheet), QString::fromLatin1(CExpPlanIO::kLocalPointSheet),
                         QString::fromLatin1(CExpPlanIO::kPlanListSheet)};
    const Workbook* book = excel.GetWorkbook();
    // FindSheet counts from 1: the sheets before "OMRAs" are 0 .. first - 2.
    const int first = excel.FindSheet(names.front());
    // With the unit sheet at position 4, this adds the sheets at indexes 0, 1 and 2. Sheets after
    // it are left out on purpose: on import the plan sheets themselves stand there, and counting
    // them as taken would give the plans other sheet names than the export did.
    for (int i = 0; book && i + 1 < first; ++i)
        names << book->sheets[static_cast<std::size_t>(i)].Name();
    return names;
}

// The cells of the workbook's current sheet as texts, sheets chosen by name.
class SheetReader {
public:
    // Keeps a reference, so the workbook must outlive the reader.
    explicit SheetReader(const Workbook& book) : m_book(book) {}
    BOOL ActivateSheet(const QString& name)
    {
        // A failed search leaves -1 here, and GetCellText then returns empty texts instead of
        // those of the sheet chosen before.
        m_sheet = m_book.FindSheet(name);
        return m_sheet >= 0 ? TRUE : FALSE;
    }
    QString GetCellText(int row, int col) const
    {
        // A cell that does not exist reads as empty text, the same as a blank one. The import
        // loops rely on this to find the end of a list.
        const WorkbookCell* c = m_sheet < 0 ? nullptr : m_book.sheets[static_cast<std::size_t>(m_sheet)].Cell(row, col);
        return c ? c->Text() : QString();
    }
    // FindSheet counts from 1; 0 when absent.
    int FindSheet(const QString& name) const { return m_book.FindSheet(name) + 1; }
    const Workbook* GetWorkbook() const { return &m_book; }

private:
    const Workbook& m_book;
    int m_sheet = -1;
};

// What an import reads before it changes anything.
struct ScratchPlanning {
    int channelCount = 0;
    int slotCount = 0;
    CTLXOmraListOwner lists;
    // In sheet order; a subsystem listed on two rows has two entries here.
    std::vector<std::pair<QString, QStringList>> localPoints;
    std::vector<std::unique_ptr<CTLXSensorMap>> plans;
};

} // namespace

// The channel count is copied once, at construction. A later change made directly in the root does
// not reach this object's exports.
CExpPlanIO::CExpPlanIO(IPlanningRoot& root) : m_root(root), m_nChannelCount(root.GetChannelCount())
{
    // A slot that is only partly filled with channels still counts as a whole one.
    m_nSlotCount = CeilDiv(m_nChannelCount, kRowsPerSlot);
}

// Each name handed out joins the names in use, so two plans cannot be given a name already chosen
// here. The result depends on the order of the plans and on the other sheets; import repeats this
// call to find the sheets, so both sides must pass the same input.
QStringList CExpPlanIO::PlanSheetNames(const QStringList& planNames, const QStringList& otherSheets)
{
    QStringList inUse = otherSheets;
    QStringList names;
    for (const QString& plan : planNames) {
        names << PlanSheetName(plan, inUse);
        inUse << names.back();
    }
    return names;
}

CoreStatus CExpPlanIO::Export(const QString& path)
{
    CExcelWrapper excel;
    excel.Create(TRUE);
    excel.Open();
    // Put names no sheet, so the AddSheet call for a sheet has to come before the cells meant for
    // it. Refused cells do not stop the writing; they are asked for once, before saving.
    CheckedCells cells(excel);
    const int S = m_nSlotCount;

    excel.AddSheet(QString::fromLatin1(kUnitSheet), excel.GetSheetCount());
    cells.Put(3, 2, QStringLiteral("Max CH#"));
    cells.Put(3, 3, Dec(m_nChannelCount));
    cells.Put(4, 2, QStringLiteral("Max TLX Slot#"));
    cells.Put(4, 3, Dec(S));
    // A list has 32 slots: the rows of slots beyond them stay empty, and
    // rows beyond the sheet's last are not written.
    const int slotRows = std::min(S, static_cast<int>(CTLXOmraList::kSlots));
    // The header row is 64 bits wide because a large slot count, added once per list, could
    // overflow an int. A null list takes up no rows, as the step to the next header is skipped
    // with it.
    for (qint64 header = 6; const CTLXOmraList* list : m_root.GetOmraLists()) {
        if (!list)
            continue;
        if (header > kMaxWorkbookRows)
            break;
        const int h = static_cast<int>(header);
        cells.Put(h, 2, Dec(list->GetSystemNo()));
        for (int p = 0; p < CTLXOmraList::kPositions; ++p)
            cells.Put(h, 3 + p, Sprintf(QStringLiteral("OMRA #%1d"), {p + 1}));
        for (int s = 0; s < slotRows && h + 1 + s <= kMaxWorkbookRows; ++s) {
            cells.Put(h + 1 + s, 2, SlotLabel(s));
            for (int p = 0; p < CTLXOmraList::kPositions; ++p)
                cells.Put(h + 1 + s, 3 + p, list->GetText(s, p));
        }
        // One header row, S slot rows and one blank row. With S = 4 the first header is in row 6,
        // its slots in rows 7 to 10, and the next header in row 12. The step uses S even when
        // fewer slot rows were written, because the import moves on by the slot count in cell (4,
        // 3).
        header += static_cast<qint64>(S) + 2;
    }

    excel.AddSheet(QString::fromLatin1(kLocalPointSheet), excel.GetSheetCount());
    cells.Put(2, 2, QStringLiteral("Subsystem"));
    for (int k = 1; k <= 60; ++k)
        cells.Put(2, 2 + k, Sprintf(QStringLiteral("LP#%02d"), {k}));
    if (const CSensorAssignment* assignment = m_root.GetSensorAssignment()) {
        for (int j = 0; j < assignment->GetCount(); ++j) {
            cells.Put(3 + j, 2, assignment->GetSubsystemName(j));
            for (int k = 0; k < assignment->GetLocalPointCount(j); ++k)
                cells.Put(3 + j, 3 + k, assignment->GetLocalPoint(j, k));
        }
    }

    excel.AddSheet(QString::fromLatin1(kPlanListSheet), excel.GetSheetCount());
    const QStringList titles = {QStringLiteral("Name"), QStringLiteral("OMRA"), QStringLiteral("CH"),
                                QStringLiteral("Group"), QStringLiteral("Comments")};
    for (int c = 0; c < titles.size(); ++c)
        cells.Put(2, 2 + c, titles[c]);
    const CTLXSensorMapList* plans = m_root.GetSensorMapList();
    // Without a plan list the count is 0, so the sheet keeps just its titles and the loops below
    // do not touch the null pointer.
    const int planCount = plans ? plans->GetCount() : 0;
    QStringList planNames;
    for (int i = 0; i < planCount; ++i) {
        const CTLXSensorMap* plan = plans->GetMap(i);
        cells.Put(3 + i, 2, plan->GetName());
        // The used unit and row counts are information for the reader of the sheet. Import takes
        // the name, the system number and the comment from columns 2, 5 and 6 and ignores these
        // two.
        cells.Put(3 + i, 3, Dec(plan->GetUsedUnitCount()));
        cells.Put(3 + i, 4, Dec(plan->GetUsedRowCount()));
        cells.Put(3 + i, 5, Dec(plan->GetSystemNo()));
        cells.Put(3 + i, 6, plan->GetComment());
        planNames << plan->GetName();
    }

    // Called after the unit sheet was added, since OtherSheets needs its position to tell which
    // sheets came before it.
    const QStringList sheets = PlanSheetNames(planNames, OtherSheets(excel));
    for (int i = 0; i < planCount; ++i) {
        const CTLXSensorMap* plan = plans->GetMap(i);
        excel.AddSheet(sheets[i], excel.GetSheetCount());
        // Blocks beyond the plan's rows have nothing to write.
        const int blocks = std::min(BlocksOf(m_nChannelCount), BlocksOf(plan->GetRowArraySize()));
        for (int line = 0; line < kBlockRows; ++line) {
            for (int b = 0; b < blocks; ++b) {
                tagSENSORMAP row;
                // Block b holds the plan rows from kBlockRows * b on and fills the columns 2 + 5b
                // to 6 + 5b; the second block thus starts in column 7. All blocks start in sheet
                // row 3.
                const int r = line + kBlockRows * b;
                if (!plan->GetRow(r, row))
                    continue;
                const int row0 = 3 + line;
                const int col = 2 + kBlockColumns * b;
                // The slot label stands on the first row of a slot and the unit on the first of
                // each pair of rows. These and the channel number are not read back by the import,
                // which takes the sensor and subsystem alone.
                if (r % kRowsPerSlot == 0)
                    cells.Put(row0, col, SlotLabel(row.nSlot));
                if (r % 2 == 0)
                    cells.Put(row0, col + 1, row.strUnit);
                cells.Put(row0, col + 2, Dec(row.nChannel + 1));
                cells.Put(row0, col + 3, row.strSensor);
                cells.Put(row0, col + 4, row.strSubsystem);
            }
        }
    }

    // Checked before SaveAs, so an export with refused cells writes no workbook to the path.
    if (cells.Refused())
        return cells.Status(path);
    if (!excel.SaveAs(path, CExcelWrapper::kFormatWorkbookNormal))
        return CoreStatus::Failed(PlanningIds::WorkbookNotWritten, {path}).WithDetail(excel.GetLastReason());
    return {};
}

CoreStatus CExpPlanIO::Import(const QString& path)
{
    CExcelWrapper excel;
    excel.Create(FALSE);
    if (!excel.Open(path) || !excel.GetWorkbook())
        return CoreStatus::Failed(PlanningIds::WorkbookNotRead, {path}).WithDetail(excel.GetLastReason());
    return ImportWorkbook(*excel.GetWorkbook(), path);
}

// All returns with a failure come before the first change to the root or to this object. A new
// check belongs in the reading part, or a bad workbook could leave the planning half replaced.
CoreStatus CExpPlanIO::ImportWorkbook(const Workbook& book, const QString& name)
{
    SheetReader excel(book);
    ScratchPlanning in;
    // Unit lists.
    const QString unitSheet = QString::fromLatin1(kUnitSheet);
    if (!excel.ActivateSheet(unitSheet))
        return NotFound(unitSheet);
    // A count of none, or of more channels than an acquisition system can
    // number: the workbook, the cell's text and the bounds.
    const QString channelText = excel.GetCellText(3, 3);
    in.channelCount = number_text::LeadingInt(channelText);
    if (in.channelCount <= 0 || !IsTlxChannelCount(in.channelCount))
        return CoreStatus::Failed(PlanningIds::InvalidChannelCount)
            .WithDetail(FormatResString(PlanningIds::ChannelCountOutsideBounds, {name, channelText.trimmed(), kMaxTlxChannelCount}));
    const QString slotText = excel.GetCellText(4, 3);
    in.slotCount = number_text::LeadingInt(slotText);
    if (in.slotCount <= 0)
        return CoreStatus::Failed(PlanningIds::InvalidSlotCount)
            .WithDetail(FormatResString(PlanningIds::SlotCountBelowOne, {name, slotText.trimmed()}));
    // Slots beyond the list's 32 have no place; the rows they take still count.
    const int readSlots = std::min(in.slotCount, static_cast<int>(CTLXOmraList::kSlots));
    // Starting at 4 makes the first header row 6; with 4 slots the next is 4 further plus 2, row
    // 12, as the export places it. The 64-bit row keeps a huge slot count from overflowing, and
    // the bound is tested before the row is cast to int.
    for (qint64 row = 4; row + 2 <= kLastRow; row += in.slotCount) {
        row += 2;
        const QString number = excel.GetCellText(static_cast<int>(row), 2);
        if (number.isEmpty())
            break;
        auto list = std::make_unique<CTLXOmraList>(number_text::LeadingInt(number));
        for (int s = 0; s < readSlots; ++s)
            for (int p = 0; p < CTLXOmraList::kPositions; ++p)
                list->SetText(s, p, excel.GetCellText(static_cast<int>(row) + 1 + s, 3 + p));
        in.lists.push_back(std::move(list));
    }

    // Local points of the subsystems the project has.
    const QString lpSheet = QString::fromLatin1(kLocalPointSheet);
    if (!excel.ActivateSheet(lpSheet))
        return NotFound(lpSheet);
    const CSensorAssignment* assignment = m_root.GetSensorAssignment();
    for (int row = 3; row <= kLastRow; ++row) {
        const QString name = excel.GetCellText(row, 2);
        if (name.isEmpty())
            break;
        // Dropping unknown names here lets the final step use the index from FindSubsystem without
        // another check.
        if (!assignment || assignment->FindSubsystem(name) < 0)
            continue;
        QStringList ids;
        for (int col = 3; col <= kLastLocalPointColumn; ++col) {
            const QString id = excel.GetCellText(row, col);
            // The first empty cell ends the list, so IDs to the right of a gap are not read.
            if (id.isEmpty())
                break;
            ids << id;
        }
        // A subsystem with no IDs is recorded too; its local point count is then set to 0 rather
        // than left alone.
        in.localPoints.emplace_back(name, ids);
    }

    // The plan list, built over the lists just read.
    const QString planSheet = QString::fromLatin1(kPlanListSheet);
    if (!excel.ActivateSheet(planSheet))
        return NotFound(planSheet);
    // The plans are built on pointers to the lists held by the scratch data, so those lists must
    // stay alive as long as the plans use them. Later the plans and the lists are both handed to
    // the project.
    CTLXSensorMapList plans(PointersOf(in.lists));
    for (int row = 3; row <= kLastRow; ++row) {
        const QString name = excel.GetCellText(row, 2);
        if (name.isEmpty())
            break;
        CTLXSensorMap* plan = plans.AddMap(number_text::LeadingInt(excel.GetCellText(row, 5)), &name);
        plan->SetComment(excel.GetCellText(row, 6));
    }

    // The plan sheets.
    QStringList planNames;
    // Names are taken from the plans and not from the cells, because the export also derives its
    // sheet names from GetName.
    for (int i = 0; i < plans.GetCount(); ++i)
        planNames << plans.GetMap(i)->GetName();
    const QStringList sheets = PlanSheetNames(planNames, OtherSheets(excel));
    for (int i = 0; i < plans.GetCount(); ++i) {
        CTLXSensorMap* plan = plans.GetMap(i);
        if (!excel.ActivateSheet(sheets[i]))
            return NotFound(sheets[i]);
        // Blocks beyond the plan's rows have nothing to fill.
        const int blocks = std::min(BlocksOf(in.channelCount), BlocksOf(plan->GetRowArraySize()));
        for (int line = 0; line < kBlockRows; ++line) {
            for (int b = 0; b < blocks; ++b) {
                // Sensor and subsystem are the fourth and fifth fields of a block that starts in
                // column 2: columns 5 and 6 for the first block, 10 and 11 for the second.
                const QString sensor = excel.GetCellText(3 + line, 5 + kBlockColumns * b);
                const QString subsystem = excel.GetCellText(3 + line, 6 + kBlockColumns * b);
                // A row with one of the two missing is emptied without a message.
                // ReadSensorMapText treats the same case as an error.
                const bool both = !sensor.isEmpty() && !subsystem.isEmpty();
                plan->SetRowSensor(line + kBlockRows * b, both ? sensor : QString());
                plan->SetRowSubsystem(line + kBlockRows * b, both ? subsystem : QString());
            }
        }
    }

    // Everything was read: replace the project's planning.
    m_nChannelCount = in.channelCount;
    m_nSlotCount = in.slotCount;
    QStringList listed;
    for (const auto& entry : in.localPoints)
        if (!listed.contains(entry.first))
            listed << entry.first;
    // The counts must be taken before TakeMaps and the move below hand the plans and lists away. A
    // subsystem on several rows counts once, although each of its rows is applied.
    m_imported = {plans.GetCount(), static_cast<int>(in.lists.size()), static_cast<int>(listed.size())};
    m_root.SetChannelCount(in.channelCount);
    if (CTLXSensorMapList* own = m_root.GetSensorMapList())
        own->ReplaceMaps(plans.TakeMaps());
    m_root.SetOmraLists(std::move(in.lists));
    if (CSensorAssignment* own = m_root.GetSensorAssignment()) {
        for (const auto& [name, ids] : in.localPoints) {
            const int index = own->FindSubsystem(name);
            // The count is set first so that the indexes written next lie within it. If a
            // subsystem occurs twice, the later row sets the count again and so decides how many
            // points remain.
            own->SetLocalPointCount(index, static_cast<int>(ids.size()));
            for (int k = 0; k < ids.size(); ++k)
                own->SetLocalPoint(index, k, ids[k]);
        }
    }
    return {};
}

QString CExpPlanIO::WriteSensorMapText(const CTLXSensorMap& plan)
{
    QString text;
    const int blocks = BlocksOf(plan.GetRowCount());
    for (int line = 0; line < kBlockRows; ++line) {
        for (int b = 0; b < blocks; ++b) {
            tagSENSORMAP row;
            const int r = line + kBlockRows * b;
            if (!plan.GetRow(r, row))
                return text;
            if (b > 0)
                text += QLatin1Char('\t');
            if (r % kRowsPerSlot == 0)
                text += SlotLabel(row.nSlot);
            // Empty slot and unit fields still get their tabs, so each block keeps five fields and
            // block b has its sensor in field 5b + 3, counted from 0. ReadSensorMapText depends on
            // these positions.
            text += QLatin1Char('\t');
            if (r % 2 == 0)
                text += row.strUnit;
            text += Sprintf(QStringLiteral("\t%d\t%s\t%s"), {row.nChannel + 1, row.strSensor, row.strSubsystem});
        }
        text += QLatin1Char('\n');
    }
    return text;
}

CoreStatus CExpPlanIO::ReadSensorMapText(const QString& text, CTLXSensorMap& plan, const KnownNames& known,
                                         int* changedRows)
{
    // Set before any check, so every early return reports 0 changed rows.
    if (changedRows)
        *changedRows = 0;
    struct Pasted {
        int row;
        QString sensor;
        QString subsystem;
    };
    // Changes wait here until the whole text has passed its checks; an error in the last line
    // therefore leaves the plan untouched.
    std::vector<Pasted> pasted;
    bool reached = false;
    const int blocks = BlocksOf(plan.GetRowCount());
    const std::vector<QStringList> lines = typed_number::SplitPastedText(text);
    for (int line = 0; line < kBlockRows && line < static_cast<int>(lines.size()); ++line) {
        const QStringList& fields = lines[static_cast<std::size_t>(line)];
        for (int b = 0; b < blocks; ++b) {
            // A block is read from its sensor field on; a tab that ends the
            // line leaves its subsystem empty.
            const qsizetype at = static_cast<qsizetype>(kBlockColumns) * b + 3;
            // A line that ends before this block's sensor field says nothing about the block, so
            // the plan rows there keep their content. An empty sensor field that is present, with
            // an empty subsystem, clears the row instead.
            if (at >= fields.size())
                break;
            tagSENSORMAP before;
            const int r = line + kBlockRows * b;
            if (!plan.GetRow(r, before))
                continue;
            // Tells text that met no plan row from text that met some but changed nothing; the two
            // get different messages.
            reached = true;
            const QString& sensor = fields[at];
            const QString subsystem = at + 1 < fields.size() ? fields[at + 1] : QString();
            // One of the two alone would empty the row.
            if (sensor.isEmpty() != subsystem.isEmpty())
                return CoreStatus::Failed(PlanningIds::PastedMapRowHalf,
                                          {line + 1, typed_number::QuotedPiece(sensor),
                                           typed_number::QuotedPiece(subsystem), static_cast<int>(at) + 1,
                                           static_cast<int>(at) + 2});
            // The longest texts a plan keeps: as the plan editor's sensor
            // (2) and subsystem (11) columns keep them.
            const struct {
                const char* title;
                const QString& piece;
                int column;
            } texts[] = {{kSensorTitle, sensor, 2}, {kSubsystemTitle, subsystem, 11}};
            for (const auto& t : texts) {
                const qsizetype longest = LongestPlanText(t.column);
                if (t.piece.size() > longest)
                    return CoreStatus::Failed(PlanningIds::PastedPlanTextTooLong,
                                              {QString::fromLatin1(t.title), typed_number::QuotedPiece(t.piece),
                                               line + 1, static_cast<int>(longest)});
            }
            // Rows that already hold the pasted texts are left out, so the number of changed rows
            // counts real differences.
            if (before.strSensor != sensor || before.strSubsystem != subsystem)
                pasted.push_back({r, sensor, subsystem});
        }
    }
    if (!reached)
        return CoreStatus::Done(PlanningIds::PastedMapNoData);
    if (pasted.empty())
        return CoreStatus::Done(PlanningIds::PastedMapNoChange);
    int given = 0;
    QStringList unknownSensors;
    QStringList unknownSubsystems;
    for (const Pasted& p : pasted) {
        plan.SetRowSensor(p.row, p.sensor);
        plan.SetRowSubsystem(p.row, p.subsystem);
        // A cleared row has no names to look up: its subsystem is empty as well, since half-filled
        // rows were refused above.
        if (p.sensor.isEmpty())
            continue;
        ++given;
        // Unknown names are reported, not refused; the row has been written by now. A lookup that
        // is not set skips the check, and a name used on several rows is listed once.
        if (known.sensor && !known.sensor(p.sensor) && !unknownSensors.contains(p.sensor))
            unknownSensors << p.sensor;
        if (known.subsystem && !known.subsystem(p.subsystem) && !unknownSubsystems.contains(p.subsystem))
            unknownSubsystems << p.subsystem;
    }
    if (changedRows)
        *changedRows = static_cast<int>(pasted.size());
    // The second number is the rows that were cleared: 5 changed rows with 3 given sensors are
    // reported as 3 and 2.
    CoreStatus told = CoreStatus::Done(PlanningIds::PastedMapRowsChanged, {given, static_cast<int>(pasted.size()) - given});
    if (!unknownSensors.isEmpty())
        told = std::move(told).Then(CoreStatus::Done(PlanningIds::PastedMapUnknownSensors, {QuotedNames(unknownSensors)})
                                        .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
    if (!unknownSubsystems.isEmpty())
        told = std::move(told).Then(
            CoreStatus::Done(PlanningIds::PastedMapUnknownSubsystems, {QuotedNames(unknownSubsystems)})
                .WithBoxType(MB_OK | MB_ICONEXCLAMATION));
    return told;
}
