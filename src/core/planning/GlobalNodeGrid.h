#pragma once
// The global node numbers of every local point as the node assignment
// shows and edits them: one row per subsystem, one cell per local point
// (at most 60), each cell holding its node number as text. Missing local
// points are numbered when the rows are made; typed numbers are checked
// against the other cells; the node table is made again from the cells.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CSensorAssignment;
class CUFNodeMap;

struct GlobalNodeRow {
    QString name;
    // The local points shown (the subsystem's count, at most 60).
    int count = 0;
    // The text of each shown local point.
    std::vector<QString> cells;
};

namespace GlobalNodeGrid {
constexpr int kMaxLocalPoints = 60;

// The node number a cell holds: its whole text a whole number within the
// node numbers (CUFNodeMap::ReadNumber); nothing for an empty cell or one
// that holds anything else.
std::optional<int> CellValue(const QString& text);

// One row per subsystem, in the order given, with counts[i] local points
// (capped at 60). A local point without a node gets a new node with the
// smallest free number from 1 up, added to the map.
std::vector<GlobalNodeRow> Build(CUFNodeMap& map, const QStringList& subsystems, const std::vector<int>& counts);

struct Cell {
    int row = -1;
    int localPoint = -1;
};
// The first other cell (by row, then local point) whose node number is the
// edited cell's; row -1 when there is none or the edited cell holds none.
Cell FindDuplicate(const std::vector<GlobalNodeRow>& rows, int row, int localPoint);

// What the edited cell shows again after a refused number: the number of
// the map's node of its subsystem and local point, or empty text.
QString RestoredText(const CUFNodeMap& map, const QString& subsystem, int localPoint);

// Empties the map and fills it from the cells: a cell without a node number
// (an empty one) gives its local point no node, and the cells after it keep
// their local points; a number held by two cells keeps the later one.
void Rebuild(const std::vector<GlobalNodeRow>& rows, CUFNodeMap& map);

// The subsystems the grid shows: those given and every subsystem of the map
// that the assignment has a record for, each once, sorted. A node table read
// from a file thus shows all its subsystems, and confirming the grid keeps
// their nodes.
QStringList Subsystems(const QStringList& given, const CUFNodeMap& map, const CSensorAssignment* assignment);

// The local points of each subsystem as the grid shows them: the count of
// its record in the assignment (0 without one). With a map to cover, a
// subsystem with a record shows at least as many as the map numbers for it
// (its highest local point + 1, at most 60), without the assignment
// changing: a node table read into the grid shows all its local points
// before anything is confirmed.
std::vector<int> Counts(const QStringList& subsystems, const CSensorAssignment* assignment,
                        const CUFNodeMap* cover = nullptr);

// Gives every subsystem of the map that the assignment has a record for at
// least as many local points as the map numbers for it (its highest local
// point + 1, at most 60); the new local points have no sensor yet. Gives the
// subsystems that got more local points.
QStringList CoverMap(const CUFNodeMap& map, CSensorAssignment& assignment);
} // namespace GlobalNodeGrid
