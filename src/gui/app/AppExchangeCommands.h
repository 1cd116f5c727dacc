#pragma once
// The application's exchange and information commands: the about box, the
// update check and home page, the project history, the element dumps, the
// analysis project file export and import, the merge of analyses, the
// hybrid SEA model text export and the input-power export.
#include "platform/Types.h"

class CVARNOApp;

namespace ExchangeCmd {
constexpr UINT About = 57664;
constexpr UINT CheckUpdateNow = 1236;
constexpr UINT AutoCheckUpdate = 1237;
constexpr UINT HomePage = 1238;
constexpr UINT ProjectHistory = 1227;
constexpr UINT DumpData = 1104;
constexpr UINT DumpDataWithParameter = 1105;
constexpr UINT ExportAnalysisProject = 1111;
constexpr UINT ImportAnalysisProject = 1127;
constexpr UINT MergeAnalysisProjects = 1137;
constexpr UINT ExportHSEAModel = 1114;
constexpr UINT ExportInputPower = 1115;
constexpr UINT ImportedFileList = 1194;
} // namespace ExchangeCmd

// Registers the commands: the application-wide ones on the application,
// the project's on the open project document's link of the command chain;
// fills the update check of the start-up services.
void InstallExchangeCommands(CVARNOApp& app);
