#pragma once
// Converters between the sectioned data text files (loss factors and input
// powers, one data set per file) and workbook sheets laid out for people:
// ZuText2Excel writes text files into the sheets of a new workbook,
// ZuExcel2Text writes data sheets back into text files.
//
// Sheet layout: A1 to A3 the text file's three header lines, A4 its type
// line, A5 the data name; row 6 the band range (third octaves: A6 first and
// B6 last centre frequency; user-defined bands: one column per band with
// centre, lower and upper frequency in rows 6 to 8); from row 10 groups of
// blocks, names in the group's first row (CLFs: from-subsystems in the
// first, to-subsystems in the second) from column B, band labels in column
// A and one block's values per column below its name. Input-power groups
// carry their label ("#IP", "#IE", "#IPV") in column A of the name row and
// are separated by one empty row.
//
// A conversion gives back how it ended: done, or the string id (with its
// arguments) of the message that tells why not; the caller shows it.
#include "platform/CoreStatus.h"
#include "core/office/ExcelWrapper.h"

#include <QString>
#include <QStringList>

class CModelData;
class CStdioFile;

// The messages of the converters.
namespace ExcelConverterIds {
constexpr UINT TextStartFailed = 7300;
constexpr UINT TextNewWorkbookFailed = 7301;
constexpr UINT TextExportFailed = 7302;     // text file
constexpr UINT TextOpenFailed = 7303;       // text file
constexpr UINT NotADataSheet = 7304;        // sheet name
constexpr UINT InvalidDataType = 7305;      // type line
constexpr UINT EmptyDataName = 7306;
constexpr UINT TextDataNameFailed = 7307;   // data name line
constexpr UINT FrequenciesFailed = 7308;
constexpr UINT TextDataFailed = 7309;
constexpr UINT DataCellFailed = 7310;       // row, column
constexpr UINT SheetStartFailed = 7311;
constexpr UINT SheetOpenFailed = 7312;      // workbook
constexpr UINT SheetTextOpenFailed = 7313;
constexpr UINT SheetHeadersFailed = 7314;
constexpr UINT SheetDataNameFailed = 7315;  // data name
constexpr UINT SheetSubsystemsFailed = 7316;
constexpr UINT SheetValueFailed = 7317;     // row, column
} // namespace ExcelConverterIds

class ZuText2Excel : public CExcelWrapper {
public:
    ZuText2Excel();
    ~ZuText2Excel() override;

    // Writes each text file into its own sheet of a new workbook (sheets
    // beyond the first are added as "Sheet%d") and saves it at the path.
    // A workbook that cannot be saved fails without a message.
    CoreStatus Convert(const QString& workbookPath, const QStringList& textFiles);

private:
    void ConvertFile(int sheet, const QString& path);
    bool m_started = false;
    QString m_currentFile;
    QStringList m_paths;
};

class ZuExcel2Text : public CExcelWrapper {
public:
    // The model completes subsystem names that carry no wave suffix (null:
    // only names with a suffix pass).
    explicit ZuExcel2Text(const CModelData* model, BOOL visible = FALSE);
    ~ZuExcel2Text() override;

    // Converts sheet n (every sheet when n <= 0) into "<folder>/<base>_<n>.txt"
    // beside the workbook; the files written are listed by GetFiles.
    CoreStatus Convert(const QString& workbookPath, int sheet);
    const QStringList& GetFiles() const { return m_files; }

private:
    void ConvertSheet(const QString& workbookPath, int sheet);
    // The completed name (wave suffix added from the model); false when
    // the name cannot be used.
    bool CompleteName(const QString& name, QString& completed) const;

    const CModelData* m_model;
    bool m_started = false;
    QStringList m_files;
    QString m_currentFile;
};
