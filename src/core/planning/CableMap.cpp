/*
 * Lays the unit lists of chosen groups side by side in one combined list, then copies selected
 * cables into a new unit list and plan. In between, a cable is just its 0-based slot in the
 * combined list: CollectTickedCables yields such indices, ExchangeCable reorders them, and
 * BuildPlanFromCables reads position i as the target slot. Label texts and the numbers read from
 * them count from 1.
 */
#include "core/planning/CableMap.h"

#include "platform/NumberText.h"
#include "core/planning/PlanningRoot.h"
#include "core/planning/TLXSensorMap.h"
#include "core/planning/TLXSensorMapList.h"
#include "platform/Format.h"

#include <algorithm>
#include <climits>
#include <memory>

int CableMapChannelCount(int groupCount) { return std::max(groupCount, 0) * kCablesPerGroup * kCableChannels; }

int CableCount(int channelCount) { return channelCount > 0 ? (channelCount + kCableChannels - 1) / kCableChannels : 0; }

void FillCombinedList(CTLXOmraList& combined, const CTLXOmraListArray& lists, const std::vector<int>& groups)
{
    // Emptied first, because a group that is not found is skipped below and would otherwise leave
    // old texts in its slots.
    for (int slot = 0; slot < CTLXOmraList::kSlots; ++slot)
        for (int k = 0; k < CTLXOmraList::kPositions; ++k)
            combined.SetText(slot, k, QString());
    for (std::size_t m = 0; m < groups.size(); ++m) {
        const int index = groups[m];
        const CTLXOmraList* group =
            index >= 0 && index < static_cast<int>(lists.size()) ? lists[static_cast<std::size_t>(index)] : nullptr;
        if (!group)
            continue;
        // The place comes from m, not from the groups found so far, so a missing group still takes
        // eight slots: with groups {2, -1, 0}, list 0 lands on slots 16 to 23.
        const int first = static_cast<int>(m) * kCablesPerGroup;
        if (first >= CTLXOmraList::kSlots)
            break;
        for (int j = 0; j < kCablesPerGroup; ++j)
            for (int k = 0; k < CTLXOmraList::kPositions; ++k)
                combined.SetText(first + j, k, group->GetText(j, k));
    }
}

CoreStatus CollectTickedCables(const QStringList& checkValues, int projectChannelCount, std::vector<int>& ticked)
{
    ticked.clear();
    for (int i = 0; i < checkValues.size(); ++i)
        if (checkValues[i] == QLatin1String("1"))
            ticked.push_back(i);
    const int slotCount = CableCount(projectChannelCount);
    const int count = static_cast<int>(ticked.size());
    // The indices stay in ticked on failure too. For 20 channels three cables are expected, (20 +
    // 7) / 8.
    if (count != slotCount)
        return CoreStatus::Failed(CableMapIds::WrongCableCount, {slotCount, count});
    return {};
}

CTLXSensorMap* BuildPlanFromCables(IPlanningRoot& root, const CTLXOmraList& combined, const CTLXSensorMap& working,
                                   const std::vector<int>& cables)
{
    // The project's lists stay as they are (copied under their numbers);
    // the new one is appended.
    const CTLXOmraListArray present = root.GetOmraLists();
    const int systemNo = GetMaxSystemNo(present) + 1;
    CTLXOmraListOwner lists;
    for (const CTLXOmraList* list : present)
        if (list)
            lists.push_back(std::make_unique<CTLXOmraList>(*list, list->GetSystemNo()));
    auto added = std::make_unique<CTLXOmraList>(systemNo);
    for (std::size_t i = 0; i < cables.size(); ++i)
        for (int k = 0; k < CTLXOmraList::kPositions; ++k)
            added->SetText(static_cast<int>(i), k, combined.GetText(cables[i], k));
    lists.push_back(std::move(added));
    root.SetOmraLists(std::move(lists));

    CTLXSensorMapList* maps = root.GetSensorMapList();
    CTLXSensorMap* plan = maps->AddMap(systemNo);
    for (std::size_t i = 0; i < cables.size(); ++i) {
        if (cables[i] < 0)
            continue;
        for (int k = 0; k < CTLXOmraList::kPositions; ++k)
            for (int ch = 0; ch < CTLXOmraList::kChannels; ++ch) {
                tagSENSORMAP row;
                if (!working.GetRow(CTLXOmraList::RowOf(cables[i], k, ch), row))
                    continue;
                // Chain position and channel stay, only the slot changes: with cables {5, 2}, rows
                // of slot 5 go to slot 0 and rows of slot 2 to slot 1.
                const int target = CTLXOmraList::RowOf(static_cast<int>(i), k, ch);
                plan->SetRowSensor(target, row.strSensor);
                plan->SetRowSubsystem(target, row.strSubsystem);
            }
    }
    return plan;
}

QString CableLabel(int cable) { return Sprintf(QStringLiteral("Cable %d\n"), {cable + 1}); }

QString CableChoiceList(const std::vector<int>& cables)
{
    QString list;
    for (int cable : cables)
        list += CableLabel(cable);
    return list;
}

int CableNumberOfText(const QString& text)
{
    // Empty parts are skipped so that repeated blanks do not shift the words. The line feed of a
    // CableLabel text stays on the second word and ends its digits.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return 0;
    // The leading digits, as a C reader takes them.
    return number_text::LeadingInt(words[1]);
}

int ExchangeCable(std::vector<int>& cables, int row, int number)
{
    if (row < 0 || row >= static_cast<int>(cables.size()))
        return -1;
    const int cable = number - 1;
    if (number < 1 || cables[static_cast<std::size_t>(row)] == cable)
        return -1;
    // The other row must take the old cable before this row is overwritten. For {0, 1, 2, 3}, row
    // 0 and number 3, cable 2 is found at index 2, the list becomes {2, 1, 0, 3} and 2 is
    // returned.
    const auto it = std::find(cables.begin(), cables.end(), cable);
    if (it == cables.end())
        return -1;
    *it = cables[static_cast<std::size_t>(row)];
    cables[static_cast<std::size_t>(row)] = cable;
    return static_cast<int>(it - cables.begin());
}
