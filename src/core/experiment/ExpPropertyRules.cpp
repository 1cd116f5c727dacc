/*
 * Turns experiment records into the texts of two grids, and writes edited texts or an earlier
 * experiment's groups back into the records. Both grids are rows of strings with the header at
 * index 0, so a row's index is also its printed number. The first record supplies the target side
 * for the whole list, while each record supplies its own measured side.
 */
#include "core/experiment/ExpPropertyRules.h"

#include "core/channels/Sensor.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "platform/Format.h"

namespace {
constexpr int kChannelsPerPage = 8;
constexpr int kRulesTargetSide = 1;
constexpr int kRulesMeasuredSide = 0;

// The groups in the order the channel grid shows them.
std::vector<const CSensorGroup*> GroupsInGridOrder(const CExpInfoList& infos)
{
    std::vector<const CSensorGroup*> groups;
    if (infos.IsEmpty())
        return groups;
    if (const CSensorGroup* g = infos.begin()->GetSensorGroup(kRulesTargetSide))
        groups.push_back(g);
    for (const CExpInfo& info : infos)
        if (const CSensorGroup* g = info.GetSensorGroup(kRulesMeasuredSide))
            groups.push_back(g);
    return groups;
}

bool HasExtraRow(const CExpInfoList& infos)
{
    return !infos.IsEmpty() && !infos.begin()->GetSubsystemName(kRulesMeasuredSide).isEmpty();
}

QStringList SubsystemRow(int row, const CExpInfo& info, int side)
{
    const double value = info.GetModelValue(side);
    const int group = info.GetGroupIndex(side);
    const CSensorGroup* sensors = info.GetSensorGroup(side);
    const int members = sensors ? sensors->GetMemberCount() : 0;
    // A value not above 0, a negative group index and a group without members are left blank.
    // Index 0 is a real group and prints as 1.
    return {Sprintf(QStringLiteral("%d"), {row}), info.GetSubsystemName(side),
            value > 0.0 ? Sprintf(QStringLiteral("%f"), {value}) : QString(),
            group >= 0 ? Sprintf(QStringLiteral("%d"), {group + 1}) : QString(),
            members > 0 ? Sprintf(QStringLiteral("%d"), {members}) : QString()};
}
} // namespace

std::vector<ExpChannelPage> ExpChannelPages(int channelCount)
{
    std::vector<ExpChannelPage> pages;
    // The integer division drops an incomplete last page: 20 channels give 20 / 8 = 2 pages, and
    // channels 17 to 20 get none.
    for (int i = 0; i < channelCount / kChannelsPerPage; ++i) {
        ExpChannelPage p;
        p.first = kChannelsPerPage * i;
        p.last = p.first + kChannelsPerPage - 1;
        p.label = Sprintf(QStringLiteral("Ch%d - Ch%d"), {p.first + 1, p.last + 1});
        // For the second page first is 8 and last is 15, so the label reads Ch9 - Ch16 and the
        // item data is 15 x 65536 + 8 = 983048.
        p.itemData = (static_cast<quint32>(p.first) & 0xFFFFu) | (static_cast<quint32>(p.last) << 16);
        pages.push_back(p);
    }
    return pages;
}

std::vector<QStringList> ExpSubsystemGridTexts(const CExpInfoList& infos)
{
    std::vector<QStringList> rows;
    rows.push_back({QString(), QStringLiteral("Sybsystem"), QStringLiteral("Mass/Volume"), QStringLiteral("Sensor Group"),
                    QStringLiteral("Number of Sensor")});
    if (infos.IsEmpty())
        return rows;
    rows.push_back(SubsystemRow(1, *infos.begin(), kRulesTargetSide));
    // The row number is the size before the push. The header and the target row are already in, so
    // the first record's measured side gets number 2.
    for (const CExpInfo& info : infos)
        rows.push_back(SubsystemRow(static_cast<int>(rows.size()), info, kRulesMeasuredSide));
    if (HasExtraRow(infos)) {
        QStringList empty(5);
        empty[0] = Sprintf(QStringLiteral("%d"), {static_cast<int>(rows.size())});
        rows.push_back(empty);
    }
    return rows;
}

std::vector<QStringList> ExpChannelGridTexts(const CExpInfoList& infos, int first, int last)
{
    const int cols = last - first + 2;
    std::vector<QStringList> rows;
    QStringList header(cols);
    for (int c = 1; c < cols; ++c)
        header[c] = Sprintf(QStringLiteral("Ch %d"), {first + c});
    rows.push_back(header);
    const int dataRows = infos.GetCount() + (HasExtraRow(infos) ? 1 : 0);
    for (int r = 1; r <= dataRows; ++r) {
        QStringList row(cols);
        row[0] = Sprintf(QStringLiteral("%d"), {r});
        rows.push_back(row);
    }
    int r = 1;
    for (const CSensorGroup* group : GroupsInGridOrder(infos)) {
        if (r > dataRows)
            break;
        for (int m = 0; m < group->GetMemberCount(); ++m) {
            const int ch = group->GetMemberChannel(m);
            // With channels 8 to 15 shown, a member on channel 10 lands in column 10 - 8 + 1 = 3,
            // under the header Ch 11. When two members share a channel, the later one overwrites
            // the earlier.
            if (ch >= first && ch <= last)
                rows[static_cast<std::size_t>(r)][ch - first + 1] =
                    Sprintf(QStringLiteral("%d-%d"), {group->GetMemberBundle(m) + 1, group->GetMemberPosition(m) + 1});
        }
        ++r;
    }
    return rows;
}

ExpTexts ExpTexts::Of(const CExpInfo& info)
{
    return {info.GetComment(), info.GetInfo1(), info.GetInfo2(), info.GetInfo3()};
}

bool WriteExpTexts(const std::vector<CExpInfo*>& records, const ExpTexts& texts)
{
    bool changed = false;
    for (CExpInfo* info : records) {
        if (!info)
            continue;
        // The comparison has to come before the setters, because they replace the very texts it
        // looks at. Null entries are passed over.
        if (!(ExpTexts::Of(*info) == texts))
            changed = true;
        info->SetComment(texts.comment);
        info->SetInfo1(texts.info1);
        info->SetInfo2(texts.info2);
        info->SetInfo3(texts.info3);
    }
    return changed;
}

// Searches from the end and passes over children of other types. A null group gives null, so
// TakeOverLastExperiments can hand in its lookup result unchecked.
CDAQExperiment* LastExperiment(const CVARNOExp* group)
{
    if (!group)
        return nullptr;
    for (int i = group->GetChildCount() - 1; i >= 0; --i)
        if (auto* e = dynamic_cast<CDAQExperiment*>(group->GetChild(i)))
            return e;
    return nullptr;
}

int TakeOverLastExperiments(const CDaqProject& project, CExpInfoList& infos, ExpTexts& texts)
{
    if (infos.IsEmpty())
        return 0;
    const QString target = infos.begin()->GetSubsystemName(kRulesTargetSide);
    int taken = 0;
    for (CExpInfo& info : infos) {
        const CDAQExperiment* last = LastExperiment(project.FindExperimentGroup(info.GetSubsystemName(kRulesMeasuredSide), target));
        const CExpInfo* from = last ? last->GetExpInfo() : nullptr;
        if (!from)
            continue;
        for (int side : {kRulesMeasuredSide, kRulesTargetSide}) {
            info.SetGroupIndex(side, from->GetGroupIndex(side));
            info.SetSensorGroup(side, from->GetSensorGroup(side));
        }
        // One set of texts serves all records, so the last record taken over decides it. When none
        // is taken over, the caller's texts stay as they were.
        texts = ExpTexts::Of(*from);
        ++taken;
    }
    return taken;
}
