#pragma once
// The text and workbook exports of an analysis project's input powers,
// input energies, or the velocities and sound pressures of those energies.
// The text begins with the dated header of kind "Input Power Data" and the
// line "#Input Power Data", followed by the folder's block. A workbook is
// made from that text in a temporary file, removed afterwards: only the
// chosen file is written, and an old file stays when anything fails.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>

class CAnalysisProject;
class CStdioFile;

namespace input_power_export {

// What is exported.
enum Content : int { kInputPower = 0, kInputEnergy = 1, kLevels = 2 };

struct Request {
    int content = kInputPower;
    // The RPM (RPM analysis) or the order (order tracking).
    double value = 0.0;
    // RPM analysis: every RPM point instead of the value.
    BOOL allRpms = FALSE;
    // Order tracking: the order-band mode and its band value.
    int mode = -1;
    double bandValue = 0.0;
};

// The message of a failed export that has no reason of its own: "Failed to
// export the input power data."
constexpr UINT kExportFailed = 7433;

} // namespace input_power_export

namespace InputPowerExportIds {
// A path that holds a control character (a line break, a tab, a NUL).
constexpr UINT PathHoldsControl = 7860;
// A name in the path longer than a file name may be (the name, its bytes,
// the most).
constexpr UINT NameTooLong = 7861;
// A path longer than a path may be (its bytes, the most).
constexpr UINT PathTooLong = 7862;
// The file could not be written (the path, the system's reason).
constexpr UINT FileNotWritten = 7863;
} // namespace InputPowerExportIds

namespace input_power_export {

// The longest file name and the longest path the system takes, in bytes of
// the file-name encoding (the path without its closing NUL).
constexpr int kMaxNameBytes = 255;
constexpr int kMaxPathBytes = 4095;

// Whether the path can be the file of an export: failed, with the reason,
// for a path that holds a control character, a name of more than
// kMaxNameBytes or more than kMaxPathBytes in all; such a path is no file
// any export can write.
CoreStatus CheckPath(const QString& path);

// Writes the header (naming headerPath) and the block into an open file;
// FALSE when the project lacks the folder of the content or the folder
// writes nothing.
BOOL WriteText(CAnalysisProject& project, const Request& request, CStdioFile& file, const QString& headerPath);
// The text file at the path. Done; or failed with the reason of a path
// CheckPath refuses, or of a file that cannot be written (FileNotWritten
// names the path and the system's reason); or failed with nothing to tell
// when there is nothing to export (kExportFailed is the caller's message).
CoreStatus ExportText(CAnalysisProject& project, const Request& request, const QString& path);
// The workbook at the path (converted from the text). Done, or failed as
// ExportText, or with the message of a failed conversion or of a workbook
// that cannot be written.
CoreStatus ExportWorkbook(CAnalysisProject& project, const Request& request, const QString& path);
// A workbook for a ".xlsx" or ".xls" path, text otherwise; the status as
// those give it.
CoreStatus Export(CAnalysisProject& project, const Request& request, const QString& path);

// The proposed file name: "IP_", "IE_" or "IPV_" by content, the project
// name, then "-<rpm>RPM" ("-All RPM" for every RPM point) or "-OT<order>".
QString DefaultFileName(int content, const QString& projectName, const QString& valueText, bool allRpms,
                        bool orderTracking);

// The order-band mode and band value of the order dialog's band choice
// (0 to 3) and band width: choice 0 is mode -1 over a width of 50, 1 mode
// 0, 2 mode 3, 3 mode 2.
void OrderBandMode(int choice, int width, int& mode, double& bandValue);

} // namespace input_power_export
