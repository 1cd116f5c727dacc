#pragma once
// Workbook files made by hand for the reader tests: zip archives of
// hand-written XML parts.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace workbook_test {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes the parts into a zip archive at the path (deflated).
void WriteZip(const QString& path, const Parts& parts);
// The bytes of such an archive.
QByteArray ZipBytes(const Parts& parts);

// The parts of a workbook with one sheet "First" whose part is
// xl/worksheets/sheet1.xml (sheet XML as given), shared strings and styles
// as given (empty: none).
Parts OneSheetBook(const QByteArray& sheetXml, const QByteArray& sharedStrings = QByteArray(),
                   const QByteArray& styles = QByteArray());
// A sheet part of the rows given (the <row> elements).
QByteArray SheetXml(const QByteArray& rows);

} // namespace workbook_test
