// Writes the files that the program itself makes into a seed corpus, one
// folder per fuzz target: an object of every registered class and analysis
// results with content, a project file, an acquisition data file, a sensor
// database, model data files, pictures, workbooks and data text files,
// channel databases and sensor lists (as files and laid out as text), an
// exported analysis project, an external DAQ project and its plans, and
// automation calls into the small project of fuzz_dispatch_args; the text
// readers also get the test data files. The corpus under
// tests/data/fuzz began so (fuzz_write_seeds tests/data/fuzz); regression
// inputs of faults found since, the old .xls workbook of the reader's test
// and the driver answers of fuzz_unit_config were added to it by hand.
#include "FuzzSupport.h"

#include "core/acquisition/OmraChDB.h"
#include "core/acquisition/OmraChIO.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/channels/SensorProject.h"
#include "core/common/ObjectFiles.h"
#include "core/elements/StdioFile.h"
#include "core/measurement/DaqFile.h"
#include "core/model/ASEAModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/ExpPlanIO.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/office/Workbook.h"
#include "core/office/DibStream.h"
#include "core/office/ExcelConverters.h"
#include "core/project/AnalysisExchange.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNOProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "support/TestDataWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The corpus folder from the command line. Write builds its paths from it, so main sets it before
// the first seed function runs.
QString g_out;

// Puts one seed at <corpus>/<target>/<name>, making the folder when needed. A file of that name is
// replaced, so a second run renews the seeds and leaves files of other names alone. A failure is
// only reported on stderr: the run goes on and the exit code stays 0.
void Write(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString folder = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    // A short write counts as a failure too, since a cut-off seed would otherwise go unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that must
// tell the two apart check the step that made the file first.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the last part of the relative path names the seed: "uff/rpm.unv" becomes "rpm.unv". Two
// sources of one name must therefore not go to the same target.
void CopyTestData(const char* target, const QString& relative)
{
    Write(target, QFileInfo(relative).fileName(), ReadAll(fuzz::TestDataPath("/") + relative));
}

// Gives the bytes of an object written through WriteObject, the counterpart of reading an object
// whose class is not known beforehand. The part lambda in ExternalDaqProjects calls Serialize
// directly instead.
QByteArray Stored(const CObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar.WriteObject(&object);
    // Closed before the bytes are returned, so that nothing the archive may still hold back is
    // lost.
    ar.Close();
    return bytes;
}

void ArchiveObjects()
{
    for (const CRuntimeClass* cls : CRuntimeClass::RegisteredClasses()) {
        // A class without a create function cannot be instantiated by name, so there is no default
        // object to store.
        if (!cls->IsSerializable() || !cls->m_pfnCreateObject)
            continue;
        std::unique_ptr<CObject> ob(cls->CreateObject());
        // The try block stands inside the loop, so one class that fails does not end the others.
        // Stored runs before Write is entered, so an exception leaves no empty file behind.
        try {
            Write("fuzz_archive", QString::fromLatin1(cls->m_lpszClassName), Stored(*ob));
        } catch (const CException&) {
            // a default object that cannot be written gives no seed
        }
    }
}

// An order-tracking result of one order whose RPM result holds one hybrid
// SEA result, with a power-contribution function of each; the caller owns it.
CZuOTResultData* AnalysisResults()
{
    // Builds from the inside out: the model with its subsystem names, the hybrid SEA result on
    // that model, the RPM result around it and the order result around that. The names are set
    // before the results are made, because both result constructors take the model's table.
    CMElement top(QStringLiteral("Top"), nullptr, 0);
    auto* model = new CHSEAModelData(nullptr, &top, 1, 1, FALSE, FALSE);
    top.AddChild(model);
    model->SetFreqInfo(0, 1000.0, 1250.0);
    CZuSubsystemTable names;
    for (const char* name : {"A-F", "B-F", "C-"})
        names.Add(QString::fromLatin1(name));
    model->SetSubsystemTable(names);

    auto* ot = new CZuOTResultData(model->GetSubsystemTable(), QString(), nullptr, 95, 0, 1000.0, 1250.0);
    auto* rpm = new CZuRpmResultData(model->GetSubsystemTable(), QString(), nullptr, 90, 0, 1000.0, 1250.0);
    auto* result = new CHSEAResultData(model, nullptr, QStringLiteral("R"), nullptr);
    // One input power is set explicitly, so the stored result has a value to carry besides its
    // defaults.
    result->GetInputPower(FALSE)->DataValue(0, 1) = 2.0;
    rpm->AddRpmResult(1000.0, result);
    // The contribution is filed under 1000.0, the same RPM value as the result added just above,
    // so both belong to one point of the run.
    CZuRpmPcFunc* pc = rpm->CreatePowerContributionFunc(QStringLiteral("A"));
    pc->AddRpmData(1000.0, new CHSEAPowerContribution(QStringLiteral("A"), rpm->GetSubsystemTable(), 2, nullptr));
    rpm->AddChild(pc);
    ot->AddOrderResult(3.0, rpm);
    CZuOTPcFunc* otPc = ot->CreatePowerContributionFunc(QStringLiteral("B"));
    // The order-level function does not take the contribution directly: a per-RPM function wraps
    // it, and that is added under order 3.0, the order the RPM result was added under.
    auto* perOrder = new CZuRpmPcFunc(QStringLiteral("PC"), nullptr, 56);
    perOrder->AddRpmData(1000.0, new CHSEAPowerContribution(QStringLiteral("B"), ot->GetSubsystemTable(), 2, nullptr));
    otPc->AddOrder(3.0, perOrder);
    ot->AddChild(otPc);
    // Both are stored only now that the tree is complete. The RPM result thus appears twice, alone
    // and inside the order result. The suffix "-filled" keeps these seeds apart from the default
    // objects, which ArchiveObjects writes to the same folder under the bare class names.
    Write("fuzz_archive", QStringLiteral("CZuRpmResultData-filled"), Stored(*rpm));
    Write("fuzz_archive", QStringLiteral("CZuOTResultData-filled"), Stored(*ot));
    return ot;
}

// Builds one project step by step and writes out a file at several stages. The measurement is
// saved first; the model and the analysis are added before the exchange file and the project file
// are written, so that the project file holds them as well.
void ProjectAndMeasurement()
{
    const QString folder = fuzz::Folder() + QStringLiteral("/project");
    QDir().mkpath(folder);
    synthetic::Experiment x(folder, synthetic::MakeSpec(1, 1, 2, 2048.0f, 0.1));
    CDAQExperiment* e = x.experiments[0];
    CDAQIO writer(e);
    // The file is read back only after a save that succeeded; otherwise ReadAll would turn a
    // missing file into an empty seed.
    if (writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok())
        Write("fuzz_daq", QStringLiteral("experiment.daq"), ReadAll(CDAQIO::GetDAQFilePath(e)));

    CVARNOProject* root = x.m_doc.GetProject();
    auto* model = new CModelProject(QStringLiteral("Model"));
    root->AddProject(model);
    // The outcome is not looked at here; the null check on GetASEAModelData further down covers a
    // model that did not load.
    model->CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
    CAnalysisProject* analysis = root->AddAnalysisProject(nullptr, nullptr);
    analysis->CreateInputEnergyFolder();
    analysis->CreateInputPowerFolder();
    analysis->CreateSPLsFolder();
    // The filled results go under the analysis before it is written, so both the exchange file and
    // the project file contain them.
    analysis->AddChild(AnalysisResults());
    const QString vap = folder + QStringLiteral("/seed.vap");
    if (exchange::WriteAnalysisProjectFile(*analysis, vap).ok())
        Write("fuzz_vap", QStringLiteral("analysis.vap"), ReadAll(vap));
    const QString vrn = folder + QStringLiteral("/seed.vrn");
    if (x.m_doc.DoSave(vrn, TRUE)) {
        // Two targets start from the same project bytes, each with its own copy in its own folder.
        Write("fuzz_vrn", QStringLiteral("project.vrn"), ReadAll(vrn));
        Write("fuzz_vrn_data_files", QStringLiteral("project.vrn"), ReadAll(vrn));
    }

    const QString sensors = folder + QStringLiteral("/sensors.txt");
    if (root->GetSensorProject()->WriteText(sensors, QStringLiteral("Sensors")).ok())
        Write("fuzz_sensor_text", QStringLiteral("sensors.txt"), ReadAll(sensors));

    // The analytical model as a model data text (with the header of the
    // import) and as an object file.
    if (CASEAModelData* analytical = model->GetASEAModelData(FALSE)) {
        // The text form is built in memory and read straight from the buffer, while the object
        // file below has to go through the temporary folder because WriteObjectToFile takes a
        // path.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CStdioFile out(&buffer);
        // Four header lines precede the exported data; the fourth is "#" followed by the type name
        // of the model's own kind, so it agrees with the data whatever kind was loaded.
        out.WriteString(QStringLiteral("#@VARNO 1.0\n# model data\n#\n#%1\n")
                            .arg(CModelProject::TypeNameOfKind(analytical->GetKind())));
        if (analytical->Export(out))
            Write("fuzz_model_import", QStringLiteral("analytical.txt"), buffer.data());
        const QString binary = folder + QStringLiteral("/analytical.dmd");
        if (WriteObjectToFile(analytical, binary).ok())
            Write("fuzz_model_import", QStringLiteral("analytical.dmd"), ReadAll(binary));
    }
}

void TextFiles()
{
    // These go in unchanged, since the target reads the file format itself.
    for (const char* f : {"badheader.unv", "notuniversal.unv", "rpm.unv", "spectra.unv", "truncated.unv",
                          "unsupported.unv", "timedata.unv", "frf.unv", "psd.unv", "undated.unv", "endsearly.unv"})
        CopyTestData("fuzz_uf_scan", QStringLiteral("uff/") + QLatin1String(f));
    CopyTestData("fuzz_uf_nodes", QStringLiteral("uff/UFNodeTable.txt"));
    CopyTestData("fuzz_uf_nodes", QStringLiteral("uff/UFNodeTableNoHeader.txt"));
    CopyTestData("fuzz_model_xml", QStringLiteral("models/small_car.xml"));
    CopyTestData("fuzz_model_dat", QStringLiteral("models/small_car.dat"));
    // Complete rows of three values stand beside a row that has only two fields, the second being
    // "x", and the text ends on the bare heading "#Transmission". The seed thus holds both regular
    // and broken rows.
    Write("fuzz_hsea_text", QStringLiteral("target_ers.txt"),
          "#Hybrid SEA Model\n(model text)\n#Target ERs\n"
          "Floor-L-F\tDash Panel-F\t0.1\t0.2\t0.3\nFloor-R\tDash Panel\t1e-3\tx\n\n\n"
          "[Dash Panel-F]\nFloor-L-F\t0.5\t0.6\t0.7\n\n"
          "#Transmission CLFs\n[Floor-L-F]\nDash Panel-F\t7\t7\t7\n#Transmission\n");
}

// BMP files of every depth the reader takes, and an RLE8 one by hand.
void Pictures()
{
    // A depth for which no image can be created, or which cannot be written, is left out without a
    // message.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        DibStream image;
        if (!image.Create(5, 3, bits))
            continue;
        // Fills every byte of the image, row padding included, with a pattern that wraps at 256:
        // byte 1 is 37, byte 6 is 222, and byte 7 is 259 - 256 = 3.
        for (std::size_t i = 0; i < image.GetImageBytes(); ++i)
            image.GetBits()[i] = static_cast<BYTE>(37 * i);
        QByteArray bytes;
        if (image.WriteBmpData(bytes))
            Write("fuzz_bmp", QStringLiteral("depth%1.bmp").arg(bits), bytes);
    }
    // 4 x 2 pixels of 8 bits with four colours: a run, an absolute run, an
    // end of line, a delta and the end of the picture.
    const QByteArray pixels = QByteArray::fromHex("0201" "00030203" "0100" "0000" "00020100" "0102" "0001");
    // The file is assembled as headers, then palette, then the encoded pixels, which are appended
    // only in the final Write. Sizes are taken from the pixel array, so a change to the hex string
    // needs no change to the headers.
    QByteArray bmp;
    // Appends the low bytes of v, lowest first, as BMP fields are stored: put(70, 4) gives 46 00
    // 00 00 in hex.
    auto put = [&bmp](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Where the pixels start: 14 bytes of file header, 40 of info header and four palette entries
    // of 4 bytes, together 70.
    const std::uint32_t offset = 14 + 40 + 4 * 4;
    bmp.append("BM");
    // The size of the whole file: 70 bytes before the pixels plus 18 of pixels, 88.
    put(offset + static_cast<std::uint32_t>(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    // Info header: its own size 40, width 4, height 2, one plane, 8 bits per pixel, and
    // compression 1, which is RLE8.
    put(40, 4); put(4, 4); put(2, 4); put(1, 2); put(8, 2); put(1, 4);
    // The size of the encoded pixels, two resolutions left at 0, then 4 colours used. Zero colours
    // would mean a full palette of 256 entries at this depth, and the pixel offset would no longer
    // fit.
    put(static_cast<std::uint32_t>(pixels.size()), 4); put(0, 4); put(0, 4); put(4, 4); put(0, 4);
    // Palette entries are stored as blue, green, red and a zero byte, so 0xFF0000 written low byte
    // first is red.
    for (std::uint32_t colour : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu})
        put(colour, 4);
    Write("fuzz_bmp", QStringLiteral("rle8.bmp"), bmp + pixels);
}

// The sheet part and shared strings of a sheet, the shorter padded with
// spaces to the length of the other: the split form of the workbook targets.
QByteArray SplitForm(const WorkbookSheet& sheet)
{
    // Strings are gathered while the rows are written, because a text cell refers to its string by
    // index. The result starts with '<', so WorkbookInput treats it as the two halves rather than
    // as a whole file.
    QByteArray rows, strings;
    int count = 0;
    for (const auto& [row, cells] : sheet.Rows()) {
        rows += "<row r=\"" + QByteArray::number(row) + "\">";
        for (const WorkbookSheet::Entry& e : cells) {
            const QByteArray ref = CExcelWrapper::CellAddress(row, e.column).toLatin1();
            if (e.cell.isNumber) {
                // Seventeen significant digits bring a double back exactly; 0.1 is written as
                // 0.10000000000000001.
                rows += "<c r=\"" + ref + "\"><v>" + QByteArray::number(e.cell.number, 'g', 17) + "</v></c>";
            } else {
                // The index is the number of strings so far, so it must be taken exactly once for
                // each <si> appended below. Equal texts are not shared: a word in two cells gets
                // two entries.
                rows += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(count++) + "</v></c>";
                // Escaped because a bare '<' or '&' in a cell text would break the XML.
                strings += "<si><t>" + e.cell.text.toHtmlEscaped().toUtf8() + "</t></si>";
            }
        }
        rows += "</row>";
    }
    QByteArray part = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                      rows + "</sheetData></worksheet>";
    QByteArray shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                        QByteArray::number(count) + "\">" + strings + "</sst>";
    // WorkbookInput cuts at half the size, so both halves must be equally long. With 300 and 180
    // bytes the second gets 120 spaces, the total is 600 and the cut falls at 300. Spaces after
    // the root element are allowed in XML.
    const qsizetype length = std::max(part.size(), shared.size());
    part += QByteArray(length - part.size(), ' ');
    shared += QByteArray(length - shared.size(), ' ');
    return part + shared;
}

// Data text files of each type, their workbooks as the converter writes
// them, and their sheets in the split form.
void DataTexts()
{
    const QString header = QStringLiteral("#@ 2024/01/02 03:04:05 VARNO 2.1.1 [%1]\n# D:/data/f.txt\n#\n");
    const QString values = QStringLiteral("\t1e-3\t2e-3\t3e-3\t4e-3");
    const QString thirds = QStringLiteral("THIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n160\n");
    // The first three texts give a third-octave range by its ends, 100 and 160, and four values a
    // row. The last lists its own three bands, such as 10 with the bounds 5 and 15, and gives
    // three values a row.
    const std::pair<const char*, QString> texts[] = {
        {"clf.txt", header.arg("CLF") + "#CLFs Data\n[CLF set]\n" + thirds + "Floor-F\nCabin-\n\n\n[CLFs]\n"
                        "[CLF [Floor-F <-> Cabin-]]\t36\nFloor-F\tCabin-" + values + "\nCabin-\tFloor-F" + values + "\n"},
        {"dlf.txt", header.arg("DLF") + "#Total DLFs Data\n[Damping]\n" + thirds + "Floor-F\n\n\n[Total DLFs]\n"
                        "[Total DLF [Floor-F]]\t42\nFloor-F" + values + "\n"},
        {"ip.txt", header.arg("IP") + "#Input Power Data\n[Powers]\n" + thirds + "Floor-F\nDash-F\n\n\n[Input powers]\n"
                       "[Floor-F]\t3\nFloor-F" + values + "\n[Dash-F]\t5\nDash-F" + values + "\n"},
        {"user.txt", header.arg("DLF") + "#Total DLFs Data\n[User]\nUSER_DEFINED_FREQUENCY_DOMAIN\n10\n30\n"
                         "10\t5\t15\n20\t15\t25\n30\t25\t35\nFloor-F\n\n\n[Total DLFs]\n"
                         "[Total DLF [Floor-F]]\t42\nFloor-F\t1\t2\t3\n"},
    };
    const QString folder = fuzz::Folder() + QStringLiteral("/texts");
    QDir().mkpath(folder);
    for (const auto& [name, text] : texts) {
        // Written before the conversion, so the text seed exists even when its workbook cannot be
        // made.
        Write("fuzz_data_text", QLatin1String(name), text.toUtf8());
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
            continue;
        // Closed by hand because the converter opens the file by its path and must find all of the
        // text on disk.
        file.close();
        const QString book = path + QStringLiteral(".xlsx");
        {
            // The inner scope ends the converter's life before the workbook is read back.
            ZuText2Excel converter;
            const CoreStatus converted = converter.Convert(book, {path});
            if (!converted.ok()) {
                // A failed status with id 0 skips this workbook silently; any other id is reported
                // with the file's name.
                if (converted.id() != 0)
                    std::fprintf(stderr, "cannot convert %s\n", name);
                continue;
            }
        }
        // The workbook on disk is "clf.txt.xlsx", but the seeds are named from the base name:
        // "clf.xlsx" and "clf-sheet.xml".
        const QString base = QFileInfo(QLatin1String(name)).completeBaseName();
        Write("fuzz_workbook", base + QStringLiteral(".xlsx"), ReadAll(book));
        Write("fuzz_data_sheet", base + QStringLiteral(".xlsx"), ReadAll(book));
        // Read back from the file, so the split form holds what the converter wrote. Only the
        // first sheet is taken, as the split form has room for one.
        const Workbook read = ReadWorkbookFile(book);
        if (!read.sheets.empty()) {
            Write("fuzz_workbook", base + QStringLiteral("-sheet.xml"), SplitForm(read.sheets[0]));
            Write("fuzz_data_sheet", base + QStringLiteral("-sheet.xml"), SplitForm(read.sheets[0]));
        }
    }
}

// A channel database exported as text, read back from a text written by
// hand, from a workbook with merged, struck-through and crossed cells, and
// that sheet laid out as text (the 'W' form of the target).
void ChannelDatabases()
{
    const QString folder = fuzz::Folder() + QStringLiteral("/channels");
    QDir().mkpath(folder);
    // The rows write one serial as "00012", "12" and " 0012 ", and repeat channel 1 of it. "Roof"
    // and "NOPE" are in neither list of fuzz::ChannelDBRoot, while the other names are, so both
    // found and unknown names occur. A blank line stands in the middle of the data.
    const QByteArray text = "#@Bench setup\r\n# C:/data/db.txt\r\n#\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor]\r\n"
                            "Engine\t00012\t1\tACC1\r\nCabin\t12\t2\tACC2\r\nRoof\t12\t1\tACC1\r\n"
                            "Engine\t 0012 \t3\tNOPE\r\n\r\nCabin\t345\t2\tMIC1\r\n";
    // The three bytes in front are the UTF-8 byte order mark.
    Write("fuzz_channel_db", QStringLiteral("db.txt"), "\xEF\xBB\xBF" + text);

    COmraChDB db;
    for (const auto& [subsystem, serial, id] : {std::tuple{"Engine", "12", "ACC1"}, std::tuple{"Cabin", "345", "MIC1"}}) {
        auto* item = new COmraChDB::CItem;
        item->SetSubsystem(QString::fromLatin1(subsystem));
        item->SetOmraSerial(QString::fromLatin1(serial));
        item->SetSensorId(QString::fromLatin1(id));
        db.GetItemList()->Add(item);
    }
    // The parameters point to the database and the exporter is given a pointer to the parameters,
    // so both are declared first and outlive the export.
    COmraChIO::CParams params;
    params.strFileName = folder + QStringLiteral("/export.txt");
    params.pChDB = &db;
    COmraChIO io;
    io.SetParams(&params);
    if (io.Export(QStringLiteral("Exported")))
        Write("fuzz_channel_db", QStringLiteral("export.txt"), ReadAll(params.strFileName));

    // Range B2:C9: column B unit 12 merged over two rows, then channel 1,
    // ACC1, Engine; column C unit 345 with a struck-through channel and a
    // crossed sensor.
    Workbook book;
    book.sheets.emplace_back(QStringLiteral("ChannelDB"));
    // A reference into the list of sheets; adding another sheet while it is in use could leave it
    // dangling.
    WorkbookSheet& sheet = book.sheets[0];
    // The note on A1 carries the version and the cell range. The range has to cover the cells
    // filled below, which start at B2.
    sheet.SetNote(1, 1, QStringLiteral("Bench\nFILE_VERSION=V2 bench\nEXPORT_RANGE=$B$2:$C$9\n"));
    const char* columns[2][5] = {{"12", "", "1", "ACC1", "Engine"}, {"345", "2", "MIC1", "Cabin", nullptr}};
    // A null ends the shorter column, and the offset of 2 moves index 0 to row 2 and column B:
    // columns[0][2], the "1", lands in B4. The empty text at index 1 lands in B3, the lower half
    // of the merge.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 5 && columns[c][r]; ++r)
            sheet.SetText(r + 2, c + 2, QString::fromLatin1(columns[c][r]));
    // First row, first column, last row, last column: B2 to B3.
    sheet.AddMerge(WorkbookRange{2, 2, 3, 2});
    // Row 3 of column C, the channel "2"; the next line marks row 4, the sensor "MIC1".
    sheet.Format(3, 3).strikethrough = true;
    sheet.Format(4, 3).diagonalDown = BorderEdge{1, 2, -1};
    const QString path = folder + QStringLiteral("/db.xlsx");
    try {
        WriteXlsxFile(book, path);
        Write("fuzz_channel_db", QStringLiteral("db.xlsx"), ReadAll(path));
    } catch (const CWorkbookException&) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    // The dash before 2 and the backslash before MIC1 stand at the cells that the workbook strikes
    // through and crosses. This seed does not depend on the workbook having been written.
    Write("fuzz_channel_db", QStringLiteral("laid-out.txt"),
          "WBench\nFILE_VERSION=V2\nEXPORT_RANGE=B2:C9\n\t^1\t345\n\t\t-2\n\t1\t\\MIC1\n\tACC1\tCabin\n\tEngine\n");
}

// A sensor list workbook of the three sheets, and the same laid out as
// text (form feeds between the sheets).
void SensorLists()
{
    // Cells left out are null and end their row, so {} is an empty row. Each sheet has four rows
    // here, whether filled or not.
    const char* sheets[3][4][8] = {
        {{"#@Bench sensors"}, {}, {}, {"ID", "Maker", "Model", "Serial", "Sens", "Unit", "Limit", "Comment"}},
        {{"Microphones"}, {"M1", "GRAS", "40AE", "2001", "50", "140", "cabin"}},
        {{"Hammers"}, {"H1", "PCB", "086C03", "3001", "2.25", "2200", ""}, {"H2", "PCB", "086C03", "", "2.3", "2200"}},
    };
    // Kept apart because the first sheet already fills its four rows; these are appended to it as
    // rows 5 and 6.
    const char* accel[2][8] = {{"A1", "Kistler", "8702", "1001", "100", " g ", "50", "front"},
                               {"A2", "PCB", "352", "1002", "10.2", "m/s2", "490", ""}};
    const char* names[3] = {"Accel", "Mic", "Hammer"};
    Workbook book;
    QByteArray laidOut;
    for (int s = 0; s < 3; ++s) {
        book.sheets.emplace_back(QString::fromLatin1(names[s]));
        if (s > 0)
            laidOut += '\f';
        // Holds pointers to the first cell of each row, which stay valid because the tables
        // outlive the loop.
        std::vector<const char* const*> rows;
        for (const auto& row : sheets[s])
            rows.push_back(row);
        if (s == 0)
            for (const auto& row : accel)
                rows.push_back(row);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Empty rows get their line break too, so that line n of the text is row n of the
            // sheet.
            if (r > 0)
                laidOut += '\n';
            // Null stops the row but an empty text does not: H1 ends in an empty seventh cell and
            // so in a tab, while H2 stops after its sixth cell.
            for (int c = 0; c < 8 && rows[r][c]; ++c) {
                book.sheets.back().SetText(static_cast<int>(r) + 1, c + 1, QString::fromUtf8(rows[r][c]));
                laidOut += (c > 0 ? "\t" : "") + QByteArray(rows[r][c]);
            }
        }
    }
    Write("fuzz_sensor_list", QStringLiteral("laid-out.txt"), laidOut);
    const QString folder = fuzz::Folder() + QStringLiteral("/sensors");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/list.xlsx");
    try {
        WriteXlsxFile(book, path);
        Write("fuzz_sensor_list", QStringLiteral("list.xlsx"), ReadAll(path));
    } catch (const CWorkbookException&) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

// A project's planning: two unit lists, an assignment and two plans, as
// the plan list's archive, "LocalPoints.txt", a plan's text block, the
// plan workbook and the workbook laid out as text (first byte: reader).
void Plans()
{
    CVARNOProject root;
    CTLXOmraListOwner lists;
    // The lists are filled through the local owner first, since SetOmraLists takes them over by
    // move.
    lists.push_back(std::make_unique<CTLXOmraList>(0));
    lists[0]->SetText(0, 0, QStringLiteral("U1"));
    lists[0]->SetText(1, 2, QStringLiteral("U7"));
    lists.push_back(std::make_unique<CTLXOmraList>(3));
    lists[1]->SetText(0, 1, QStringLiteral("W2"));
    root.SetOmraLists(std::move(lists));
    CZuSubsystemTable table;
    for (const char* n : {"Floor", "Roof", "Cabin"})
        table.Add(QString::fromLatin1(n));
    CSensorAssignment& assignment = *root.GetSensorAssignment();
    // The subsystems must be in the assignment before points can be set for index 1, and the count
    // of 3 before the points themselves, which become A-1, A-2 and A-3.
    assignment.AddSubsystems(&table);
    assignment.SetLocalPointCount(1, 3);
    for (int k = 0; k < 3; ++k)
        assignment.SetLocalPoint(1, k, QStringLiteral("A-%1").arg(k + 1));
    CTLXSensorMapList& maps = *root.GetSensorMapList();
    // The slash cannot stand in a sheet name. The sheet is looked up below as "Run 12", so the two
    // names have to be changed together.
    const QString name = QStringLiteral("Run 1/2");
    CTLXSensorMap* plan = maps.AddMap(0, &name);
    plan->SetComment(QStringLiteral("first"));
    plan->AddSubsystem(assignment, 1);
    // The second plan gets no name of its own but the same subsystem, so two plans draw on one
    // entry of the assignment.
    maps.AddMap(3)->AddSubsystem(assignment, 1);

    Write("fuzz_archive", QStringLiteral("CTLXSensorMapList-filled"), Stored(maps));
    // The first byte of each seed for this target tells the reader: L for local points, M for a
    // plan's text block, P for a workbook and W for the laid-out text.
    Write("fuzz_planning", QStringLiteral("local-points.txt"),
          "L#@VARNO 1.0\r\n# LocalPoints.txt\r\n#\r\n" + assignment.WriteText().toUtf8());
    Write("fuzz_planning", QStringLiteral("text-block.txt"), 'M' + CExpPlanIO::WriteSensorMapText(*plan).toUtf8());
    const QString folder = fuzz::Folder() + QStringLiteral("/plans");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/plans.xlsx");
    // Without the workbook neither of the last two seeds can be made; those written above remain.
    if (!CExpPlanIO(root).Export(path).ok()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    Write("fuzz_planning", QStringLiteral("plans.xlsx"), 'P' + ReadAll(path));
    const Workbook book = ReadWorkbookFile(path);
    QByteArray laidOut = "W";
    for (const char* sheet : {"OMRAs", "Local Points", "Exp. Plans", "Run 12"}) {
        // Longer than the leading W means that a sheet has already been laid out, so form feeds
        // come only between sheets.
        if (laidOut.size() > 1)
            laidOut += '\f';
        const WorkbookSheet& s = book.sheets[static_cast<std::size_t>(book.FindSheet(QString::fromLatin1(sheet)))];
        // A fixed window of 40 rows by 12 columns; cells outside it are not taken.
        for (int r = 1; r <= 40; ++r) {
            if (r > 1)
                laidOut += '\n';
            for (int c = 1; c <= 12; ++c) {
                const WorkbookCell* cell = s.Cell(r, c);
                // A missing cell adds no text but keeps its tab, so later cells stay in their
                // columns and every line has 11 tabs.
                laidOut += (c > 1 ? "\t" : "") + (cell ? cell->Text().toUtf8() : QByteArray());
            }
        }
    }
    Write("fuzz_planning", QStringLiteral("laid-out.txt"), laidOut);
}

// An external DAQ project with a file, two nodes and two plans, as its
// archive part, its plan list alone and its channel-table layout (the first
// byte chooses the reader).
void ExternalDaqProjects()
{
    CExtUFDaqProject project(QStringLiteral("DAQ2"));
    project.GetFileList().Add(QStringLiteral("/data/run1.unv"));
    // The number is given twice, as the key and inside the node, and the two must agree.
    project.GetNodeTable().SetAt(7, CUFNode(7, QStringLiteral("Floor"), 2));
    project.GetNodeTable().SetAt(12, CUFNode(12, QStringLiteral("Dash"), 0));
    CHALVExpPlanList& plans = project.GetPlanList();
    CHALVExpPlan* plan = plans.AddPlan(3);
    plan->SetRowSubsystem(0, QStringLiteral("Floor"));
    plan->SetRowSensor(0, QStringLiteral("ACC1"));
    // Row 1 is passed over, so the plan has a gap between two filled rows.
    plan->SetRowSubsystem(2, QStringLiteral("Dash"));
    plan->SetRowSensor(2, QStringLiteral("MIC1"));
    plans.AddPlan(1);
    // The array starts with the selector byte and the buffer is opened with Append, so the archive
    // writes behind that byte; without Append it would start at position 0 and overwrite it.
    auto part = [](char first, CObject& object) {
        QByteArray bytes(1, first);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        CArchive ar(&buffer, CArchive::store);
        object.Serialize(ar);
        ar.Close();
        return bytes;
    };
    Write("fuzz_ext_daq_project", QStringLiteral("project"), part('\0', project));
    Write("fuzz_ext_daq_project", QStringLiteral("plans"), part('\2', plans));
    Write("fuzz_ext_daq_project", QStringLiteral("layout.txt"), '\1' + plans.LayoutText().toUtf8());
}

} // namespace

// Automation calls as fuzz_dispatch_args reads them: per call the object
// (0 the document, then the objects handed out in turn), the member id, the
// flags and the arguments.
class DispatchCalls {
public:
    // Kind 0 and four bytes, highest first: I4(-1) is 00 FF FF FF FF.
    static QByteArray I4(std::int32_t v) { return QByteArray(1, 0) + Word(static_cast<std::uint32_t>(v)); }
    // Kind 2 and the bits of the double as two words, the high one first, so all eight bytes run
    // from highest to lowest: R8(0.5) is 02 3F E0 followed by six zero bytes.
    static QByteArray R8(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return QByteArray(1, 2) + Word(static_cast<std::uint32_t>(bits >> 32)) + Word(static_cast<std::uint32_t>(bits));
    }
    static QByteArray Bool(bool v) { return QByteArray(1, 3) + QByteArray(1, v ? 1 : 0); }
    static QByteArray Missing() { return QByteArray(1, 4) + QByteArray(1, 1); }
    static QByteArray Path(int n) { return QByteArray(1, 5) + QByteArray(1, static_cast<char>(n)); }
    // Kind 7, a length byte and the text without a terminator: Text("Cabin") is 07 05 and five
    // letters. The single length byte limits a text to 255 bytes.
    static QByteArray Text(const char* text)
    {
        const QByteArray bytes(text);
        return QByteArray(1, 7) + QByteArray(1, static_cast<char>(bytes.size())) + bytes;
    }

    // Appends one call: a byte for the object, four for the member id, one for the flags, one for
    // the number of arguments, then the arguments with nothing between them. Call(0, 4, get,
    // {I4(-1)}) takes 7 + 5 = 12 bytes.
    void Call(int target, std::uint32_t dispid, int flags, std::initializer_list<QByteArray> args = {})
    {
        m_bytes += static_cast<char>(target);
        m_bytes += Word(dispid);
        m_bytes += static_cast<char>(flags);
        m_bytes += static_cast<char>(args.size());
        for (const QByteArray& a : args)
            m_bytes += a;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    // Highest byte first, whatever the machine's own order: 0x10001 becomes 00 01 00 01.
    static QByteArray Word(std::uint32_t v)
    {
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b += static_cast<char>((v >> shift) & 0xFF);
        return b;
    }
    QByteArray m_bytes;
};

void AutomationCalls()
{
    using D = DispatchCalls;
    // The values are those of the OLE automation flags for a property read, a method call and a
    // property write.
    const int get = 2, method = 1, put = 4;
    {
        // The document's own members, a write of a read-only property and an unknown id.
        D d;
        for (std::uint32_t id : {1u, 2u, 3u, 5u, 12u, 13u, 14u, 15u, 25u})
            d.Call(0, id, get);
        d.Call(0, 4, get, {D::I4(-1)});
        d.Call(0, 10, get, {D::I4(0)});
        d.Call(0, 7, method, {D::Text("Cabin")});
        d.Call(0, 11, get, {D::Text("none")});
        d.Call(0, 16, method, {D::Text("Dash Panel-F")});
        d.Call(0, 18, method, {D::Text("Cabin-")});
        d.Call(0, 19, method, {D::Text("Dash Panel"), D::Text("Side Frame -L")});
        d.Call(0, 21, method, {D::Text("Dash Panel")});
        d.Call(0, 23, method, {D::Text("Cabin")});
        d.Call(0, 3, put, {D::I4(5)});
        d.Call(0, 99, get);
        Write("fuzz_dispatch_args", QStringLiteral("document.bin"), d.Bytes());
    }
    {
        // The model project, the model's subsystem table and the analytical data.
        D d;
        // Targets 1 to 4 are the objects in the order they are handed out, so a new call that
        // returns an object, put in between, shifts the numbers of all later ones.
        d.Call(0, 4, get, {D::I4(0)}); // 1: the model project
        d.Call(1, 1, get);
        d.Call(1, 0x10001, get);
        d.Call(0, 12, get); // 2: the model subsystem table
        d.Call(2, 1, get);
        d.Call(2, 2, get, {D::I4(3)});
        d.Call(2, 3, method, {D::Text("Cabin")});
        d.Call(2, 2, get, {D::I4(9)});
        d.Call(0, 13, get); // 3: the analytical data
        d.Call(3, 1, get);
        d.Call(3, 2, get, {D::I4(0)});
        d.Call(3, 4, get, {D::Text("Dash Panel-F"), D::I4(1)});
        d.Call(3, 5, get, {D::Text("Side Frame -L-F"), D::I4(2)});
        d.Call(3, 6, get, {D::Text("Dash Panel-F"), D::Text("Side Frame -L-F"), D::I4(0)});
        d.Call(3, 7, get, {D::Text("Cabin-"), D::I4(2)});
        d.Call(3, 8, get, {D::Text("Dash Panel-F"), D::I4(3)});
        d.Call(3, 3, get); // 4: its subsystem table
        d.Call(4, 2, get, {D::I4(0)});
        Write("fuzz_dispatch_args", QStringLiteral("model.bin"), d.Bytes());
    }
    {
        // The external DAQ project and a DAQ project.
        D d;
        d.Call(0, 26, get, {D::Text("UF1")}); // 1
        d.Call(1, 1, method);
        d.Call(1, 2, method, {D::I4(0)});
        d.Call(1, 3, method, {D::Text("Cabin")});
        d.Call(1, 4, method, {D::I4(0)});
        d.Call(1, 4, method, {D::I4(1)});
        d.Call(1, 0x20001, get);
        d.Call(0, 27, get, {D::Text("UF1")});
        // This is object 2 only as long as the call with id 27 before it hands out no object.
        d.Call(0, 6, get, {D::Text("DAQ1")}); // 2
        // The same call twice: first with its last argument marked as left out, then with a text
        // in that place.
        d.Call(2, 5, method, {D::Text("Cabin"), D::I4(3000), D::Missing()});
        d.Call(2, 5, method, {D::Text("Cabin"), D::I4(3000), D::Text("abc")});
        d.Call(2, 9, get);
        d.Call(2, 10, get, {D::I4(-1)});
        d.Call(2, 11, method, {D::Text("Cabin"), D::R8(1000.0), D::R8(6000.0), D::R8(50.0)});
        d.Call(1, 0x10001, method, {D::Text("Cabin"), D::I4(1)});
        Write("fuzz_dispatch_args", QStringLiteral("external.bin"), d.Bytes());
    }
    {
        // Every kind of wire value as an index.
        D d;
        // The member stays the same and only the argument changes. Kinds 1 and 6 have no helper
        // and are spelled out: 6 is a lone byte, 1 is followed by four zero bytes.
        for (const QByteArray& v : {D::I4(0), D::R8(0.5), D::Bool(true), D::Missing(), D::Path(1),
                                    QByteArray(1, 6), D::Text("1"), QByteArray(1, 1) + QByteArray(4, 0)})
            d.Call(0, 4, get, {v});
        Write("fuzz_dispatch_args", QStringLiteral("values.bin"), d.Bytes());
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_write_seeds <folder>\n");
        return 2;
    }
    // Must come first: it creates the Qt application, moves the user folders into the temporary
    // one and installs the silent message and progress sinks, which then hold for everything built
    // below.
    fuzz::Init();
    g_out = QString::fromLocal8Bit(argv[1]);
    ArchiveObjects();
    ProjectAndMeasurement();
    TextFiles();
    Pictures();
    DataTexts();
    ChannelDatabases();
    SensorLists();
    ExternalDaqProjects();
    Plans();
    AutomationCalls();
    return 0;
}
