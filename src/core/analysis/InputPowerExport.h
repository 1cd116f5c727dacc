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

// The message of every failed export: "Faild to export the Input power data."
constexpr UINT kExportFailed = 7433;

// Writes the header (naming headerPath) and the block into an open file;
// FALSE when the project lacks the folder of the content or the folder
// writes nothing.
BOOL WriteText(CAnalysisProject& project, const Request& request, CStdioFile& file, const QString& headerPath);
// The text file at the path.
BOOL ExportText(CAnalysisProject& project, const Request& request, const QString& path);
// The workbook at the path (converted from the text). A failed conversion
// puts the converter's message into the status, when one is given.
BOOL ExportWorkbook(CAnalysisProject& project, const Request& request, const QString& path,
                    CoreStatus* status = nullptr);
// A workbook for a ".xlsx" or ".xls" path, text otherwise; the status as
// ExportWorkbook gives it.
BOOL Export(CAnalysisProject& project, const Request& request, const QString& path, CoreStatus* status = nullptr);

// The proposed file name: "IP_", "IE_" or "IPV_" by content, the project
// name, then "-<rpm>RPM" ("-All RPM" for every RPM point) or "-OT<order>".
QString DefaultFileName(int content, const QString& projectName, const QString& valueText, bool allRpms,
                        bool orderTracking);

// The order-band mode and band value of the order dialog's band choice
// (0 to 3) and band width: choice 0 is mode -1 over a width of 50, 1 mode
// 0, 2 mode 3, 3 mode 2.
void OrderBandMode(int choice, int width, int& mode, double& bandValue);

} // namespace input_power_export
