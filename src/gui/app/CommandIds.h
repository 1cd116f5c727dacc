#pragma once
// Command ids of the main frame's and the application's command tables
// (those shared with other windows are in platform/Messages.h).
#include "platform/Types.h"

namespace Cmd {
// Main frame.
constexpr UINT ModelView = 1189;
constexpr UINT SourceTargetDefinition = 1100;
constexpr UINT SensorView = 1172;
constexpr UINT DaqSettings = 1126;
constexpr UINT DaqRunSetup = 1136;
constexpr UINT ExperimentProperties = 1110;
constexpr UINT DataManagement = 1091;
constexpr UINT RecalculateGroup = 1089;
constexpr UINT RecalculateDaqProject = 1095;
constexpr UINT NewAnalysisProject = 1155;
constexpr UINT InputIdentification = 1033;
constexpr UINT EnergyResponse = 1177;
constexpr UINT SplBySingleInput = 1181;
constexpr UINT StAcSplBySingleInput = 1182;
constexpr UINT VibrationLevel = 1067;
constexpr UINT SoundPressureLevel = 1057;
constexpr UINT DominantPath = 1003;
constexpr UINT PowerContribution = 1036;
constexpr UINT PowerContributionOut = 1077;
constexpr UINT CompareWithMeasurement = 1084;
constexpr UINT ResultSelection = 1083;
constexpr UINT DuplicateAnalysis = 1085;
constexpr UINT InputPowerSources = 1166;
constexpr UINT AnalysisSettings = 1190;
constexpr UINT NewDaqProject = 1156;
constexpr UINT CalcOptions = 1035;
constexpr UINT CompareExperimentData = 1080;
constexpr UINT CompareLocalPoints = 1081;
constexpr UINT EnergyRatioComparison = 1082;
constexpr UINT RenameProject = 1109;
constexpr UINT RemoveProject = 1162;
constexpr UINT ReplaceAnalyticalModel = 1187;
constexpr UINT ReplaceHybridModel = 1188;
constexpr UINT ChannelDatabase = 1130;
constexpr UINT PreprocessingWizard = 1231;
constexpr UINT DaqDbCheck = 1234;
// The status of the acquisition units (modeless, one at a time).
constexpr UINT UnitStatus = 1235;
constexpr UINT WaterfallExternal = 3232;
constexpr UINT WaterfallDaq = 3233;
// The result-list popups: their first item's id.
constexpr UINT ResultListIds[] = {1003, 1013, 1023, 1036, 1046, 1057, 1067};

// Application.
constexpr UINT About = 57664;
constexpr UINT AddModelProject = 1152;
constexpr UINT DeleteActiveProject = 1143;
constexpr UINT RenameActiveProject = 1144;
constexpr UINT OptionsSheet = 1184;
constexpr UINT ImportModelData = 1131;
constexpr UINT FwdSourceTarget1 = 1208;
constexpr UINT FwdSourceTarget2 = 1209;
constexpr UINT FwdSensorView = 1210;
constexpr UINT FwdDaqSettings = 1211;
constexpr UINT FwdDaqRunSetup = 1212;
constexpr UINT FwdExperimentProperties = 1213;
constexpr UINT FwdTree1092 = 1214;
constexpr UINT FwdTree1098 = 1215;
constexpr UINT FwdTree1087 = 1216;
constexpr UINT FwdTree1090 = 1217;
constexpr UINT FwdInputIdentification = 1218;
constexpr UINT FwdEnergyResponse = 1221;
constexpr UINT SelectResultType = 1222;
constexpr UINT ExpPlanList = 1223;
constexpr UINT RegisterUnits = 1224;
constexpr UINT AssignSensors = 1225;
constexpr UINT DaqExpPlanList = 1226;
constexpr UINT ConnectionDialog = 1228;
constexpr UINT ExportExpPlans = 1229;
constexpr UINT ImportExpPlans = 1230;
// The hybrid model's pickers in the project window: the coupling loss
// factor of a pair, the intrinsic loss factor of a subsystem, a pair of
// subsystems of kind 6.
constexpr UINT HybridClfPair = 1146;
constexpr UINT HybridIntrinsicDlf = 1147;
constexpr UINT HybridKind6Pair = 1148;
} // namespace Cmd

namespace FrameIds {
constexpr UINT ResultMenu = 109;            // the result context menu
constexpr UINT DeleteElementQuestion = 7017; // "%s"
constexpr UINT RemoveProjectQuestion = 7015; // "%s"
constexpr UINT Done = 6168;
constexpr UINT Failed = 6169;
constexpr UINT CalcDone = 6170;
constexpr UINT ReplacedHybrid = 6254;
constexpr UINT ReplaceHybridQuestion = 6273; // the results that go
constexpr UINT ReplacedHybridNotIdentified = 7332; // the analysis projects without input powers
constexpr UINT InputPowerSourcesTitle = 6191;
constexpr UINT ClfsDone = 6170;
// DAQ projects.
constexpr UINT CalcOptionsTitle = 6012;
constexpr UINT ApplyToAllQuestion = 6086;
constexpr UINT ConnectFailed = 6232;
constexpr UINT RecalculateQuestion = 6255;
constexpr UINT NothingToRecalculate = 7721; // no experiment of the DAQ project holds measured data
// "%s": the title of a result window closed because its result went
// without a new one in its place.
constexpr UINT ResultWindowClosed = 7888;
// "%s": the title of an average's window closed because a result the
// average was made from was calculated anew.
constexpr UINT AverageWindowClosed = 7890;
// The same for several windows closed by one command: "%s" their names,
// each quoted on a line of its own.
constexpr UINT ResultWindowsClosed = 7897;
constexpr UINT AverageWindowsClosed = 7898;
// Analysis projects.
constexpr UINT AnalysisSettingsTitle = 6005;
constexpr UINT DuplicateQuestion = 6043;
constexpr UINT NoEnergyResponse = 6076;
constexpr UINT RecalcResponseQuestion = 6279; // the result that goes, with what was computed from it
constexpr UINT ReviseQuestion = 6192;
constexpr UINT IdentificationTitle = 6197;
constexpr UINT PerSourceTitle = 6198;
constexpr UINT EnergyResponseTitle = 6199;
constexpr UINT NoDaqProject = 6233;
constexpr UINT NoOrders = 6261;
// Options read by the rules.
constexpr UINT OptLocalPointComparison = 6172;
constexpr UINT OptSecondDaqProject = 6175;
constexpr UINT OptAskApplyToAll = 6176;
constexpr UINT OptOrderTracking = 6177;
constexpr UINT OptSplBySingleInput = 6182;
constexpr UINT OptStAcSplBySingleInput = 6183;
constexpr UINT OptAskRevise = 6318;
// Application.
constexpr UINT OptionsTitle = 6164;
constexpr UINT ImportPlansQuestion = 6257;
constexpr UINT PlansImported = 6321; // file, plans, unit lists, subsystems, channels
constexpr UINT TextNotWritten = 7063;  // the path
} // namespace FrameIds
