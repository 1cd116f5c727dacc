#pragma once
// Workbook inputs of the fuzz targets: the XML of a sheet part and of the
// shared strings packed into an otherwise valid workbook archive, stored
// without compression, so that the XML readers see the mutations rather
// than the zip checksums.
#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

#include <zlib.h>

namespace fuzz {
namespace detail {

inline void Put16(QByteArray& b, unsigned v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A zip archive of the parts, stored without compression.
inline QByteArray StoredZip(const std::vector<std::pair<QByteArray, QByteArray>>& parts)
{
    QByteArray zip, directory;
    for (const auto& [name, data] : parts) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
        const auto offset = static_cast<std::uint32_t>(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 20); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0);
        Put32(zip, crc);
        Put32(zip, static_cast<std::uint32_t>(data.size()));
        Put32(zip, static_cast<std::uint32_t>(data.size()));
        Put16(zip, static_cast<unsigned>(name.size()));
        Put16(zip, 0);
        zip += name;
        zip += data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20); Put16(directory, 20); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put16(directory, 0);
        Put32(directory, crc);
        Put32(directory, static_cast<std::uint32_t>(data.size()));
        Put32(directory, static_cast<std::uint32_t>(data.size()));
        Put16(directory, static_cast<unsigned>(name.size()));
        Put16(directory, 0); Put16(directory, 0); Put16(directory, 0); Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const auto start = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0); Put16(zip, 0);
    Put16(zip, static_cast<unsigned>(parts.size()));
    Put16(zip, static_cast<unsigned>(parts.size()));
    Put32(zip, static_cast<std::uint32_t>(directory.size()));
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

} // namespace detail

// A workbook of one sheet "S" with the given sheet part and shared strings.
inline QByteArray WorkbookOf(const QByteArray& sheet, const QByteArray& strings)
{
    return detail::StoredZip({
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
         "Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs>"
         "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", strings},
    });
}

// The input as a workbook file: input whose first byte is 'P' is taken as
// a whole file; any other as the XML of a sheet part (the first half) and
// of the shared strings (the second half).
inline QByteArray WorkbookInput(QByteArray bytes)
{
    if (bytes.isEmpty() || bytes[0] != 'P') {
        const qsizetype half = bytes.size() / 2;
        bytes = WorkbookOf(bytes.left(half), bytes.mid(half));
    }
    return bytes;
}

} // namespace fuzz
