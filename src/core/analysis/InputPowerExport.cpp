#include "core/analysis/InputPowerExport.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/common/VerRes.h"
#include "core/elements/StdioFile.h"
#include "core/office/ExcelConverters.h"
#include "core/office/ExcelWrapper.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <utility>
#include <vector>

namespace input_power_export {

BOOL WriteText(CAnalysisProject& project, const Request& request, CStdioFile& file, const QString& headerPath)
{
    const bool order = project.GetProjectType() == CAnalysisProject::kOrderTracking;
    CInputPowerFolder* powers = request.content == kInputPower ? project.FindInputPowerFolder() : nullptr;
    CInputEnergyFolder* energies = request.content == kInputPower ? nullptr : project.FindInputEnergyFolder();
    if (!powers && !energies)
        return FALSE;
    file.WriteString(DatedTextHeader(QStringLiteral("Input Power Data"), headerPath));
    file.WriteString(QStringLiteral("#Input Power Data\n"));
    const int mode = order ? request.mode : -1;
    const double band = order ? request.bandValue : 0.0;
    const BOOL all = order ? FALSE : request.allRpms;
    if (powers)
        return powers->ExportText(file, request.value, mode, band, all) ? TRUE : FALSE;
    return energies->ExportText(file, request.value, mode, band, request.content == kLevels ? TRUE : FALSE, all)
               ? TRUE
               : FALSE;
}

namespace {

// The text in memory; empty when the export failed.
QByteArray TextBytes(CAnalysisProject& project, const Request& request, const QString& headerPath)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        CStdioFile file(&buffer);
        if (!WriteText(project, request, file, headerPath))
            return {};
    } catch (const CException&) {
        return {};
    }
    return buffer.data();
}

// The texts of the workbook's sheets. A text of every RPM point gives one
// sheet per "[Input powers]\tRPM\t<rpm>" section, each in the form of the
// export at that one RPM (the head with the RPM in the data name, the
// section line and the section's rows), since a sheet holds one data set
// and its reading stops at the first empty line; any other text is one
// sheet as it stands.
std::vector<QByteArray> SheetTexts(const QByteArray& bytes)
{
    const QByteArray nl = bytes.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    const QByteArray marker = nl + "[Input powers]\tRPM\t";
    qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return {bytes};
    const QByteArray head = bytes.left(at);
    // The data name is the fifth line: "[<name>-All RPM]".
    qsizetype nameStart = 0;
    for (int line = 0; line < 4 && nameStart >= 0; ++line) {
        const qsizetype end = head.indexOf(nl, nameStart);
        nameStart = end < 0 ? -1 : end + nl.size();
    }
    const qsizetype nameEnd = nameStart >= 0 ? head.indexOf(nl, nameStart) : -1;
    const QByteArray allSuffix = "All RPM]";
    std::vector<QByteArray> texts;
    while (at >= 0) {
        const qsizetype rpmStart = at + marker.size();
        const qsizetype rpmEnd = bytes.indexOf(nl, rpmStart);
        if (rpmEnd < 0)
            break;
        const qsizetype next = bytes.indexOf(marker, rpmEnd);
        const QByteArray rpm = bytes.mid(rpmStart, rpmEnd - rpmStart);
        const qsizetype rowsStart = rpmEnd + nl.size();
        const QByteArray rows = bytes.mid(rowsStart, next < 0 ? -1 : next - rowsStart);
        QByteArray text = head;
        if (nameEnd > nameStart && head.mid(nameStart, nameEnd - nameStart).endsWith(allSuffix))
            text.replace(nameEnd - allSuffix.size(), allSuffix.size(), rpm + "RPM]");
        text += nl + "[Input powers]" + nl + rows;
        texts.push_back(text);
        at = next;
    }
    return texts;
}

// A reason as a sentence of its own: its first letter upper case, a full
// stop at its end.
QString Sentence(QString reason)
{
    reason = reason.trimmed();
    if (reason.isEmpty())
        return reason;
    reason[0] = reason[0].toUpper();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

} // namespace

CoreStatus CheckPath(const QString& path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return CoreStatus::Failed(InputPowerExportIds::PathHoldsControl);
    }
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype bytes = QFile::encodeName(name).size();
        if (bytes > kMaxNameBytes)
            return CoreStatus::Failed(InputPowerExportIds::NameTooLong, {name, static_cast<long long>(bytes), kMaxNameBytes});
    }
    const qsizetype bytes = QFile::encodeName(path).size();
    if (bytes > kMaxPathBytes)
        return CoreStatus::Failed(InputPowerExportIds::PathTooLong, {static_cast<long long>(bytes), kMaxPathBytes});
    return {};
}

CoreStatus ExportText(CAnalysisProject& project, const Request& request, const QString& path)
{
    if (path.isEmpty())
        return CoreStatus::Failed();
    if (CoreStatus refused = CheckPath(path); !refused.ok())
        return refused;
    const QByteArray bytes = TextBytes(project, request, path);
    if (bytes.isEmpty())
        return CoreStatus::Failed();
    // Written the one way: the dialog closes as done only after the file
    // took its place.
    return WriteFileWith(
        path, [&](CStdioFile& file) { return file.Write(bytes); },
        [&](const WriteFailure& failure) {
            return CoreStatus::Failed(InputPowerExportIds::FileNotWritten,
                                      {QDir::toNativeSeparators(path), Sentence(failure.reason)});
        });
}

CoreStatus ExportWorkbook(CAnalysisProject& project, const Request& request, const QString& path)
{
    if (path.isEmpty())
        return CoreStatus::Failed();
    if (CoreStatus refused = CheckPath(path); !refused.ok())
        return refused;
    const QByteArray bytes = TextBytes(project, request, path);
    if (bytes.isEmpty())
        return CoreStatus::Failed();
    // The converter reads each sheet's text from a file of its own, removed
    // on the way out.
    std::vector<std::unique_ptr<QTemporaryFile>> texts;
    QStringList paths;
    for (const QByteArray& sheet : SheetTexts(bytes)) {
        auto text = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/varno-ip-XXXXXX.txt"));
        // A scratch file the system refused (a full disk) is told with its
        // reason, as the workbook's own would be.
        // A write or flush cut short gives no reason of the system's; the
        // next one meets the refusal itself.
        bool written = text->open();
        for (qint64 at = 0; written && at < sheet.size();) {
            const qint64 n = text->write(sheet.constData() + at, sheet.size() - at);
            written = n > 0;
            at += n;
        }
        if (!written || (!text->flush() && !text->flush()))
            return CoreStatus::Failed(InputPowerExportIds::FileNotWritten,
                                      {QDir::toNativeSeparators(path), Sentence(text->errorString())});
        text->close();
        paths << text->fileName();
        texts.push_back(std::move(text));
    }
    try {
        ZuText2Excel converter;
        CoreStatus converted = converter.Convert(path, paths);
        if (converted.ok())
            return CoreStatus();
        // The workbook could not be saved: the converter's own reason.
        if (converted.id() == 0 && !converter.GetLastReason().isEmpty())
            converted = CoreStatus::Failed(InputPowerExportIds::FileNotWritten,
                                           {QDir::toNativeSeparators(path), converter.GetLastReason()});
        return converted;
    } catch (const CException&) {
        return CoreStatus::Failed();
    }
}

CoreStatus Export(CAnalysisProject& project, const Request& request, const QString& path)
{
    return IsExcelFile(path) ? ExportWorkbook(project, request, path) : ExportText(project, request, path);
}

QString DefaultFileName(int content, const QString& projectName, const QString& valueText, bool allRpms,
                        bool orderTracking)
{
    static const char* const kPrefix[] = {"IP_", "IE_", "IPV_"};
    const QString prefix = QString::fromLatin1(kPrefix[content >= 0 && content <= 2 ? content : 0]);
    if (orderTracking)
        return Sprintf(prefix + QStringLiteral("%s-OT%s"), {projectName, valueText});
    return Sprintf(prefix + QStringLiteral("%s-%sRPM"), {projectName, allRpms ? QStringLiteral("All ") : valueText});
}

void OrderBandMode(int choice, int width, int& mode, double& bandValue)
{
    switch (choice) {
    case 1: mode = 0; break;
    case 2: mode = 3; break;
    case 3: mode = 2; break;
    default:
        mode = -1;
        width = 50;
        break;
    }
    bandValue = static_cast<double>(width);
}

} // namespace input_power_export
