#pragma once
// Import and export of the channel database. The import reads a
// tab-separated text file or a workbook (.xlsx), checks every entry against
// the model's subsystems, the unit serials and the sensor database, keeps
// the entries that pass, and brings the sensor bundle of each unit (named
// after the unit) in line with the file. The export writes the text file.
// Every problem met goes into an error report that the caller can write
// beside the file; an import or export with any item in the report gives
// FALSE.
//
// The text file: any number of lines beginning with "#" ("#@" followed by
// the header text, the last such line wins; other "#" lines are comments),
// the column line the export writes, then one entry per line: subsystem,
// unit serial, unit channel (1 or 2) and sensor ID, separated by tabs (a
// run of tabs is one separator). The export writes "#@" and the title,
// "# " and the path, "#", the column line and the entries in the
// database's order.
//
// The workbook: the sheet named by string 6217; the note of its cell A1
// holds lines KEY=value, of which FILE_VERSION gives the header text and
// EXPORT_RANGE the range to read. Each column of the range holds records
// of four stacked cells (unit serial, channel, sensor ID, subsystem), each
// cell below the merged area of the one before. A record whose channel cell
// is crossed out (a diagonal border, or struck-through text) is passed over.
// A column is read down to its last used row (a value, a mark or a merged
// area): the empty rows below it hold no records. An old .xls workbook is
// not read: the report says to save it as .xlsx.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class COmraChDB;
class CSensorProject;
class CZuSubsystemTable;
class IProjectRoot;
struct Workbook;

class COmraChIO {
public:
    // Error codes of the report, in the order the report lists them.
    enum : int {
        kErrOpenFile = 0,          // the text file to import cannot be opened
        kErrCreateFile = 1,        // the export file cannot be created
        kErrReadFile = 2,          // reading the opened text file failed
        kErrDataMissing = 3,       // a data line has fewer than four fields
        kErrSubsystem = 4,         // the subsystem is not in the model
        kErrOmraSerial = 5,        // no bundle can be found or made for the unit
        kErrOmraChannel = 6,       // the channel is not 1 or 2
        kErrSensor = 7,            // no sensor has that ID
        kErrBundle = 8,            // an accepted entry's unit has no bundle
        kErrCreateExcel = 9,       // kept for the report's layout; never raised
        kErrWorkbooks = 10,        // kept for the report's layout; never raised
        kErrOpenWorkbook = 11,     // the workbook cannot be read
        kErrWorksheets = 12,       // kept for the report's layout; never raised
        kErrWorksheet = 13,        // the workbook has no sheet named by string 6217
        kErrExportRange = 14,      // the sheet's A1 note names no range
        kErrOldWorkbook = 15,      // an old .xls workbook
        kErrRangeTooLarge = 16,    // the range holds more records than are read
        kErrCodeCount = 17
    };
    // The most records read from a workbook range.
    static constexpr int kMaxWorkbookRecords = 100000;

    // Strings: the default header text, the worksheet's name, the bundle
    // name of a unit number, the normalised serial text of a unit number.
    static constexpr UINT kDefaultHeader = 6214;
    static constexpr UINT kWorksheetName = 6217;
    static constexpr UINT kBundleName = 7067;
    static constexpr UINT kSerialText = 7068;

    // The column line of the text file.
    static const QString& ColumnLine();
    // The title the project's export writes after "#@": the time of writing
    // ("%m/%d/%Y %H:%M"), the program's name and version and the data kind
    // in brackets, as the program's other text exports carry.
    static QString DatedTitle(const QDateTime& when);
    static constexpr const char* kDataKind = "Channel Database";

    // What the caller gives: the file, the database to fill or write and
    // the root project (model subsystem table and sensor database).
    struct CParams {
        QString strFileName;
        COmraChDB* pChDB = nullptr;
        IProjectRoot* pRoot = nullptr;
    };

    // One problem: its code and its texts.
    class CErrItem {
    public:
        CErrItem() = default;
        CErrItem(int code, QStringList params) : m_nCode(code), m_params(std::move(params)) {}
        int GetCode() const { return m_nCode; }
        const QStringList& GetParams() const { return m_params; }

    private:
        int m_nCode = -1;
        QStringList m_params;
    };

    class CErrItemList {
    public:
        int GetSize() const { return static_cast<int>(m_items.size()); }
        const CErrItem* GetAt(int i) const;
        void Add(std::unique_ptr<CErrItem> item) { m_items.push_back(std::move(item)); }
        void RemoveAll() { m_items.clear(); }
        // Appends the items of that code, in the order added; gives the
        // array's size.
        int Collect(int code, std::vector<const CErrItem*>& out) const;

    private:
        std::vector<std::unique_ptr<CErrItem>> m_items;
    };

    class CErrRep {
    public:
        // The caption printed above the items of a code; empty for a code
        // outside the table.
        static QString GetCaption(int code);

        CErrItemList& GetItemList() { return m_items; }
        const CErrItemList& GetItemList() const { return m_items; }
        // Appends an item of a known code (others are dropped).
        void AddItem(std::unique_ptr<CErrItem> item);
        // "### NO ERROR ###" and CR LF without items; otherwise, code by
        // code in ascending order, the caption, one line per item (its
        // texts joined by tabs) and an empty line. Lines end in CR LF.
        QString GetText() const;
        // Writes the text to the file (created or replaced) the one way;
        // failed with the file and the system's reason, the old file kept.
        CoreStatus WriteToFile(const QString& path) const;

    private:
        CErrItemList m_items;
    };

    class CIOBase;
    class CImport;
    class CImportXl;
    class CExport;

    COmraChIO();
    ~COmraChIO();
    COmraChIO(const COmraChIO&) = delete;
    COmraChIO& operator=(const COmraChIO&) = delete;

    // The parameters (not owned; must outlive the operations).
    void SetParams(CParams* params) { m_pParams = params; }

    // Imports the parameter file: a workbook when the lower-cased name ends
    // in ".xlsx", the old-format item for ".xls", otherwise a text file.
    // header receives the file's header text (string 6214 without one).
    BOOL Import(QString& header);
    // The text import of the content of a file already read.
    BOOL ImportText(const QByteArray& content, QString& header);
    // The workbook import of a workbook already read.
    BOOL ImportWorkbook(const Workbook& book, QString& header);
    // Writes the database to the parameter file with that title.
    BOOL Export(const QString& title);

    CErrRep* GetErrRep() { return &m_errRep; }
    const CErrRep* GetErrRep() const { return &m_errRep; }

private:
    CParams* m_pParams = nullptr;
    CErrRep m_errRep;
};
