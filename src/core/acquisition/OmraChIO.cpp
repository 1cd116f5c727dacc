/*
 * Loads channel entries from tab-separated text or a workbook into a database and writes them back
 * as text. CImport and CImportXl share the field checks and the bundle update of CIOBase: they
 * parse into entries, sort them and, if the report is still empty, apply them to the sensor
 * bundles. ImportGuarded runs either one on a scratch database and copies the entries over on
 * success. The checks may add bundles to the real sensor project along the way, so a failed run
 * must take those out again. CExport works directly on the caller's database.
 */
#include "core/acquisition/OmraChIO.h"

#include "core/acquisition/OmraChDB.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/common/VerRes.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStringList.h"
#include "core/office/Workbook.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace {

// Indexed by error code, so the order here must follow the enum in the header. A code added there
// without a caption here would leave a null pointer at the end of the table.
const char* const kCaptions[COmraChIO::kErrCodeCount] = {
    "### FAILED TO OPEN FILE ###\r\n[File Name]\r\n",
    "### FAILED TO OPEN FILE ###\r\n[File Name]\r\n",
    "### FAILED TO READ FILE ###\r\n[File Name]\r\n",
    "### DATA IS MISSING ###\r\n[Line#]\t[Line Text]\r\n",
    "### SUBSYSTEM NOT FOUND ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n",
    "### OMRA SN NOT FOUND ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n",
    "### INVALID OMRA CH ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n",
    "### SENSOR NOT FOUND ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n",
    "### BUNDLE SETTING NOT FOUND ###\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor ID]\r\n",
    "### FAILED TO CREATE EXCEL OBJECT ###\r\n",
    "### FAILED TO GET WORKBOOKS ###\r\n",
    "### FAILED TO OPEN FILE ###\r\n[File Name]\r\n",
    "### FAILED TO GET WORKSHEETS ###\r\n[File Name]\r\n",
    "### WORKSHEET NOT FOUND ###\r\n[File Name]\t[SHEET NAME]\r\n",
    "### EXPORT RANGE NOT FOUND ###\r\n[File Name]\r\n",
    "### OLD EXCEL FORMAT (.xls): SAVE THE WORKBOOK AS .xlsx ###\r\n[File Name]\r\n",
    "### EXPORT RANGE TOO LARGE ###\r\n[File Name]\r\n",
};

// A field as the checks see it: leading blanks removed, cut at the first
// CR or LF, trailing blanks removed.
QString CleanField(const QString& text)
{
    QString t = text;
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    // Leading blanks go before the search for a line end because CR and LF count as blanks too.
    // "\r\n 12 \r\nx" first becomes "12 \r\nx", is cut to "12 " and ends as "12"; cutting first
    // would leave nothing.
    t.remove(0, i);
    const qsizetype cr = t.indexOf(QLatin1Char('\r'));
    const qsizetype lf = t.indexOf(QLatin1Char('\n'));
    // The earlier of the two line ends wins; when one is absent (-1) the other decides, and with
    // neither the cut stays negative and nothing is truncated.
    qsizetype cut = cr < 0 ? lf : (lf < 0 ? cr : std::min(cr, lf));
    if (cut >= 0)
        t.truncate(cut);
    qsizetype end = t.size();
    while (end > 0 && t[end - 1].isSpace())
        --end;
    t.truncate(end);
    return t;
}

QString BundleNameOf(int number) { return FormatResString(COmraChIO::kBundleName, {number}); }

// The value of a KEY=value line of a note: the text after the first
// occurrence of the key when an "=" follows it at once, up to the next line
// end; empty otherwise.
QString NoteValue(const QString& note, const QString& key)
{
    // Only the first occurrence is examined, even if it sits inside a longer word; a later,
    // well-formed line is not looked for when the first one has no "=" after it.
    const qsizetype at = note.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype eq = at + key.size();
    if (eq >= note.size() || note[eq] != QLatin1Char('='))
        return QString();
    qsizetype end = note.indexOf(QLatin1Char('\n'), eq + 1);
    if (end < 0)
        end = note.size();
    // With "FILE_VERSION=2\r\nEXPORT_RANGE=..." the "=" is at 12 and the LF at 15, so two
    // characters are taken, "2" and CR, and the CR is then dropped.
    QString value = note.mid(eq + 1, end - eq - 1);
    if (value.endsWith(QLatin1Char('\r')))
        value.chop(1);
    return value;
}

// Style 0 and style -4142 both count as no line; any other value is a drawn edge.
bool IsDrawn(const BorderEdge& e) { return e.style != 0 && e.style != -4142; }

} // namespace

const QString& COmraChIO::ColumnLine()
{
    static const QString line = QStringLiteral("[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor]");
    return line;
}

QString COmraChIO::DatedTitle(const QDateTime& when)
{
    return Sprintf(QStringLiteral("%s %s [%s]"), {when.toString(QStringLiteral("MM/dd/yyyy HH:mm")),
                                                   GetAppNameAndVersion(), QString::fromLatin1(kDataKind)});
}

// ---------------------------------------------------------------- report

const COmraChIO::CErrItem* COmraChIO::CErrItemList::GetAt(int i) const
{
    // An index outside the list gives null, so a caller must test the result before using it.
    return i >= 0 && i < GetSize() ? m_items[static_cast<std::size_t>(i)].get() : nullptr;
}

int COmraChIO::CErrItemList::Collect(int code, std::vector<const CErrItem*>& out) const
{
    for (const auto& item : m_items)
        if (item->GetCode() == code)
            out.push_back(item.get());
    // This is the size of the whole output array, not the number just added; the two agree only
    // when the caller passes an empty array, as GetText does.
    return static_cast<int>(out.size());
}

QString COmraChIO::CErrRep::GetCaption(int code)
{
    return code >= 0 && code < kErrCodeCount ? QString::fromLatin1(kCaptions[code]) : QString();
}

void COmraChIO::CErrRep::AddItem(std::unique_ptr<CErrItem> item)
{
    // An unknown code must not get into the list: it would make the list non-empty, and so fail an
    // import, while GetText, which walks the known codes, would print nothing for it.
    if (item && item->GetCode() >= 0 && item->GetCode() < kErrCodeCount)
        m_items.Add(std::move(item));
}

QString COmraChIO::CErrRep::GetText() const
{
    if (m_items.GetSize() == 0)
        return QStringLiteral("### NO ERROR ###\r\n");
    QString text;
    // One pass per code groups the items under a single caption whatever order they were added in;
    // two items of the same code give the caption, two lines and one empty line.
    for (int code = 0; code < kErrCodeCount; ++code) {
        std::vector<const CErrItem*> items;
        if (m_items.Collect(code, items) == 0)
            continue;
        text += GetCaption(code);
        // An item without texts adds no line of its own, yet its caption is still printed, so the
        // problem stays visible.
        for (const CErrItem* item : items)
            if (!item->GetParams().isEmpty())
                text += item->GetParams().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

CoreStatus COmraChIO::CErrRep::WriteToFile(const QString& path) const
{
    return WriteWholeFile(path, GetText().toUtf8());
}

// ---------------------------------------------------------------- workers

// What the three workers share: the parameters, the report, the unit
// serials met in a workbook, the field checks and the bundle update.
class COmraChIO::CIOBase {
public:
    // Both arguments are kept as references, so the parameters and the report must outlive the
    // worker.
    CIOBase(const CParams& params, CErrRep& report) : m_params(params), m_report(report) {}
    virtual ~CIOBase() = default;

protected:
    void AddError(int code, QStringList params = {})
    {
        m_report.AddItem(std::make_unique<CErrItem>(code, std::move(params)));
    }
    bool ReportIsEmpty() const { return m_report.GetItemList().GetSize() == 0; }
    // Null without a root project; each caller has to handle that, and the checks treat it as a
    // failure.
    CSensorProject* Sensors() const { return m_params.pRoot ? m_params.pRoot->GetSensorProject() : nullptr; }

    // Each check first cleans the text in place (CleanField).
    bool CheckSubsystem(QString& text) const
    {
        // The caller's text is replaced even when the check fails, so an error item built
        // afterwards shows the cleaned field.
        text = CleanField(text);
        const CZuSubsystemTable* table = m_params.pRoot ? m_params.pRoot->GetModelSubsystemTable() : nullptr;
        return table && table->GetIndex(text) >= 0;
    }
    // The serial becomes the normalised text of its leading integer; a unit
    // without a bundle gets a new, empty one.
    bool CheckOmraSerial(QString& text) const
    {
        // More than a test: it rewrites the text and may add a bundle to the project's sensor
        // data, which is not part of the scratch database. ImportGuarded removes such bundles when
        // the import fails.
        text = CleanField(text);
        const int n = TlxSerialToInt(text);
        text = FormatResString(kSerialText, {n});
        CSensorProject* sensors = Sensors();
        if (!sensors)
            return false;
        if (sensors->FindBundle(BundleNameOf(n)))
            return true;
        // The normalised text is passed on, and CreateOmraBundle reads the number back out of it,
        // so the serial format string must keep the number readable by TlxSerialToInt.
        return CreateOmraBundle(text) != nullptr;
    }
    CSensorBundle* CreateOmraBundle(const QString& serial) const
    {
        CSensorProject* sensors = Sensors();
        if (!sensors)
            return nullptr;
        const QString name = BundleNameOf(TlxSerialToInt(serial));
        // Looks again before adding, so a call for a unit that already has a bundle returns that
        // one instead of making a second.
        CSensorBundle* bundle = sensors->FindBundle(name);
        return bundle ? bundle : sensors->AddBundle(name);
    }
    // 1 or 2; channel receives the stored value (0 or 1).
    static bool CheckChannel(QString& text, BYTE& channel)
    {
        text = CleanField(text);
        const int n = TlxSerialToInt(text);
        // The file counts channels from 1 and the database from 0: "2" is stored as 1. On failure
        // the channel argument is left as it was.
        if (n != 1 && n != 2)
            return false;
        channel = static_cast<BYTE>(n - 1);
        return true;
    }
    bool CheckSensorId(QString& text) const
    {
        text = CleanField(text);
        CSensorProject* sensors = Sensors();
        return sensors && sensors->FindSensor(text);
    }

    void AppendEntry(const QString& subsystem, const QString& serial, BYTE channel, const QString& sensor)
    {
        // The new item is handed to the list of whichever database the parameters name; during a
        // guarded import that is the scratch one. Nothing here deletes it.
        auto* item = new COmraChDB::CItem;
        item->SetSubsystem(subsystem);
        item->SetOmraSerial(serial);
        item->SetChannel(channel);
        item->SetSensorId(sensor);
        m_params.pChDB->GetItemList()->Add(item);
    }

    // Empties the bundles of the units met in a workbook, then puts each
    // entry's sensor at its channel in its unit's bundle. FALSE when an
    // entry's unit has no bundle.
    bool ApplyBundles()
    {
        CSensorProject* sensors = Sensors();
        // All clearing is done before the first entry is placed, so a serial listed several times
        // does no harm. A text import collects no serials and therefore empties nothing: it only
        // overwrites or extends the slots its entries name.
        for (const QString& serial : m_serials) {
            if (CSensorBundle* bundle = sensors ? sensors->FindBundle(BundleNameOf(TlxSerialToInt(serial))) : nullptr)
                while (bundle->GetSensorCount() > 0)
                    bundle->RemoveSensorAt(0);
        }
        bool ok = true;
        const COmraChDB::CItemList& items = *m_params.pChDB->GetItemList();
        for (int i = 0; i < items.GetSize(); ++i) {
            const COmraChDB::CItem& e = *items.GetAt(i);
            CSensorBundle* bundle =
                sensors ? sensors->FindBundle(BundleNameOf(TlxSerialToInt(e.GetOmraSerial()))) : nullptr;
            if (!bundle) {
                // The loop goes on after a missing bundle so that one run reports every entry
                // affected. The channel is shown counted from 1, as in the file.
                AddError(kErrBundle, {e.GetSubsystem(), e.GetOmraSerial(), QString::number(e.GetChannel() + 1),
                                      e.GetSensorId()});
                ok = false;
                continue;
            }
            const int n = bundle->GetSensorCount();
            const int c = e.GetChannel();
            // The slot exists already, so its sensor is replaced; if two entries name the same
            // unit and channel, the later one in the sorted list stays.
            if (c < n) {
                bundle->SetSensorID(c, e.GetSensorId());
            } else {
                // The channel is 0 or 1, so this happens only for channel 1 in an empty bundle.
                // One blank sensor fills slot 0 and the real one lands in slot 1; a single filler
                // is enough because no higher channel passes the check.
                if (c > n)
                    bundle->AddSensor(QString());
                bundle->AddSensor(e.GetSensorId());
            }
        }
        return ok;
    }

    const CParams& m_params;
    CErrRep& m_report;
    QStringList m_serials; // the normalised unit serials met (workbook only)
};

// The text import.
class COmraChIO::CImport : public CIOBase {
public:
    using CIOBase::CIOBase;

    // Holds the default text until a "#@" line replaces it. ImportGuarded reads it after the run,
    // whether or not the run succeeded.
    QString m_header = ResString(kDefaultHeader);

    BOOL Run()
    {
        Start();
        QFile file(m_params.strFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            AddError(kErrOpenFile, {m_params.strFileName});
            return FALSE;
        }
        const QByteArray content = file.readAll();
        // readAll cannot signal a failure through its result, which may just be short or empty, so
        // the file's error state is what tells a broken read from a small file.
        if (file.error() != QFileDevice::NoError) {
            AddError(kErrReadFile, {m_params.strFileName});
            return FALSE;
        }
        return RunOn(content);
    }

    BOOL RunContent(const QByteArray& content)
    {
        Start();
        return RunOn(content);
    }

private:
    void Start()
    {
        // Clears the report of an earlier run, since the later steps take any item in it as a
        // reason to reject this file, and empties the target database, which is why the importers
        // are given a scratch one.
        m_report.GetItemList().RemoveAll();
        m_params.pChDB->GetItemList()->RemoveAll();
    }

    BOOL RunOn(const QByteArray& content)
    {
        ReadLines(content);
        ParseLines();
        m_params.pChDB->Sort();
        // A file with a rejected line changes no bundle.
        if (!ReportIsEmpty())
            return FALSE;
        const bool bundled = ApplyBundles();
        // ApplyBundles can add items of its own, so the report is looked at a second time.
        return bundled && ReportIsEmpty() ? TRUE : FALSE;
    }

    // Keeps every data line with its index (counting every line from 0);
    // "#@" lines give the header, other "#" lines and the column line are
    // passed over.
    void ReadLines(const QByteArray& content)
    {
        QString text = QString::fromUtf8(content);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1); // a byte order mark is no part of the first line
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (qsizetype index = 0; index < lines.size(); ++index) {
            QString line = lines[index];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // The "#" tests come before trimming, so a line with a blank in front of its "#" is
            // not a comment and goes on as data.
            if (line.startsWith(QLatin1String("#@"))) {
                m_header = line.mid(2);
                continue;
            }
            if (line.startsWith(QLatin1Char('#')))
                continue;
            // Tabs count as blanks here too, so tabs at either end vanish, and a line holding
            // nothing but blanks and tabs is passed over without an error.
            line = line.trimmed();
            if (line.isEmpty() || line == ColumnLine())
                continue;
            m_lineNumbers.push_back(static_cast<unsigned>(index));
            m_lines.push_back(line);
        }
    }

    void ParseLines()
    {
        for (std::size_t k = 0; k < m_lines.size(); ++k) {
            // A run of tabs yields no empty field, so a field left blank is not seen as blank: the
            // ones after it move up, and a line of four columns with one empty is reported as
            // missing data. Fields past the fourth are ignored.
            QStringList fields = m_lines[k].split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            if (fields.size() < 4) {
                AddError(kErrDataMissing, {QString::number(static_cast<qulonglong>(m_lineNumbers[k]) + 1), m_lines[k]});
                continue;
            }
            BYTE channel = 0;
            // The chain stops at the first failing check, so a line gives at most one item. The
            // subsystem is tested before the serial, so a line with an unknown subsystem cannot
            // add a bundle.
            if (!CheckSubsystem(fields[0])) {
                AddError(kErrSubsystem, {fields[0]});
            } else if (!CheckOmraSerial(fields[1])) {
                AddError(kErrOmraSerial, {fields[1]});
            } else if (!CheckChannel(fields[2], channel)) {
                AddError(kErrOmraChannel, {fields[2]});
            } else if (!CheckSensorId(fields[3])) {
                AddError(kErrSensor, {fields[3]});
            } else {
                AppendEntry(fields[0], fields[1], channel, fields[3]);
            }
        }
    }

    std::vector<unsigned> m_lineNumbers;
    std::vector<QString> m_lines;
};

// The workbook import.
class COmraChIO::CImportXl : public CIOBase {
public:
    using CIOBase::CIOBase;

    QString m_header = ResString(kDefaultHeader);

    BOOL Run()
    {
        Start();
        Workbook book;
        try {
            // A workbook exception ends here as a report item; the header text then stays the
            // default one.
            book = ReadWorkbookFile(m_params.strFileName);
        } catch (const CWorkbookException&) {
            AddError(kErrOpenWorkbook, {m_params.strFileName});
            return FALSE;
        }
        return RunOn(book);
    }

    BOOL RunBook(const Workbook& book)
    {
        Start();
        return RunOn(book);
    }

private:
    void Start()
    {
        m_report.GetItemList().RemoveAll();
        m_params.pChDB->GetItemList()->RemoveAll();
        // Serials left from an earlier run would cause ApplyBundles to empty bundles of units this
        // workbook does not mention.
        m_serials.clear();
    }

    BOOL RunOn(const Workbook& book)
    {
        const QString sheetName = ResString(kWorksheetName);
        const int index = book.FindSheet(sheetName);
        if (index < 0) {
            AddError(kErrWorksheet, {m_params.strFileName, sheetName});
            return FALSE;
        }
        const WorkbookSheet& sheet = book.sheets[static_cast<std::size_t>(index)];
        WorkbookRange range;
        if (!GetExportRange(sheet, range)) {
            AddError(kErrExportRange, {m_params.strFileName});
            return FALSE;
        }
        // Entries read before the limit was hit are still in the list at this point; returning
        // FALSE makes ImportGuarded drop them along with the scratch database.
        if (!ReadRecords(sheet, range)) {
            AddError(kErrRangeTooLarge, {m_params.strFileName});
            return FALSE;
        }
        m_params.pChDB->Sort();
        if (!ReportIsEmpty())
            return FALSE;
        const bool bundled = ApplyBundles();
        return bundled && ReportIsEmpty() ? TRUE : FALSE;
    }

    bool GetExportRange(const WorkbookSheet& sheet, WorkbookRange& range)
    {
        const QString note = sheet.Note(1, 1);
        const QString version = NoteValue(note, QStringLiteral("FILE_VERSION"));
        // The version is taken before the range is parsed, so the caller gets the header text even
        // when the range turns out unusable.
        if (!version.isEmpty())
            m_header = version;
        return ParseRangeReference(NoteValue(note, QStringLiteral("EXPORT_RANGE")), range);
    }

    // The last row of each column that holds a value, a mark or part of a
    // merged area.
    static std::map<int, int> LastUsedRows(const WorkbookSheet& sheet, const WorkbookRange& range)
    {
        // A column with nothing in it gets no key at all, so ReadRecords never visits it. Rows are
        // not limited to the range here; the reading loop checks that bound itself.
        std::map<int, int> last;
        auto use = [&](int row, int column) {
            if (column < range.c1 || column > range.c2)
                return;
            // A first access creates the entry as 0, which any real row number then exceeds.
            int& r = last[column];
            r = std::max(r, row);
        };
        for (const auto& [row, cells] : sheet.Rows())
            for (const WorkbookSheet::Entry& e : cells)
                use(row, e.column);
        for (const auto& [at, format] : sheet.Formats())
            use(at.first, at.second);
        // A merged area counts through its bottom row in each column it shares with the range,
        // although its text is held by the first cell alone.
        for (const WorkbookRange& m : sheet.Merges())
            for (int c = std::max(m.c1, range.c1); c <= std::min(m.c2, range.c2); ++c)
                use(m.r2, c);
        return last;
    }

    static QString TextOf(const WorkbookSheet& sheet, const WorkbookRange& area)
    {
        const WorkbookCell* cell = sheet.Cell(area.r1, area.c1);
        return cell ? cell->Text() : QString();
    }

    // A merged area with a diagonal line, or whose first cell's font or
    // text is struck through.
    static bool IsCrossedOut(const WorkbookSheet& sheet, const WorkbookRange& area)
    {
        const auto f = sheet.Formats().find({area.r1, area.c1});
        if (f != sheet.Formats().end() &&
            (IsDrawn(f->second.diagonalDown) || IsDrawn(f->second.diagonalUp) || f->second.strikethrough))
            return true;
        // Struck-through text is marked on the cell itself, apart from the format, so a cell
        // without any format entry can still be crossed out.
        const WorkbookCell* cell = sheet.Cell(area.r1, area.c1);
        return cell && cell->textStruck;
    }

    // FALSE when the range holds more records than are read.
    bool ReadRecords(const WorkbookSheet& sheet, const WorkbookRange& range)
    {
        const std::map<int, int> lastRows = LastUsedRows(sheet, range);
        const int rows = range.RowCount();
        int records = 0;
        for (const auto& [column, lastRow] : lastRows) {
            int d = 1;
            // d is the 1-based row within the range where the next record starts. Only that first
            // row is tested, so a record beginning on the last row is still read to its fourth
            // cell, below the range.
            while (d <= rows && range.r1 + d - 1 <= lastRow) {
                // Counted before the crossed-out test, so records that are passed over use up the
                // limit as well. The limit covers all columns together.
                if (++records > kMaxWorkbookRecords)
                    return false;
                int row = range.r1 + d - 1;
                WorkbookRange areas[4];
                QString texts[4];
                for (int k = 0; k < 4; ++k) {
                    areas[k] = sheet.MergeArea(row, column);
                    texts[k] = TextOf(sheet, areas[k]);
                    // Steps past the merged area just read to reach the next cell. From row 3,
                    // with a channel area two rows high and the others one, the four cells start
                    // at rows 3, 4, 6 and 7.
                    if (k < 3)
                        row += areas[k].RowCount();
                }
                // Must be set before the skip below, or a crossed-out record would be read again
                // and again. Continuing the example, 7 + 1 - 3 + 1 gives 6, so the next record
                // starts at row 3 + 6 - 1 = 8.
                d = row + areas[3].RowCount() - range.r1 + 1;
                // A skipped record does not reach ReadRecord, so its unit is not noted: a unit
                // whose records are all crossed out keeps its bundle as it is.
                if (IsCrossedOut(sheet, areas[1]))
                    continue;
                ReadRecord(texts[0], texts[1], texts[2], texts[3]);
            }
        }
        return true;
    }

    void ReadRecord(QString serial, QString channelText, QString sensor, QString subsystem)
    {
        // Puts the four texts in the order of the report's captions, which differs from their
        // order in the sheet. It captures by reference, so it shows each text as the checks run so
        // far have left it.
        auto joined = [&] { return QStringList{subsystem, serial, channelText, sensor}.join(QLatin1Char('\t')); };
        if (!CheckOmraSerial(serial)) {
            AddError(kErrOmraSerial, {joined()});
            return;
        }
        // Noted in normalised form, as soon as the unit is known to have a bundle; ApplyBundles
        // later empties the bundles of these units.
        m_serials.push_back(serial);
        BYTE channel = 0;
        if (!CheckChannel(channelText, channel)) {
            AddError(kErrOmraChannel, {joined()});
            return;
        }
        if (!CheckSensorId(sensor)) {
            AddError(kErrSensor, {joined()});
            return;
        }
        if (!CheckSubsystem(subsystem)) {
            AddError(kErrSubsystem, {joined()});
            return;
        }
        AppendEntry(subsystem, serial, channel, sensor);
    }
};

// The text export.
class COmraChIO::CExport : public CIOBase {
public:
    CExport(const CParams& params, CErrRep& report, const QString& title) : CIOBase(params, report), m_title(title) {}

    BOOL Run()
    {
        // An item left from an earlier operation would otherwise turn a successful export into
        // FALSE.
        m_report.GetItemList().RemoveAll();
        QString text = Sprintf(QStringLiteral("%s%s\n%s %s\n%s\n"),
                               {QStringLiteral("#@"), m_title, QStringLiteral("#"), m_params.strFileName, QStringLiteral("#")});
        text += ColumnLine() + QLatin1Char('\n');
        const COmraChDB::CItemList& items = *m_params.pChDB->GetItemList();
        for (int i = 0; i < items.GetSize(); ++i) {
            const COmraChDB::CItem& e = *items.GetAt(i);
            // Adds back the 1 that CheckChannel took off, so the importer can read the line again:
            // a stored channel 0 is written as 1.
            text += Sprintf(QStringLiteral("%s\t%s\t%d\t%s\n"),
                            {e.GetSubsystem(), e.GetOmraSerial(), e.GetChannel() + 1, e.GetSensorId()});
        }
        // The text is built with plain LF and converted in one go, so the pieces above must not
        // contain CR LF themselves or their CR would be doubled.
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        // Any failure to write, not just to create, is reported under this code.
        if (!WriteWholeFile(m_params.strFileName, text.toUtf8()).ok()) {
            AddError(kErrCreateFile, {m_params.strFileName});
            return FALSE;
        }
        return ReportIsEmpty() ? TRUE : FALSE;
    }

private:
    QString m_title;
};

// ---------------------------------------------------------------- the class

COmraChIO::COmraChIO() = default;
COmraChIO::~COmraChIO() = default;

namespace {

// An import reads into a scratch database; the project's database and
// sensor bundles change only when the whole file was accepted, so a damaged
// file loses nothing.
template <class Importer, class RunFn>
BOOL ImportGuarded(const COmraChIO::CParams& params, COmraChIO::CErrRep& report, QString& header, RunFn run)
{
    COmraChDB scratch;
    // A copy of the parameters with just the database exchanged; root and sensor project are still
    // the real ones. It is declared before the importer, which keeps a reference to it.
    COmraChIO::CParams scratchParams = params;
    scratchParams.pChDB = &scratch;
    CSensorProject* sensors = params.pRoot ? params.pRoot->GetSensorProject() : nullptr;
    // Marks where bundles added during this run begin, which relies on AddBundle placing new ones
    // at the end.
    const int bundlesBefore = sensors ? sensors->GetBundleCount() : 0;

    Importer importer(scratchParams, report);
    const BOOL ok = run(importer);
    header = importer.m_header;
    if (!ok) {
        // The bundles the checks added for units of the file go again.
        if (sensors)
            for (int i = sensors->GetBundleCount() - 1; i >= bundlesBefore; --i)
                sensors->RemoveBundle(i);
        return FALSE;
    }
    // Reached only on success, so the old entries are kept until here. The items are copied
    // because the scratch list still holds its own, and they arrive already sorted.
    COmraChDB::CItemList& target = *params.pChDB->GetItemList();
    target.RemoveAll();
    const COmraChDB::CItemList& read = *scratch.GetItemList();
    for (int i = 0; i < read.GetSize(); ++i)
        target.Add(new COmraChDB::CItem(*read.GetAt(i)));
    return TRUE;
}

} // namespace

BOOL COmraChIO::Import(QString& header)
{
    // Without parameters or a database the call fails with header and report untouched, so the
    // report may still show an earlier run.
    if (!m_pParams || !m_pParams->pChDB)
        return FALSE;
    const QString lower = m_pParams->strFileName.toLower();
    // A name ending in ".xlsx" does not end in ".xls", so the two tests cannot both match;
    // lower-casing lets "A.XLSX" through as well.
    if (lower.endsWith(QLatin1String(".xlsx")))
        return ImportGuarded<CImportXl>(*m_pParams, m_errRep, header, [](CImportXl& i) { return i.Run(); });
    if (lower.endsWith(QLatin1String(".xls"))) {
        // Nothing is read: the database stays as it was.
        m_errRep.GetItemList().RemoveAll();
        m_errRep.AddItem(std::make_unique<CErrItem>(kErrOldWorkbook, QStringList{m_pParams->strFileName}));
        header = ResString(kDefaultHeader);
        return FALSE;
    }
    return ImportGuarded<CImport>(*m_pParams, m_errRep, header, [](CImport& i) { return i.Run(); });
}

BOOL COmraChIO::ImportText(const QByteArray& content, QString& header)
{
    if (!m_pParams || !m_pParams->pChDB)
        return FALSE;
    // The content is captured by reference, which holds because ImportGuarded runs the function
    // before it returns.
    return ImportGuarded<CImport>(*m_pParams, m_errRep, header,
                                  [&content](CImport& i) { return i.RunContent(content); });
}

BOOL COmraChIO::ImportWorkbook(const Workbook& book, QString& header)
{
    if (!m_pParams || !m_pParams->pChDB)
        return FALSE;
    // The file named in the parameters is not opened here, but its name still appears in the error
    // items, so it should be set to match the book.
    return ImportGuarded<CImportXl>(*m_pParams, m_errRep, header, [&book](CImportXl& i) { return i.RunBook(book); });
}

BOOL COmraChIO::Export(const QString& title)
{
    if (!m_pParams || !m_pParams->pChDB)
        return FALSE;
    // No scratch database is needed, as the export only reads the entries; the root project is not
    // used either.
    return CExport(*m_pParams, m_errRep, title).Run();
}
