#pragma once
// The node table of universal-file imports: global node numbers of the
// universal files mapped to named points (a subsystem and a 0-based local
// point), with its text file "UFNodeTable.txt".
#include "platform/CoreStatus.h"
#include "platform/Object.h"
#include "platform/TypedNumber.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <string_view>
#include <utility>
#include <vector>

class CArchive;

// One point: node number, name and 0-based local point index (-1 unset).
class CUFNode {
public:
    CUFNode() = default;
    CUFNode(int number, const QString& name, int index) : m_nNumber(number), m_strName(name), m_nIndex(index) {}
    CUFNode(const QString& name, int index) : m_strName(name), m_nIndex(index) {}
    friend bool operator==(const CUFNode&, const CUFNode&) = default;

    int m_nNumber = 0;
    QString m_strName;
    int m_nIndex = -1;
};

// Node numbers to points; at most one node per number.
// String ids of the node table file.
namespace UFNodeIds {
constexpr UINT NodeTableNotRead = 7520; // The node table %s could not be read.
constexpr UINT NotANodeNumber = 7840;   // line, field, its text; the reason as the detail
constexpr UINT NodeNumberTwice = 7956;  // line, field, the number; the line and field that gave it first
} // namespace UFNodeIds

class CUFNodeMap : public CObject {
    DECLARE_SERIAL(CUFNodeMap)
public:
    CUFNodeMap() = default;
    CUFNodeMap(const CUFNodeMap&) = default;
    CUFNodeMap& operator=(const CUFNodeMap&) = default;

    // TRUE when a node with the given node's name and index exists; the given
    // node then receives its number, otherwise number 0.
    BOOL FindNode(CUFNode& node) const;
    // Gives the node the smallest number from 1 up that is free and adds it.
    void AddNode(CUFNode& node);
    // Every node of that name (the array is emptied first), sorted by index
    // when ordered is set. Returns the count.
    int GetNodesByName(const QString& name, std::vector<CUFNode>& nodes, BOOL ordered) const;
    // Appends each name once.
    void GetNames(QStringList& names) const;
    // Removes every node of that name.
    void RemoveName(const QString& name);

    // The text file: a "#@" header line with the header text, a line with the
    // path, an empty comment line, then one line per name: the name and the
    // numbers of its nodes by index, TAB-separated. Done, or failed with
    // the file and the system's reason, the old file kept.
    CoreStatus WriteFile(const QString& path, const QString& header) const;
    // The bytes of that file.
    QByteArray FileText(const QString& path, const QString& header) const;
    // The node numbers a table holds and a cell of the node grid takes.
    static constexpr int kFirstNumber = 1;
    static constexpr int kLastNumber = 2147483647;
    // A node number typed into a cell or read from a table's field: the
    // whole text a whole number from kFirstNumber to kLastNumber, or the
    // refusal that says that range.
    static typed_number::Reading ReadNumber(QStringView text);

    // Reads the text file into the map (replaced). A first line that does
    // not start with "#@" is dropped. An empty number field is passed over;
    // the fields after it keep their local points. A file that cannot be
    // read, a field that is not a node number (ReadNumber), or a node
    // number given twice (which would keep one of its local points and drop
    // the other), leaves the map and the header as they were, and the
    // status names the file (the system's reason as its detail) and then
    // the field.
    CoreStatus ReadFile(const QString& path, QString& header);
    // The lines of the body, each ended by "\r\n".
    QByteArray WriteBody() const;
    // Reads text as the file reader does (the map replaced): body lines,
    // after a "#@" header and its two lines when the text has one. A field
    // that is not a node number, or a number given twice, leaves the map as
    // it was, and the status names its line and field (from 1), its text
    // and the reason, or where the number was given first.
    CoreStatus ReadText(const QByteArray& text);

    void Serialize(CArchive& ar) override;

    // Map access.
    BOOL Lookup(int number, CUFNode& node) const;
    void SetAt(int number, const CUFNode& node);
    void RemoveKey(int number) { m_nodes.erase(number); }
    void RemoveAll() { m_nodes.clear(); }
    int GetCount() const { return static_cast<int>(m_nodes.size()); }
    const std::map<int, CUFNode>& GetNodes() const { return m_nodes; }

private:
    // Where a table being read gave each node number: its line and field.
    using NumberPlaces = std::map<int, std::pair<int, int>>;
    // Reads one body line (its number from 1 in the text) into the map; a
    // number that an earlier field gave (places) refuses the table.
    CoreStatus ReadBodyLine(std::string_view line, int lineNumber, NumberPlaces& places);

    std::map<int, CUFNode> m_nodes;
};
