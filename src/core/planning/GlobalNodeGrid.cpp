/*
 * Turns the node table into rows of editable text and back again. Subsystems picks the rows and
 * Counts their lengths, Build fills the cells, FindDuplicate and RestoredText serve a single edit,
 * and Rebuild writes the cells into the map. CoverMap makes the same allowance for high local
 * points as Counts, but stores it in the assignment. A cell's place in its row is its local point
 * throughout, so cells must not be moved or dropped.
 */
#include "core/planning/GlobalNodeGrid.h"

#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"

#include <map>

#include <algorithm>

namespace GlobalNodeGrid {

std::optional<int> CellValue(const QString& text)
{
    const typed_number::Reading reading = CUFNodeMap::ReadNumber(text);
    if (!reading.value)
        return std::nullopt;
    return static_cast<int>(*reading.value);
}

// Numbering happens in the caller's map while the rows are made, so a map that must stay unchanged
// has to be copied first.
std::vector<GlobalNodeRow> Build(CUFNodeMap& map, const QStringList& subsystems, const std::vector<int>& counts)
{
    std::vector<GlobalNodeRow> rows;
    rows.reserve(static_cast<std::size_t>(subsystems.size()));
    for (int s = 0; s < subsystems.size(); ++s) {
        GlobalNodeRow row;
        row.name = subsystems[s];
        // A subsystem without an entry in counts gets an empty row. The clamp turns 75 into 60 and
        // -1 into 0.
        const int n = s < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(s)] : 0;
        row.count = std::clamp(n, 0, kMaxLocalPoints);
        for (int i = 0; i < row.count; ++i) {
            CUFNode node(row.name, i);
            // The cell text is taken from this same node, so it relies on the number that FindNode
            // or AddNode leaves in it.
            if (!map.FindNode(node))
                map.AddNode(node);
            row.cells.push_back(QString::number(static_cast<unsigned>(node.m_nNumber)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Cell FindDuplicate(const std::vector<GlobalNodeRow>& rows, int row, int localPoint)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const auto& edited = rows[static_cast<std::size_t>(row)].cells;
    if (localPoint < 0 || localPoint >= static_cast<int>(edited.size()))
        return {};
    const std::optional<int> v = CellValue(edited[static_cast<std::size_t>(localPoint)]);
    // Two empty optionals compare equal, so without this exit an empty cell would be reported as a
    // duplicate of the next empty one.
    if (!v)
        return {};
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& cells = rows[static_cast<std::size_t>(r)].cells;
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            if (r == row && i == localPoint)
                continue;
            // With rows {1, 2} and {3, 1}, editing the last cell gives row 0, local point 0.
            if (CellValue(cells[static_cast<std::size_t>(i)]) == v)
                return {r, i};
        }
    }
    return {};
}

QString RestoredText(const CUFNodeMap& map, const QString& subsystem, int localPoint)
{
    CUFNode node(subsystem, localPoint);
    // The number comes from the map and not from the rows, so edits that Rebuild has not yet
    // written do not show up here.
    return map.FindNode(node) ? QString::number(static_cast<unsigned>(node.m_nNumber)) : QString();
}

void Rebuild(const std::vector<GlobalNodeRow>& rows, CUFNodeMap& map)
{
    // Nodes of subsystems that have no row are lost here, which is why Subsystems adds the names
    // found in the map.
    map.RemoveAll();
    for (const GlobalNodeRow& row : rows) {
        for (int i = 0; i < static_cast<int>(row.cells.size()); ++i) {
            // An empty cell gives its local point no node; the cells after
            // it keep theirs.
            const std::optional<int> v = CellValue(row.cells[static_cast<std::size_t>(i)]);
            if (!v)
                continue;
            // The index i counts skipped cells too: "5", "" and "7" give node 5 to local point 0
            // and node 7 to local point 2.
            map.SetAt(*v, CUFNode(*v, row.name, i));
        }
    }
}

QStringList Subsystems(const QStringList& given, const CUFNodeMap& map, const CSensorAssignment* assignment)
{
    QStringList names = given;
    QStringList inMap;
    map.GetNames(inMap);
    for (const QString& name : inMap)
        if (assignment && assignment->FindSubsystem(name) >= 0)
            names.append(name);
    names.removeDuplicates();
    // Sorting can change the given order, and Build matches counts to names by position, so Counts
    // needs this sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// The local points each subsystem of the map needs: its highest numbered
// local point + 1 (local points beyond the grid's 60 do not count).
std::map<QString, int> NeededLocalPoints(const CUFNodeMap& map)
{
    std::map<QString, int> needed;
    for (const auto& entry : map.GetNodes()) {
        const CUFNode& node = entry.second;
        if (node.m_nIndex < 0 || node.m_nIndex >= kMaxLocalPoints)
            continue;
        // A new entry starts at 0. Nodes at local points 0 and 4 need five points, even if those
        // between have none.
        int& n = needed[node.m_strName];
        n = std::max(n, node.m_nIndex + 1);
    }
    return needed;
}
} // namespace

std::vector<int> Counts(const QStringList& subsystems, const CSensorAssignment* assignment, const CUFNodeMap* cover)
{
    const std::map<QString, int> needed = cover ? NeededLocalPoints(*cover) : std::map<QString, int>();
    std::vector<int> counts;
    for (const QString& s : subsystems) {
        const int index = assignment ? assignment->FindSubsystem(s) : -1;
        int n = index >= 0 ? std::max(0, assignment->GetLocalPointCount(index)) : 0;
        // A record with 3 points and a map reaching local point 5 gives 6. Without a record the
        // count stays 0, whatever the map holds.
        if (const auto it = needed.find(s); index >= 0 && it != needed.end())
            n = std::max(n, it->second);
        counts.push_back(n);
    }
    return counts;
}

QStringList CoverMap(const CUFNodeMap& map, CSensorAssignment& assignment)
{
    QStringList widened;
    for (const auto& [name, n] : NeededLocalPoints(map)) {
        const int index = assignment.FindSubsystem(name);
        // Counts only grow here; a record that already has enough points is left alone and not
        // reported.
        if (index < 0 || assignment.GetLocalPointCount(index) >= n)
            continue;
        assignment.SetLocalPointCount(index, n);
        widened.append(name);
    }
    return widened;
}

} // namespace GlobalNodeGrid
