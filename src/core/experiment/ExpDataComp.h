#pragma once
// What the experimental data comparisons show, without widgets: the
// comparable subsystems of a DAQ project (data infos) with their
// experiments and result functions, the values of the fixed axis, the
// level table, the difference table of two experiments, the chart series
// and the clipboard text of a table.
//
// Two flavours share it. The subsystem comparison takes each experiment's
// RPM function of the subsystem (CZuRpmFunc) and shows the target subsystem
// of experiments of one time stamp once; the local-point comparison takes
// the local-point result (data kind 103, CZuRpmMultiVecFunc) and keeps every
// experiment. A function value of 0, or a row or band the function does not
// have, has no level.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class CDAQExperiment;
class CDaqProject;

namespace ExpCompIds {
constexpr UINT ClipboardFailed = 6019;
// The compared experiments' axes differ (at start, subsystem or axis change).
constexpr UINT AxesDiffer = 6134;
// The first RPM points of the local-point functions differ in their local points.
constexpr UINT LocalPointsDiffer = 6135;
// The axes differ after a new experiment list (and in the local-point comparison).
constexpr UINT AxesDifferAfterList = 6136;
// The option that enables the view-data button.
constexpr UINT ViewDataOption = 6181;
} // namespace ExpCompIds

enum class ExpCompFlavour { Subsystem, LocalPoint };

// One comparable subsystem.
struct CExpCompDataInfo {
    // 0: the target subsystem over the DAQ project; 1: the excited
    // subsystem of one experiment group; -1 in a fresh record.
    int kind = -1;
    QString name;
    // The DAQ project (kind 0) or the group (kind 1); not owned.
    CMElement* element = nullptr;
    CMElementList experiments;
    // One per compared experiment that has one (CZuRpmFunc or
    // CZuRpmMultiVecFunc), in experiment order; not owned.
    std::vector<CMElement*> functions;
};
using CExpCompDataInfoList = std::vector<CExpCompDataInfo>;

// The infos of a DAQ project and the groups given: none without groups or
// when the first group has no checked experiment; else the target info
// (kind 0), then one kind-1 info per group in list order.
CExpCompDataInfoList BuildExpCompDataInfos(CDaqProject* daq, const CMElementList& groups, ExpCompFlavour flavour);
// Fills the info's functions from its experiments.
void GatherExpCompFunctions(CExpCompDataInfo& info, ExpCompFlavour flavour);
// Keeps the first experiment of every time stamp (to the second).
void DropRepeatedTimeStamps(CMElementList& experiments);
// The experiment that owns function i of the info, or null.
CDAQExperiment* ExpCompExperiment(const CExpCompDataInfo& info, int i);

// The axes and values of a compared function. Out of range: 0 and 0.0.
namespace ExpCompFunc {
int RpmCount(const CMElement* f);
double Rpm(const CMElement* f, int row);
int BandCount(const CMElement* f);
double Band(const CMElement* f, int band);
// The value at an RPM row and band (and local point); 0.0 for a cell the
// function does not have.
double Value(const CMElement* f, int row, int band, int localPoint);
// The local points of the function's first RPM point (0 when none).
int LocalPointCount(const CMElement* f);
} // namespace ExpCompFunc

// The local points offered for an info: the columns of its first
// function's first RPM point (0 without a function); agree is false when
// another function's first RPM point has another number of them.
int ExpCompLocalPoints(const CExpCompDataInfo& info, bool& agree);

// The x points of the info's first function: its bands (axis mode 0) or
// RPM values (axis mode 1); empty without a function.
std::vector<double> ExpCompXPoints(const CExpCompDataInfo& info, int axisMode);
// Whether every function has the first one's x points.
bool ExpCompAxesAgree(const CExpCompDataInfo& info, int axisMode);

enum class ExpCompFixedResult { Ok, Empty, AxesDiffer };
// The values of the fixed axis: the first function's RPM values (axis mode
// 0) or bands (axis mode 1). Empty without info or function; the values
// stay filled when the axes differ.
ExpCompFixedResult MakeExpCompFixedValues(const CExpCompDataInfo* info, int axisMode, std::vector<double>& values);

// How levels are written: against 2e-5 Pa for an acoustic subsystem, else
// 1 m/s; with that many decimals.
struct ExpCompFormat {
    bool acoustic = false;
    int decimals = 2;
};
// 20 log10(v / ref); false for a value that has no level (0 or below).
bool ExpCompLevel(double value, bool acoustic, double& level);

// Marks of a difference cell.
enum class ExpCompMark { None, Yellow, Red };
// Above 1 dB red, from 0.5 dB yellow.
ExpCompMark ExpCompDifferenceMark(double difference);

// A table as its grid shows it, fixed row and column included.
struct ExpCompTable {
    bool valid = false; // false: the grid is cut to one empty data column
    int rows = 0;
    int cols = 0;
    std::vector<QString> text;
    std::vector<ExpCompMark> marks;
    const QString& At(int r, int c) const { return text[static_cast<std::size_t>(r * cols + c)]; }
    ExpCompMark MarkAt(int r, int c) const { return marks[static_cast<std::size_t>(r * cols + c)]; }
    void Resize(int r, int c);
    void Set(int r, int c, const QString& t, ExpCompMark m = ExpCompMark::None);
    // The rows of texts.
    std::vector<QStringList> Rows() const;
};

// The column header of function i: "SN#%02d-%s" with number and date
// (kind 0) or "%s-#%02d" with the group's pair label and number (kind 1).
QString ExpCompLabel(const CExpCompDataInfo& info, int i);

// The level table at fixed index k (axis mode 0: RPM row k over the bands;
// 1: band k over the RPM rows); localPoint is used by local-point functions.
ExpCompTable MakeExpCompLevelTable(const CExpCompDataInfo* info, const std::vector<double>& fixed, int fixedIndex,
                                   int axisMode, int localPoint, const ExpCompFormat& format);
// The difference table of exactly two functions (invalid otherwise). A
// cell without a value on either side shows "---" unmarked.
ExpCompTable MakeExpCompDifferenceTable(const CExpCompDataInfo* info, const std::vector<double>& fixed,
                                        int fixedIndex, int axisMode, int localPoint);

// One chart line: x from the function, y the level or 0 (no value).
struct ExpCompSeries {
    QString label;
    std::vector<double> x;
    std::vector<double> y;
};
std::vector<ExpCompSeries> MakeExpCompSeries(const CExpCompDataInfo* info, const std::vector<double>& fixed,
                                             int fixedIndex, int axisMode, int localPoint, bool acoustic);

// "Subsystem:\t%s\r\n", "RPM:\t%s\r\n", then every row's cells joined by
// tabs and ended by "\r\n"; UTF-8.
QByteArray MakeExpCompClipboardText(const QString& subsystem, const QString& fixedValue,
                                    const std::vector<QStringList>& rows);

// The two lists the experiment selection window gets: the groups (the
// comparison's groups, or every group of the DAQ project for the first
// info) and the checked experiments of those with their check set (one
// per time stamp for the first info of the subsystem comparison).
void MakeExpCompSelectionLists(CDaqProject* daq, const CMElementList& groups, int infoIndex, ExpCompFlavour flavour,
                               CMElementList& outGroups, CMElementList& outChecked);
