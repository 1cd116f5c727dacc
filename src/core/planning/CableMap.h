#pragma once
// Building a plan from cables: the cables of several slot groups (unit
// lists of the project) are laid out together in one combined list, the
// cables that are really plugged in are ticked and each is given a slot of
// the system. The result is a new unit list and a new plan for it.
//
// A cable is one slot of a unit list: a chain of four units, 8 channels.
#include "platform/CoreStatus.h"
#include "core/planning/TLXOmraList.h"

#include <QString>
#include <QStringList>
#include <vector>

class CTLXSensorMap;
class IPlanningRoot;

namespace CableMapIds {
// The number of ticked cables differs from the system's slot count
// (expected, ticked).
constexpr UINT WrongCableCount = 6260;
} // namespace CableMapIds

// Cables of one slot group.
constexpr int kCablesPerGroup = 8;
// Channels of one cable.
constexpr int kCableChannels = CTLXOmraList::kRowsPerSlot;

// The channels of a cable map over that many groups.
int CableMapChannelCount(int groupCount);
// The cables of that many channels (a cable per 8 channels, rounded up).
int CableCount(int channelCount);

// The combined list of the chosen groups: slot j (0..7) of the unit list at
// index groups[m] of the array becomes slot 8m + j; slots beyond the 32 of
// a list are dropped. Indices outside the array give empty cables.
void FillCombinedList(CTLXOmraList& combined, const CTLXOmraListArray& lists, const std::vector<int>& groups);

// The ticked cables: the indices whose check value is "1", ascending.
// Fails with WrongCableCount (slot count, ticked count) when their number
// is not the slot count of a project with that many channels.
CoreStatus CollectTickedCables(const QStringList& checkValues, int projectChannelCount, std::vector<int>& ticked);

// Builds the plan of the cables in slot order (cables[i] goes on slot i):
// a new unit list numbered one above the largest system number, whose slot
// i carries the units of combined-list slot cables[i], is appended to the
// project's lists; a new plan "Plan n" for it takes the sensor and the
// subsystem of every row of cable cables[i] in the working plan (which is
// linked to the combined list) on the same chain position and channel of
// slot i. Gives the new plan (owned by the project's plan list).
CTLXSensorMap* BuildPlanFromCables(IPlanningRoot& root, const CTLXOmraList& combined, const CTLXSensorMap& working,
                                   const std::vector<int>& cables);

// The label of a cable (0-based) as shown in the grids: "Cable %d\n" with
// its number from 1. The line feed ends an entry of a choice list.
QString CableLabel(int cable);
// The choice list of the cables: their labels one after the other.
QString CableChoiceList(const std::vector<int>& cables);
// The cable number (from 1) that a cell text names: its second
// blank-separated word read as an integer; 0 when there is none.
int CableNumberOfText(const QString& text);

// The cable of a slot row changes to the cable of that number (from 1):
// the row that held it takes the row's previous cable, so the list stays a
// permutation. Gives that other row; -1 (nothing changed) when the number
// is below 1, is the row's own cable, or no row holds it.
int ExchangeCable(std::vector<int>& cables, int row, int number);
