/*
 * Moves band data between tab-separated text files and workbook sheets, in both directions.
 * ZuText2Excel puts each text file on a sheet of one new workbook; ZuExcel2Text writes one text
 * file per sheet, next to the workbook. Both rely on the same sheet layout: header in rows 1 to 4,
 * data name in row 5, frequencies in rows 6 to 8, and blocks from row 10 with band labels in
 * column 1. A layout change must therefore be made in both ConvertFile and ConvertSheet. Failures
 * inside a conversion are thrown as ConversionFailed and leave Convert as its status.
 */
#include "core/office/ExcelConverters.h"

#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/modeldb/ModelData.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

using namespace ExcelConverterIds;

namespace {

struct DataType {
    int code;
    // Also the number of name rows above the values on a sheet, so ConvertSheet finds the first
    // value in row 11 for one name and row 12 for two.
    int names; // names per block
    const char* typeLine;
    const char* sectionLine;
    const char* title; // %1 (and %2) the names, the last the block kind
    // The 0 of the input powers is never written: ConvertSheet replaces it with 3, 5, 64 or 66.
    int kind;          // block kind written (input powers: by group)
};

constexpr DataType kDataTypes[] = {
    {58, 2, "#CLFs Data", "[CLFs]", "[CLF [%1 <-> %2]]\t%3", 36},
    {59, 1, "#Total DLFs Data", "[Total DLFs]", "[Total DLF [%1]]\t%2", 42},
    {67, 1, "#Intrinsic DLFs Data", "[Intrindic DLFs]", "[Intrinsic DLF [%1]]\t%2", 43},
    {60, 1, "#Input Power Data", "[Input powers]", "[%1]\t%2", 0},
};

// Compares the whole line, so trailing blanks make a type unknown. The pointer refers to the
// static table and stays valid.
const DataType* FindType(const QString& line)
{
    for (const DataType& t : kDataTypes)
        if (line == QLatin1String(t.typeLine))
            return &t;
    return nullptr;
}

const QString kThirdOctave = QStringLiteral("THIRD_OCTAVE_FREQUENCY_DOMAIN");
const QString kUserDefined = QStringLiteral("USER_DEFINED_FREQUENCY_DOMAIN");
// First row of the first block group; row 9 above it stays empty.
constexpr int kNameRow = 10;

// Ends the conversion with the status; Convert catches it and gives the
// status back.
struct ConversionFailed {
    CoreStatus status;
};

// Callers use what they have just checked, such as the type pointer, straight after a call to
// this, so it must not return.
[[noreturn]] void Fail(UINT id, std::initializer_list<FmtArg> args = {})
{
    throw ConversionFailed{CoreStatus::Failed(id, args)};
}

// The whitespace-separated words of a band line (as "%s\t%s\t%s" reads them).
QStringList Words(const QString& line) { return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

} // namespace

// ---------------------------------------------------------------- text to workbook

ZuText2Excel::ZuText2Excel() { m_started = Create(FALSE) != FALSE; }

ZuText2Excel::~ZuText2Excel() { KillProcess(); }

CoreStatus ZuText2Excel::Convert(const QString& workbookPath, const QStringList& textFiles)
{
    m_paths = textFiles;
    try {
        // The constructor cannot return a failure, so it keeps the result of the start and it is
        // reported here.
        if (!m_started)
            Fail(TextStartFailed);
        if (!Open(QString()))
            Fail(TextNewWorkbookFailed);
        // Sheets count from 1 and the list from 0. A sheet is added only when the workbook has too
        // few: with one sheet and three files, that happens for files 2 and 3.
        for (int i = 1; i <= textFiles.size(); ++i) {
            if (GetSheetCount() < i && !AddSheet(QStringLiteral("Sheet%1").arg(i), GetSheetCount()))
                Fail(TextExportFailed, {textFiles[i - 1]});
            ConvertFile(i, textFiles[i - 1]);
        }
    } catch (const ConversionFailed& failed) {
        // The first failing file ends the run before SaveAs, so no workbook is saved.
        return failed.status;
    }
    return SaveAs(workbookPath, kFormatWorkbookNormal) ? CoreStatus() : CoreStatus::Failed();
}

// Reads strictly in file order, each step consuming its lines for the next one. Up to the section
// line an early end of file is an error; in the blocks after it, a missing or empty line simply
// ends the data.
void ZuText2Excel::ConvertFile(int sheet, const QString& path)
{
    m_currentFile = path;
    // SetCellText takes no sheet, so the target must be active before the first cell is written.
    ActivateSheetByIndex(sheet);
    CStdioFile file;
    if (!file.Open(path, CStdioFile::modeRead | CStdioFile::typeText))
        Fail(TextOpenFailed, {path});
    const CoreStatus generalError = CoreStatus::Failed(TextExportFailed, {path});
    // Writes a cell, or ends with the error.
    auto put = [&](int row, int col, const QString& text, const CoreStatus& error) {
        if (!SetCellText(row, col, text))
            throw ConversionFailed{error};
    };

    // Header and type.
    QString header[4];
    if (!file.ReadString(header[0]))
        throw ConversionFailed{generalError};
    if (!header[0].startsWith(QLatin1String("#@")))
        Fail(NotADataSheet, {GetSheetName()});
    for (int i = 1; i < 4; ++i)
        if (!file.ReadString(header[i]))
            throw ConversionFailed{generalError};
    const DataType* type = FindType(header[3]);
    if (!type)
        Fail(InvalidDataType, {header[3]});
    // Nothing is written until the type is known, so a file of an unknown type leaves its sheet
    // untouched.
    for (int i = 0; i < 4; ++i)
        put(i + 1, 1, header[i], generalError);

    // Data name.
    QString name;
    if (!file.ReadString(name) || name.isEmpty())
        Fail(EmptyDataName);
    // Drops the first and last character, so "[Car]" becomes "Car"; ConvertSheet puts the brackets
    // back.
    put(5, 1, name.mid(1, name.size() - 2), CoreStatus::Failed(TextDataNameFailed, {name}));

    // Frequencies and the band labels.
    const CoreStatus freqError = CoreStatus::Failed(FrequenciesFailed);
    QString keyword, first, last;
    if (!file.ReadString(keyword) || !file.ReadString(first) || !file.ReadString(last))
        throw ConversionFailed{freqError};
    QStringList labels;
    // Any other keyword is followed only by the first and last frequency, and the labels are
    // computed from that range. Rows 7 and 8 then stay empty, which is how ConvertSheet recognises
    // this form.
    if (keyword != kUserDefined) {
        put(6, 1, first, freqError);
        put(6, 2, last, freqError);
        const COctaveManager bands(0, number_text::LeadingDouble(first), number_text::LeadingDouble(last));
        for (int k = 0; k < bands.GetFreqCount(); ++k)
            labels << bands.GetFreqAsString(k);
    } else {
        for (int k = 1;; ++k) {
            QString line;
            if (!file.ReadString(line))
                throw ConversionFailed{freqError};
            const QStringList fields = Words(line);
            if (fields.size() < 3)
                throw ConversionFailed{freqError};
            for (int r = 0; r < 3; ++r)
                put(6 + r, k, fields[r], freqError);
            labels << fields[0];
            // The list carries no count: it ends at the band whose centre equals the announced
            // last one, compared as text, so both must be spelled alike.
            if (fields[0] == last)
                break;
        }
    }

    // The subsystem list, up to and including the first empty line, then
    // the second empty line and the section line.
    for (QString line;;) {
        if (!file.ReadString(line))
            throw ConversionFailed{generalError};
        if (line.isEmpty())
            break;
    }
    QString skipped;
    if (!file.ReadString(skipped) || !file.ReadString(skipped))
        throw ConversionFailed{generalError};

    const CoreStatus dataError = CoreStatus::Failed(TextDataFailed);
    // Writes the fields of a line down the column; a failed cell ends with
    // the error, or without one with the message naming the cell.
    auto writeDown = [&](const QString& line, int col, int fromRow, const CoreStatus* error) {
        // Empty fields are kept, so each value stays in the row of its band. "A-F", "1" and "2"
        // starting at row 10 fill rows 10 to 12, and the last row, 12, is returned.
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int k = 0; k < fields.size(); ++k)
            put(fromRow + k, col, fields[k], error ? *error : CoreStatus::Failed(DataCellFailed, {fromRow + k, col}));
        return fromRow + static_cast<int>(fields.size()) - 1;
    };
    auto labelsFrom = [&](int row) {
        for (int k = 0; k < labels.size(); ++k)
            put(row + k, 1, labels[k], dataError);
    };

    if (type->code == 59 || type->code == 67) {
        // The name takes row 10, so the labels start in row 11 beside the first value.
        labelsFrom(kNameRow + 1);
        for (int col = 2;; ++col) {
            QString title, values;
            if (!file.ReadString(title) || title.isEmpty() || !file.ReadString(values) || values.isEmpty())
                break;
            writeDown(values, col, kNameRow, &dataError);
        }
    } else if (type->code == 58) {
        // Each line begins with two names, in rows 10 and 11, so labels and values start in row
        // 12. A block fills two columns, forward then reverse: 2 and 3, then 4 and 5. ConvertSheet
        // relies on this parity.
        labelsFrom(kNameRow + 2);
        for (int col = 2;; col += 2) {
            QString title, forward, reverse;
            if (!file.ReadString(title) || title.isEmpty() || !file.ReadString(forward) || forward.isEmpty())
                break;
            writeDown(forward, col, kNameRow, &dataError);
            if (!file.ReadString(reverse) || reverse.isEmpty())
                break;
            writeDown(reverse, col + 1, kNameRow, &dataError);
        }
    } else {
        int nameRow = kNameRow;
        int lowest = kNameRow;
        int col = 2;
        QString label;
        for (bool firstGroup = true;;) {
            QString title, values;
            if (!file.ReadString(title) || title.isEmpty())
                break;
            // The kind follows the first tab of the title. Text that is not a whole number counts
            // as 0 and, like 64 and 66, falls under "#IPV".
            const int kind = number_text::ReadInt(title.section(QLatin1Char('\t'), 1, 1), number_text::kWholeField).value_or(0);
            const QString blockLabel = kind == 3 ? QStringLiteral("#IP") : kind == 5 ? QStringLiteral("#IE") : QStringLiteral("#IPV");
            // A group lasts as long as the label stays the same. With three bands the first has
            // its names in row 10 and values in rows 11 to 13, so the next starts in row 15. The
            // empty row 14 is what ConvertSheet takes as the end of the group.
            if (firstGroup || blockLabel != label) {
                nameRow = firstGroup ? kNameRow : lowest + 2;
                firstGroup = false;
                label = blockLabel;
                put(nameRow, 1, label, CoreStatus::Failed(DataCellFailed, {nameRow, 1}));
                labelsFrom(nameRow + 1);
                // Counts the labels as well as the values, so the next group clears whichever
                // column reaches lower.
                lowest = std::max(lowest, nameRow + static_cast<int>(labels.size()));
                col = 2;
            }
            if (!file.ReadString(values) || values.isEmpty())
                break;
            lowest = std::max(lowest, writeDown(values, col, nameRow, nullptr));
            ++col;
        }
    }
    (void)file.Close(); // a file read: nothing to tell
}

// ---------------------------------------------------------------- workbook to text

ZuExcel2Text::ZuExcel2Text(const CModelData* model, BOOL visible) : m_model(model)
{
    m_started = Create(visible) != FALSE;
}

ZuExcel2Text::~ZuExcel2Text() { KillProcess(); }

// A name that already has a wave type is kept; otherwise the model supplies the subsystem type
// that picks the suffix, so "Plate" of type 2 becomes "Plate-F". On false, completed is left
// unchanged and the callers skip the name instead of failing.
bool ZuExcel2Text::CompleteName(const QString& name, QString& completed) const
{
    if (name.isEmpty())
        return false;
    if (CGfxUtil::GetWaveType(name) != -1) {
        completed = name;
        return true;
    }
    if (!m_model)
        return false;
    const CModelSubsystem* subsystem = m_model->GetSubsystem(name, FALSE, FALSE);
    if (!subsystem)
        return false;
    completed = name + (subsystem->GetType() < 5 ? QStringLiteral("-F") : QStringLiteral("-"));
    return true;
}

CoreStatus ZuExcel2Text::Convert(const QString& workbookPath, int sheet)
{
    m_files.clear();
    try {
        if (!m_started)
            Fail(SheetStartFailed);
        if (!Open(workbookPath))
            Fail(SheetOpenFailed, {workbookPath});
        const int count = GetSheetCount();
        // Zero or less converts every sheet, and a number above the count converts none without an
        // error. When a sheet fails, the files of the sheets before it remain, listed in m_files.
        if (sheet <= 0) {
            for (int n = 1; n <= count; ++n)
                ConvertSheet(workbookPath, n);
        } else if (sheet <= count) {
            ConvertSheet(workbookPath, sheet);
        }
    } catch (const ConversionFailed& failed) {
        return failed.status;
    }
    return CoreStatus();
}

void ZuExcel2Text::ConvertSheet(const QString& workbookPath, int sheet)
{
    ActivateSheetByIndex(sheet);
    const QFileInfo info(workbookPath);
    // Only the last suffix is cut: sheet 2 of "run.a.xls" goes to "run.a_2.txt" in the same
    // folder.
    m_currentFile = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_%1.txt").arg(sheet);
    // A sheet that cannot be converted, or a write the system refused,
    // throws its status through the writer: the old text file stays.
    const CoreStatus written = WriteFileWith(m_currentFile, [&](CStdioFile& file) {
        auto write = [&](const QString& text, const CoreStatus& error) {
            file.WriteString(text);
            // Checked after each write, so the status tells which part of the sheet was being
            // written.
            if (file.Refused())
                throw ConversionFailed{error};
        };

        // Header and type.
        if (!GetCellText(1, 1).startsWith(QLatin1String("#@")))
            Fail(NotADataSheet, {GetSheetName()});
        const DataType* type = FindType(GetCellText(4, 1));
        if (!type)
            Fail(InvalidDataType, {GetCellText(4, 1)});
        for (int r = 1; r <= 4; ++r)
            write(GetCellText(r, 1) + QLatin1Char('\n'), CoreStatus::Failed(SheetHeadersFailed));

        // Data name.
        const QString dataName = GetCellText(5, 1);
        if (dataName.isEmpty())
            Fail(EmptyDataName);
        write(QStringLiteral("[%1]\n").arg(dataName), CoreStatus::Failed(SheetDataNameFailed, {dataName}));

        // Frequencies: one column per band while row 6 holds a text.
        const CoreStatus freqError = CoreStatus::Failed(FrequenciesFailed);
        QStringList centre, lower, upper;
        for (int col = 1; col <= kMaxWorkbookColumns && !GetCellText(6, col).isEmpty(); ++col) {
            centre << GetCellText(6, col);
            lower << GetCellText(7, col);
            upper << GetCellText(8, col);
        }
        if (centre.isEmpty())
            throw ConversionFailed{freqError};
        // Without limits, row 6 holds just the ends of a range, and value(1) gives an empty line
        // when there is only one. With limits, each column is a band, and the last centre is
        // written ahead of the list as the end mark ConvertFile looks for.
        if (upper[0].isEmpty() || (centre.size() == 2 && lower[0].isEmpty())) {
            write(kThirdOctave + QLatin1Char('\n') + centre[0] + QLatin1Char('\n') + centre.value(1) + QLatin1Char('\n'), freqError);
        } else {
            write(kUserDefined + QLatin1Char('\n') + centre.first() + QLatin1Char('\n') + centre.last() + QLatin1Char('\n'), freqError);
            for (int k = 0; k < centre.size(); ++k)
                write(QStringLiteral("%1\t%2\t%3\n").arg(centre[k], lower[k], upper[k]), freqError);
        }

        // The subsystem list, group by group.
        const int nameRows = type->names;
        QStringList names;
        // Used only to spot repeats; the names list keeps the order of first appearance, which the
        // set would lose.
        std::set<QString> seen;
        for (int row = kNameRow; row <= kMaxWorkbookRows && !GetCellText(row, 2).isEmpty();) {
            for (int k = 0; k < nameRows; ++k)
                for (int col = 2; col <= kMaxWorkbookColumns; ++col) {
                    const QString name = GetCellText(row + k, col);
                    if (name.isEmpty())
                        break;
                    if (seen.insert(name).second)
                        names << name;
                }
            int end = row;
            // Column 2 alone sets the length of a group here, while the block loop below goes by
            // its longest column. Both find the same groups as long as no other column reaches
            // lower than column 2. For rows 10 to 13, end is 14 and the next group starts at 15.
            while (end <= kMaxWorkbookRows && !GetCellText(end, 2).isEmpty())
                ++end;
            row = end + 1;
        }
        for (const QString& name : names) {
            QString completed;
            if (CompleteName(name, completed))
                write(completed + QLatin1Char('\n'), CoreStatus::Failed(SheetSubsystemsFailed));
        }

        // The blocks.
        write(QStringLiteral("\n\n%1\n").arg(QLatin1String(type->sectionLine)), CoreStatus::Failed(SheetSubsystemsFailed));
        for (int row = kNameRow; row <= kMaxWorkbookRows && !GetCellText(row, 2).isEmpty();) {
            const QString label = GetCellText(row, 1);
            // Starting at the last name row lets a group without values still move the outer loop
            // forward.
            int lowest = row + nameRows - 1;
            for (int col = 2; col <= kMaxWorkbookColumns && !GetCellText(row, col).isEmpty(); ++col) {
                const CoreStatus valueError = CoreStatus::Failed(SheetValueFailed, {row, col});
                QString values;
                int r = row + nameRows;
                for (; r <= kMaxWorkbookRows; ++r) {
                    const QString v = GetCellText(r, col);
                    if (v.isEmpty())
                        break;
                    values += QLatin1Char('\t') + v;
                }
                // Updated before the names are checked, so a column that is skipped still counts
                // towards the length of the group.
                lowest = std::max(lowest, r - 1);
                QString first, second;
                if (!CompleteName(GetCellText(row, col), first))
                    continue;
                if (nameRows == 2) {
                    if (!CompleteName(GetCellText(row + 1, col), second))
                        continue;
                    // Even columns hold the forward direction and open the block with its title;
                    // the odd column after it adds the reverse line under the same title.
                    if (col % 2 == 0)
                        write(QString::fromLatin1(type->title).arg(first, second, QString::number(type->kind)) + QLatin1Char('\n'), valueError);
                    write(first + QLatin1Char('\t') + second + values + QLatin1Char('\n'), valueError);
                    continue;
                }
                int kind = type->kind;
                // The label gives kinds 3 and 5 directly. "#IPV" covers both 64 and 66, so the
                // wave type of the completed name decides between them.
                if (type->code == 60) {
                    if (label == QLatin1String("#IP"))
                        kind = 3;
                    else if (label == QLatin1String("#IE"))
                        kind = 5;
                    else
                        kind = CGfxUtil::GetWaveType(first) == CGfxUtil::kWaveAcoustic ? 64 : 66;
                }
                // Both places are filled in one pass, so a "%2" inside a name is not replaced.
                // "Plate-F" as a total DLF gives "[Total DLF [Plate-F]]", a tab and 42.
                write(QString::fromLatin1(type->title).arg(first, QString::number(kind)) + QLatin1Char('\n'), valueError);
                write(first + values + QLatin1Char('\n'), valueError);
            }
            // Skips the one empty row between groups, matching the lowest + 2 that ConvertFile
            // uses when it places them.
            row = lowest + 2;
        }
        return CoreStatus();
    }, [&](const WriteFailure& failure) {
        // This runs outside the block loops and has no current cell, so a failure after opening is
        // reported at the first data cell, row 10, column 2.
        const CoreStatus headline = failure.step == FileStep::Open ? CoreStatus::Failed(SheetTextOpenFailed)
                                                                   : CoreStatus::Failed(SheetValueFailed, {kNameRow, 2});
        return headline.Then(failure.own);
    });
    // Thrown again so that Convert stops at this sheet; the path joins m_files only once its file
    // is complete.
    if (!written.ok())
        throw ConversionFailed{written};
    m_files << m_currentFile;
}
