/*
 * Keeps a table of numbered nodes, each with a name and an index within that name, and converts it
 * to and from tab-separated text and an archive. In the text one line stands for one name,
 * followed by its node numbers, and a number's column gives its index. ReadFile and ReadText both
 * pass their lines to ReadBodyLine on a temporary map, which replaces m_nodes only when every line
 * was accepted. WriteFile builds its bytes through FileText and WriteBody. The map's key and the
 * node's own m_nNumber hold the same number twice, and the methods rely on the two agreeing.
 */
#include "core/planning/UFNodeMap.h"

#include "core/elements/StdioFile.h"
#include "core/planning/UFTextFile.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <QHash>
#include <QSet>

#include <algorithm>

IMPLEMENT_SERIAL(CUFNodeMap, CObject, VERSIONABLE_SCHEMA | 1)

BOOL CUFNodeMap::FindNode(CUFNode& node) const
{
    for (const auto& [number, n] : m_nodes) {
        if (n.m_strName == node.m_strName && n.m_nIndex == node.m_nIndex) {
            node.m_nNumber = number;
            return TRUE;
        }
    }
    node.m_nNumber = 0;
    return FALSE;
}

// Gives the node the lowest free number from 1 up: with 1, 2 and 4 taken it gets 3. A name and
// index already in the table are not looked for, so call FindNode first where a second entry is
// unwanted.
void CUFNodeMap::AddNode(CUFNode& node)
{
    int number = 1;
    while (m_nodes.count(number))
        ++number;
    node.m_nNumber = number;
    m_nodes[number] = node;
}

int CUFNodeMap::GetNodesByName(const QString& name, std::vector<CUFNode>& nodes, BOOL ordered) const
{
    nodes.clear();
    for (const auto& entry : m_nodes) {
        if (entry.second.m_strName == name)
            nodes.push_back(entry.second);
    }
    // Without this sort the nodes stay in number order; with it, nodes of equal index still keep
    // that order among themselves.
    if (ordered)
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const CUFNode& a, const CUFNode& b) { return a.m_nIndex < b.m_nIndex; });
    return static_cast<int>(nodes.size());
}

// Appends to names without clearing it, each name once, in the order of its lowest-numbered node.
// Names already in the list are not checked against.
void CUFNodeMap::GetNames(QStringList& names) const
{
    QSet<QString> seen;
    for (const auto& entry : m_nodes) {
        if (!seen.contains(entry.second.m_strName)) {
            seen.insert(entry.second.m_strName);
            names.append(entry.second.m_strName);
        }
    }
}

// The numbers of the removed nodes become free, and AddNode may hand them out again.
void CUFNodeMap::RemoveName(const QString& name)
{
    std::erase_if(m_nodes, [&](const auto& entry) { return entry.second.m_strName == name; });
}

// On a miss node is left as it was, unlike FindNode, which resets the number.
BOOL CUFNodeMap::Lookup(int number, CUFNode& node) const
{
    const auto it = m_nodes.find(number);
    if (it == m_nodes.end())
        return FALSE;
    node = it->second;
    return TRUE;
}

// Replaces an entry already under this number. The caller must pass a node whose m_nNumber equals
// number: Lookup and FindNode go by the key, while WriteBody and Serialize write the field.
void CUFNodeMap::SetAt(int number, const CUFNode& node)
{
    m_nodes[number] = node;
}

QByteArray CUFNodeMap::WriteBody() const
{
    // One pass gathers each name's nodes in number order, the names in the
    // order of their first node; each name's nodes then go by index.
    QStringList names;
    // The hash has no dependable order, so names carries the order of the lines.
    QHash<QString, std::vector<CUFNode>> byName;
    for (const auto& entry : m_nodes) {
        auto it = byName.find(entry.second.m_strName);
        if (it == byName.end()) {
            names.append(entry.second.m_strName);
            // insert returns the new entry's iterator, so the push below works for new and known
            // names alike.
            it = byName.insert(entry.second.m_strName, {});
        }
        it->push_back(entry.second);
    }
    QByteArray out;
    for (const QString& name : names) {
        std::vector<CUFNode>& nodes = byName[name];
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const CUFNode& a, const CUFNode& b) { return a.m_nIndex < b.m_nIndex; });
        out += name.toUtf8();
        for (const CUFNode& node : nodes)
            out += '\t' + QByteArray::number(node.m_nNumber);
        out += "\r\n";
    }
    return out;
}

QByteArray CUFNodeMap::FileText(const QString& path, const QString& header) const
{
    // These are the three lines that both readers skip when the first starts with "#@"; adding or
    // dropping one here means changing the readers too.
    return Sprintf("#@%s\r\n# %s\r\n#\r\n", {header, path}).toUtf8() + WriteBody();
}

CoreStatus CUFNodeMap::WriteFile(const QString& path, const QString& header) const
{
    return WriteWholeFile(path, FileText(path, header));
}

CoreStatus CUFNodeMap::ReadFile(const QString& path, QString& header)
{
    // Read into a map of its own: a file that fails half-way changes nothing.
    CUFNodeMap read;
    // Starts from the caller's header, so a file without a "#@" line leaves it unchanged.
    QString readHeader = header;
    try {
        CUFTextFile file;
        file.Open(path, 64 * 1024);
        std::string_view line;
        int lineNumber = 0;
        if (file.ReadLine(line)) {
            ++lineNumber;
            if (line.substr(0, 2) == "#@") {
                readHeader = QString::fromUtf8(line.data() + 2, static_cast<qsizetype>(line.size() - 2));
                // Skipped lines are counted as well, so that the line numbers in refusals match
                // the file.
                for (int i = 0; i < 2 && file.ReadLine(line); ++i)
                    ++lineNumber;
            }
        }
        // Shared by all lines, so a node number repeated on a later line is found too.
        NumberPlaces places;
        while (file.ReadLine(line)) {
            const CoreStatus body = read.ReadBodyLine(line, ++lineNumber, places);
            if (!body.ok())
                return CoreStatus::Failed(UFNodeIds::NodeTableNotRead, {path}).Then(body);
        }
    } catch (const CException& e) {
        return CoreStatus::Failed(UFNodeIds::NodeTableNotRead, {path}).WithDetail(e.Message());
    }
    // Reached only when the whole file was read; any earlier return leaves both the table and
    // header untouched.
    m_nodes = std::move(read.m_nodes);
    header = readHeader;
    return CoreStatus();
}

typed_number::Reading CUFNodeMap::ReadNumber(QStringView text)
{
    return typed_number::Read(text, typed_number::IntegerField(kFirstNumber, kLastNumber));
}

CoreStatus CUFNodeMap::ReadText(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    int first = 0;
    // A header as the file has it: "#@" and two more lines.
    if (!lines.isEmpty() && lines[0].startsWith("#@"))
        first = 3;
    // Read into a map of its own: a text refused half-way changes nothing.
    CUFNodeMap read;
    NumberPlaces places;
    // Empty lines are skipped but still counted, so i + 1 is the line's place in the text. A text
    // shorter than its three header lines runs no pass and gives an empty table.
    for (int i = first; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const CoreStatus body = read.ReadBodyLine(
            std::string_view(lines[i].constData(), static_cast<std::size_t>(lines[i].size())), i + 1, places);
        if (!body.ok())
            return body;
    }
    m_nodes = std::move(read.m_nodes);
    return CoreStatus();
}

// Splits the line at tabs: field 0 is the name, and field k holds the node of index k - 1. So "P",
// 5, an empty field and 7 give node 5 index 0 and node 7 index 2. A line with a name alone adds
// nothing. Nodes before a refused field stay in this map, which is why the callers read into a
// temporary one.
CoreStatus CUFNodeMap::ReadBodyLine(std::string_view line, int lineNumber, NumberPlaces& places)
{
    std::size_t start = 0;
    int field = 0;
    QString name;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view text =
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (field == 0) {
            name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        } else if (!text.empty()) {
            // A node number field holds a node number and nothing else; an
            // empty one keeps the place of its local point.
            const QString number = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            const typed_number::Reading reading = ReadNumber(number);
            if (!reading.value)
                return CoreStatus::Failed(UFNodeIds::NotANodeNumber, {lineNumber, field + 1, number})
                    .WithDetail(reading.refusal.Text());
            const int n = static_cast<int>(*reading.value);
            // Remembers where the number first stood, with columns counted from 1 and the name as
            // column 1. When the number is already there, try_emplace keeps the earlier place, and
            // the refusal can name both.
            const auto [place, first] = places.try_emplace(n, lineNumber, field + 1);
            if (!first)
                return CoreStatus::Failed(UFNodeIds::NodeNumberTwice,
                                          {lineNumber, field + 1, n, place->second.first, place->second.second});
            m_nodes[n] = CUFNode(n, name, field - 1);
        }
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
        ++field;
    }
    return CoreStatus();
}

// Storing and loading must keep the same field order and widths: a version byte and a 32-bit
// count, then for each node a version byte, number, name and index.
void CUFNodeMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << BYTE(1);
        ar << static_cast<std::int32_t>(m_nodes.size());
        for (const auto& entry : m_nodes) {
            const CUFNode& node = entry.second;
            ar << BYTE(1) << static_cast<std::int32_t>(node.m_nNumber) << node.m_strName
               << static_cast<std::int32_t>(node.m_nIndex);
        }
    } else {
        BYTE version = 0;
        std::int32_t count = 0;
        ar >> version >> count;
        if (count < 0)
            ar.Fail(CArchiveException::generic, Sprintf("A node table holds %d nodes", {count}));
        // Each node takes at least a version byte, two integers and a string count.
        ar.CheckCount(static_cast<quint64>(count), 10);
        // Cleared only after the count was checked, and before the loop, so old nodes do not mix
        // with the loaded ones.
        m_nodes.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            CUFNode node;
            std::int32_t number = 0, index = 0;
            ar >> version >> number >> node.m_strName >> index;
            node.m_nNumber = number;
            node.m_nIndex = index;
            // The number read serves as key and as field, which keeps the two equal; a number
            // stored twice leaves the later node.
            m_nodes[number] = node;
        }
    }
}
