#pragma once
// What the experiment property dialog shows and changes, without widgets:
// the channel pages of eight channels, the texts of the subsystem grid and
// of the channel grid ("bundle-position" labels), the texts written back
// into the experiments' records, and the take-over of groups and texts
// from the last experiment of each subsystem pair.
#include "platform/Types.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDAQExperiment;
class CDaqProject;
class CExpInfo;
class CExpInfoList;
class CMElement;
class CVARNOExp;

namespace ExpPropertyIds {
// The question before taking groups and texts over from the last experiment.
constexpr UINT TakeOverQuestion = 22716;
// The option whose value (non-zero) keeps the take-over button disabled.
constexpr UINT TakeOverOption = 6174;
} // namespace ExpPropertyIds

// One page of the channel grid: channels first .. last (0-based), its
// label and its item data (first in the low, last in the high 16 bits).
struct ExpChannelPage {
    int first = 0;
    int last = 0;
    QString label;
    quint32 itemData = 0;
};

// The pages of a project with that many channels: whole pages of eight
// only, "Ch%d - Ch%d" with the 1-based first and last channel.
std::vector<ExpChannelPage> ExpChannelPages(int channelCount);

// The texts of the subsystem grid, the header row first, five columns:
// the row number, the subsystem, the mass or volume ("%f" when above 0),
// the sensor-group number + 1 and the number of sensors. Row 1 is the
// target side of the first record, then the measured side of each record,
// then an empty row when the first record names its measured subsystem.
// Without records only the header row.
std::vector<QStringList> ExpSubsystemGridTexts(const CExpInfoList& infos);

// The texts of the channel grid for channels first .. last, the header row
// first ("Ch %d" over each channel, 1-based), one column per channel after
// the row numbers. The groups fill the rows from row 1 in the order target
// side of the first record, measured side of each record; a member on a
// shown channel reads "%d-%d" with its bundle number and position, both + 1.
std::vector<QStringList> ExpChannelGridTexts(const CExpInfoList& infos, int first, int last);

// The comment and the three further texts of an experiment.
struct ExpTexts {
    QString comment;
    QString info1;
    QString info2;
    QString info3;

    static ExpTexts Of(const CExpInfo& info);
    bool operator==(const ExpTexts&) const = default;
};

// Writes the texts into every record; true when any record held another
// text before.
bool WriteExpTexts(const std::vector<CExpInfo*>& records, const ExpTexts& texts);

// The last experiment of a group (its last child experiment), or null.
CDAQExperiment* LastExperiment(const CVARNOExp* group);

// For each record: the group of the DAQ project whose first subsystem is
// the record's measured side and whose second is the first record's
// target side; when it holds experiments, its last experiment gives the
// record's group numbers and copies of its groups (both sides) and the
// texts. Gives the number of records taken over.
int TakeOverLastExperiments(const CDaqProject& project, CExpInfoList& infos, ExpTexts& texts);
