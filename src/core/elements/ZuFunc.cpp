/*
 * Stores functions over a list of points, usually frequencies, as one flat array holding a block
 * of values per point. The block length is the product of the sizes of the function's name tables.
 * CZuFuncElement does the copying, text, archive, grid and clipboard work through a few hooks,
 * such as NameTable and HasValues, and the derived classes add their tables and index arithmetic.
 * The array has to hold points times block length values, so changes of points or table sizes go
 * through ReshapeValues or RebindTables. Point lists can be shared between functions and are
 * copied before an edit.
 */
#include "core/elements/ZuFunc.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ElementText.h"
#include "platform/TypedNumber.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuValueStore.h"
#include "platform/Archive.h"

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CZuFuncElement, CZuTableData, 1)
IMPLEMENT_SERIAL(CZuFunc, CZuFuncElement, 1)
IMPLEMENT_SERIAL(CZuVecFunc, CZuFuncElement, 1)
IMPLEMENT_SERIAL(CZuMatFunc, CZuFuncElement, 1)
IMPLEMENT_SERIAL(CZuClfFunc, CZuVecFunc, 1)
IMPLEMENT_SERIAL(CZuSubsystemFunc, CZuFunc, 1)
IMPLEMENT_SERIAL(CZuDlfFunc, CZuSubsystemFunc, 1)
IMPLEMENT_SERIAL(CZuPowerFunc, CZuSubsystemFunc, 1)

namespace {

constexpr WORD kFuncVersion = 1;

// Keeps a negative count from turning into a huge size when it is cast to an unsigned type.
int NonNegative(int n)
{
    return n < 0 ? 0 : n;
}

// The storing half of SerializeValues, for values that may be shared.
void StoreValues(CArchive& ar, const std::vector<double>& values)
{
    // The count comes first so that loading knows how much to read; the numbers follow as raw
    // doubles. Three values give the count 3 and 24 bytes.
    ar.WriteCount(static_cast<DWORD>(values.size()));
    if (!values.empty())
        ar.Write(values.data(), static_cast<qint64>(values.size() * sizeof(double)));
}

// A value cell as the table's copy writes it: 15 significant digits,
// which a paste of the copy reads back as the value held (the cell is
// kept), though they may not give its last bit.
QString CopiedFunctionCellText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// CZuIndexValues

CZuIndexValues::CZuIndexValues(std::size_t points)
    : m_values(points ? std::make_shared<std::vector<double>>(points, 0.0) : nullptr)
{
}

// Copying duplicates the numbers; two objects hold one list only after Share. An empty list is
// held as null.
CZuIndexValues::CZuIndexValues(const CZuIndexValues& other)
    : m_values(other.size() ? std::make_shared<std::vector<double>>(other.Get()) : nullptr)
{
}

// Nothing is done when both already hold the same list. A list held by this object alone is
// overwritten in place, while one that others hold too is replaced by a new one, so that their
// numbers stay.
CZuIndexValues& CZuIndexValues::operator=(const CZuIndexValues& other)
{
    if (this != &other && !IsSharedWith(other)) {
        if (m_values && m_values.use_count() == 1)
            *m_values = other.Get();
        else
            m_values = other.size() ? std::make_shared<std::vector<double>>(other.Get()) : nullptr;
    }
    return *this;
}

// The vector is static so that a reference to it outlives the call.
const std::vector<double>& CZuIndexValues::Empty()
{
    static const std::vector<double> empty;
    return empty;
}

// Gives a list that this object alone holds, copying it first if it is shared. When two functions
// share 20 points and one edits them, it gets its own 20 and the other keeps the old ones. The use
// count is a reliable test only while no other thread shares or releases the list.
std::vector<double>& CZuIndexValues::Edit()
{
    if (!m_values)
        m_values = std::make_shared<std::vector<double>>();
    else if (m_values.use_count() > 1)
        m_values = std::make_shared<std::vector<double>>(*m_values);
    return *m_values;
}

// CZuFuncElement

CZuFuncElement::CZuFuncElement() = default;

// m_values takes its memory from m_store, so m_store has to be declared before it and is read here
// in place of the moved-from parameter. No values are made yet: the derived class's tables do not
// exist while this constructor runs, so the derived constructors call ReshapeValues themselves.
CZuFuncElement::CZuFuncElement(const QString& name, int points, CMElement* owner, int kind,
                               std::shared_ptr<CZuValueStore> store)
    : CZuTableData(name, owner, kind)
    , m_index(static_cast<std::size_t>(NonNegative(points)))
    , m_store(std::move(store))
    , m_values(m_store ? static_cast<std::pmr::memory_resource*>(m_store.get()) : std::pmr::get_default_resource())
{
}

// Takes over the points, names and values, but leaves this element's own name, owner and kind
// alone. When the two have different numbers of tables, only those both have are copied, and the
// final reshape fits the array to the resulting size.
CZuFuncElement& CZuFuncElement::operator=(const CZuFuncElement& source)
{
    if (this == &source)
        return *this;
    m_index = source.m_index;
    const int n = std::min(GetNameTableCount(), source.GetNameTableCount());
    for (int k = 0; k < n; ++k)
        *NameTable(k) = *source.NameTable(k);
    if (HasSubsystemName() && source.HasSubsystemName())
        *SubsystemNameField() = *const_cast<CZuFuncElement&>(source).SubsystemNameField();
    // The copy stays in this function's own memory resource, since assigning a pmr vector does not
    // carry the allocator along.
    m_values = source.m_values;
    ReshapeValues();
    return *this;
}

// The vector and matrix DataValue methods leave the range check of the point to this function,
// which throws where GetDataPointer gives null.
std::size_t CZuFuncElement::Pt(int i) const
{
    if (i < 0 || i >= GetDataCount())
        throw std::out_of_range("function point out of range");
    return static_cast<std::size_t>(i);
}

// The number of values per point. A matrix of 3 rows and 4 columns has 12, a function without name
// tables has 1, and one empty table makes it 0.
int CZuFuncElement::Stride() const
{
    if (!HasValues())
        return 0;
    int s = 1;
    for (int k = 0; k < GetNameTableCount(); ++k)
        s *= NameTable(k)->GetCount();
    return s;
}

// Only the length of the flat array changes; values keep their offsets and new ones are 0. They
// therefore keep their meaning only if the stride is unchanged. When names change under existing
// values, RebindTables is the one that moves them.
void CZuFuncElement::ReshapeValues()
{
    m_values.resize(m_index.size() * static_cast<std::size_t>(Stride()), 0.0);
}

void CZuFuncElement::SetDataCount(int points)
{
    const std::size_t n = static_cast<std::size_t>(NonNegative(points));
    // Without this test, setting the same count again would detach a shared point list for
    // nothing. Points are the outermost axis, so values of the points that remain stay in place;
    // added points start with index 0.
    if (n != m_index.size())
        m_index.Edit().resize(n, 0.0);
    ReshapeValues();
}

void CZuFuncElement::ShareIndex(const CZuFuncElement& other)
{
    // Only the points are shared, until either function edits them. The values stay separate and
    // are fitted to the new number of points.
    m_index.Share(other.m_index);
    ReshapeValues();
}

// Replaces the name tables and carries each value over by its names, not its position. With one
// table, the values 1 and 2 under A, B become 2 and 0 when the table changes to B, C: A's value is
// dropped and C starts at 0.
void CZuFuncElement::RebindTables(const std::vector<CZuSubsystemTable>& tables)
{
    // All sizes are checked before the first table is replaced, so a refusal changes nothing.
    const int count = GetNameTableCount();
    for (int k = 0; k < count && k < static_cast<int>(tables.size()); ++k) {
        if (FixedTableSize(k) >= 0 && tables[static_cast<std::size_t>(k)].GetCount() != FixedTableSize(k))
            return; // a table of a fixed size keeps its shape
    }
    // The old names and the old stride are taken before the tables are overwritten, as both are
    // needed to find the old values.
    std::vector<CZuSubsystemTable> old;
    for (int k = 0; k < count; ++k)
        old.push_back(*NameTable(k));
    const int oldStride = Stride();
    for (int k = 0; k < count && k < static_cast<int>(tables.size()); ++k)
        *NameTable(k) = tables[static_cast<std::size_t>(k)];
    const int newStride = Stride();
    // Uses the same allocator as m_values, because swapping two pmr vectors with different
    // allocators is undefined.
    std::pmr::vector<double> values(m_index.size() * static_cast<std::size_t>(newStride), 0.0,
                                    m_values.get_allocator());
    // Offsets of the new entries in the old layout (-1: no old value).
    std::vector<long long> map(static_cast<std::size_t>(newStride), -1);
    for (int e = 0; e < newStride; ++e) {
        // Splits the offset into one index per table, the last table varying fastest: in a 2 by 3
        // layout, 5 gives column 5 % 3 = 2 and row 5 / 3 = 1. The size n is never 0 here, because
        // an empty table makes newStride 0 and the loop does not run.
        int rest = e;
        long long oldOffset = 0;
        bool found = true;
        for (int k = count - 1; k >= 0; --k) {
            const int n = NameTable(k)->GetCount();
            const int idx = rest % n;
            rest /= n;
            const int oldIdx = old[static_cast<std::size_t>(k)].GetIndex((*NameTable(k))[idx]);
            if (oldIdx < 0) {
                found = false;
                break;
            }
            // The weight is the product of the old sizes of the later tables. In an old 2 by 4
            // layout a row weighs 4, so row 1, column 2 lies at 4 + 2 = 6.
            long long weight = 1;
            for (int j = k + 1; j < count; ++j)
                weight *= old[static_cast<std::size_t>(j)].GetCount();
            oldOffset += oldIdx * weight;
        }
        if (found)
            map[static_cast<std::size_t>(e)] = oldOffset;
    }
    for (std::size_t p = 0; p < m_index.size(); ++p) {
        for (int e = 0; e < newStride; ++e) {
            const long long o = map[static_cast<std::size_t>(e)];
            // For an o of -1 this wraps to a meaningless offset, which the test below discards
            // before anything is read.
            const std::size_t from = p * static_cast<std::size_t>(oldStride) + static_cast<std::size_t>(o);
            if (o >= 0 && from < m_values.size())
                values[p * static_cast<std::size_t>(newStride) + static_cast<std::size_t>(e)] = m_values[from];
        }
    }
    m_values.swap(values);
}

int CZuFuncElement::GetDataIndex(double value) const
{
    const std::vector<double>& index = m_index.Get();
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The match is exact, so a frequency reached by other arithmetic may not be found. Of
        // equal points the first one counts.
        if (index[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

// Text block

int CZuFuncElement::Export(CStdioFile& file)
{
    // Names are single fields of a line: a tab or a line end cannot be written.
    auto plain = [](const QString& t) {
        return !t.contains(QLatin1Char('\t')) && !t.contains(QLatin1Char('\n')) && !t.contains(QLatin1Char('\r'));
    };
    // The checks come before the write, so a refused name leaves nothing in the file.
    if (!plain(GetName()) || (HasSubsystemName() && !plain(*SubsystemNameField())))
        return 0;
    for (int k = 0; k < GetNameTableCount(); ++k) {
        for (const QString& n : NameTable(k)->Names()) {
            if (!plain(n))
                return 0;
        }
    }
    QString text;
    text += QStringLiteral("[%1]\n").arg(BlockTag());
    text += QStringLiteral("Name\t%1\n").arg(GetName());
    text += QStringLiteral("Points\t%1\n").arg(GetDataCount());
    for (int k = 0; k < GetNameTableCount(); ++k) {
        const CZuSubsystemTable* t = NameTable(k);
        // Writing the count lets Import check the number of names; an empty table gives a count of
        // 0 and no names.
        text += QStringLiteral("Names\t%1").arg(t->GetCount());
        for (int i = 0; i < t->GetCount(); ++i)
            text += QLatin1Char('\t') + (*t)[i];
        text += QLatin1Char('\n');
    }
    if (HasSubsystemName())
        text += QStringLiteral("Subsystem\t%1\n").arg(*SubsystemNameField());
    // Each point line holds the point and its values, 1 + stride fields: 3 for a vector over two
    // subsystems.
    const std::size_t stride = static_cast<std::size_t>(Stride());
    for (std::size_t p = 0; p < m_index.size(); ++p) {
        text += element_text::Number(m_index.Get()[p]);
        for (std::size_t e = 0; e < stride; ++e)
            text += QLatin1Char('\t') + element_text::Number(m_values[p * stride + e]);
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("[End]\n");
    file.WriteString(text);
    return 1;
}

int CZuFuncElement::Import(CStdioFile& file)
{
    const qint64 start = file.GetPosition();
    // Locals take everything that is read, so on failure the function is unchanged and the file is
    // back where the block began.
    auto fail = [&]() {
        file.Seek(start);
        return 0;
    };
    QString line;
    if (!file.ReadString(line) || line != QStringLiteral("[%1]").arg(BlockTag()))
        return fail();
    // Reads the next line and gives what follows the key and its tab, which may be empty. Each
    // call uses up a line, so the calls have to follow the order in which Export writes.
    auto keyed = [&](const QString& key, QString& value) {
        if (!file.ReadString(line))
            return false;
        const QString prefix = key + QLatin1Char('\t');
        if (!line.startsWith(prefix))
            return false;
        value = line.mid(prefix.size());
        return true;
    };
    QString name, pointsText, subsystem;
    if (!keyed(QStringLiteral("Name"), name) || !keyed(QStringLiteral("Points"), pointsText))
        return fail();
    bool ok = false;
    const int points = pointsText.toInt(&ok);
    if (!ok || points < 0)
        return fail();
    std::vector<CZuSubsystemTable> tables;
    for (int k = 0; k < GetNameTableCount(); ++k) {
        QString names;
        if (!keyed(QStringLiteral("Names"), names))
            return fail();
        QStringList fields = names.split(QLatin1Char('\t'));
        // Splitting gives at least one field even for an empty text, so first() is valid here. A
        // lone 0 is accepted as an empty table.
        const int n = fields.first().toInt(&ok);
        if (!ok || n != fields.size() - 1)
            return fail();
        if (FixedTableSize(k) >= 0 && n != FixedTableSize(k))
            return fail();
        CZuSubsystemTable t;
        for (int i = 1; i < fields.size(); ++i)
            t.Add(fields[i]);
        tables.push_back(t);
    }
    if (HasSubsystemName() && !keyed(QStringLiteral("Subsystem"), subsystem))
        return fail();
    // Computed from the tables just read, because Stride() would still use the function's present
    // ones.
    std::size_t stride = HasValues() ? 1 : 0;
    for (const CZuSubsystemTable& t : tables)
        stride *= static_cast<std::size_t>(t.GetCount());
    std::vector<double> index;
    std::pmr::vector<double> values(m_values.get_allocator());
    // Points are read line by line: memory grows only with lines that exist.
    for (int p = 0; p < points; ++p) {
        if (!file.ReadString(line))
            return fail();
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (static_cast<std::size_t>(fields.size()) != stride + 1)
            return fail();
        double v = 0.0;
        if (!element_text::ParseNumber(fields[0], v))
            return fail();
        index.push_back(v);
        for (std::size_t e = 0; e < stride; ++e) {
            if (!element_text::ParseNumber(fields[static_cast<qsizetype>(e + 1)], v))
                return fail();
            values.push_back(v);
        }
    }
    if (!file.ReadString(line) || line != QStringLiteral("[End]"))
        return fail();
    SetName(name);
    for (int k = 0; k < GetNameTableCount(); ++k)
        *NameTable(k) = tables[static_cast<std::size_t>(k)];
    if (HasSubsystemName())
        *SubsystemNameField() = subsystem;
    // Edit detaches a shared point list first, so the swap does not change the points of other
    // functions.
    m_index.Edit().swap(index);
    m_values.swap(values);
    return 1;
}

// Table interface

int CZuFuncElement::DataRowCount(int) const
{
    return GetDataCount();
}

int CZuFuncElement::DataColCount() const
{
    return Stride();
}

double CZuFuncElement::DataCell(int row, int col, int) const
{
    // at() checks only the combined offset, so col has to be below Stride(): a larger one could
    // reach a value of a later point.
    return m_values.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(Stride()) + static_cast<std::size_t>(col));
}

QString CZuFuncElement::RowHeader(int row, int) const
{
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(row));
}

QString CZuFuncElement::ColHeader(int col) const
{
    const int k = GetNameTableCount();
    // The last table varies fastest and so runs along a row. Without any table the single column
    // carries the function's name.
    if (k > 0)
        return NameTable(k - 1)->At(col);
    return GetName();
}

QString CZuFuncElement::CornerHeader(int) const
{
    return QStringLiteral("Freq. [Hz]");
}

int CZuFuncElement::GetTableRowCount(int) const
{
    // The extra row holds the column titles, as the extra column holds the row titles. Grid
    // positions therefore start at 1 for data, while DataCell counts from 0.
    return DataRowCount(0) + 1;
}

int CZuFuncElement::GetTableColCount(int) const
{
    return DataColCount() + 1;
}

int CZuFuncElement::GetTableFreqCount() const
{
    return HasValues() ? 1 : 0;
}

QString CZuFuncElement::GetFreqIndicator(int curve) const
{
    if (curve < 0 || curve >= GetTableFreqCount())
        return QString();
    return GetName();
}

QString CZuFuncElement::GetTableCellData(int row, int col, int curve, int format) const
{
    // The upper limits are inclusive because of the title row and column. Grid cell (3, 2) shows
    // DataCell(2, 1), and (0, 0) is the corner.
    if (curve < 0 || curve >= GetTableFreqCount() || row < 0 || col < 0 || row > DataRowCount(curve)
        || col > DataColCount())
        return QString();
    if (row == 0)
        return col == 0 ? CornerHeader(curve) : ColHeader(col - 1);
    if (col == 0)
        return RowHeader(row - 1, curve);
    QString text;
    return CGfxUtil::GenFormat(text, DataCell(row - 1, col - 1, curve), format);
}

void CZuFuncElement::GetSelection(int, int col, int, CZuSubsystemTable& table) const
{
    // Column 0 holds the row titles and names no subsystem.
    if (GetNameTableCount() > 0 && col >= 1 && col <= DataColCount())
        table.Add(ColHeader(col - 1));
}

// Row and column count data cells from 0, without the titles that GetTableCellData includes.
// Indices out of range change nothing and give 0.
int CZuFuncElement::ChangeDataValue(int row, int col, int, double value, BOOL flag)
{
    if (!HasValues() || row < 0 || row >= GetDataCount() || col < 0 || col >= Stride())
        return 0;
    double& cell = m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(Stride()) + static_cast<std::size_t>(col)];
    // The old value has to be recorded before the assignment overwrites it.
    if (flag)
        RecordUndo(row, col, cell);
    cell = value;
    return 1;
}

void CZuFuncElement::CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const
{
    if (curve < 0 || curve >= GetTableFreqCount())
        curve = 0;
    if (GetTableFreqCount() == 0)
        return;
    // Grid positions from 1, so clipping drops the title row and column from a selection: rows 0
    // to 2 become 1 to 2. A selection outside the data leaves the first position above the last,
    // and no cells are written.
    int firstRow = 1, lastRow = DataRowCount(curve), firstCol = 1, lastCol = DataColCount();
    if (selection) {
        // Normalizing allows for a selection dragged upwards or to the left. The bottom and right
        // of a QRect are the last row and column inside it.
        const QRect r = selection->normalized();
        firstRow = std::max(firstRow, r.top());
        lastRow = std::min(lastRow, r.bottom());
        firstCol = std::max(firstCol, r.left());
        lastCol = std::min(lastCol, r.right());
    }
    if (header) {
        out << CornerHeader(curve);
        for (int c = firstCol; c <= lastCol; ++c)
            out << '\t' << ColHeader(c - 1);
        out << "\r\n";
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        if (header)
            out << RowHeader(r - 1, curve) << '\t';
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c > firstCol)
                out << '\t';
            out << CopiedFunctionCellText(DataCell(r - 1, c - 1, curve));
        }
        out << "\r\n";
    }
}

// Gives the reader the titles a copy would carry, the start cell, the table size and ways to show
// and change a cell. The target is a grid position, so x 2, y 3 starts at data row 2, column 1;
// without a target, or with one on the titles, it starts at the first data cell. Values are set
// through ChangeDataValue with the undo flag on.
CoreStatus CZuFuncElement::PasteFromClipboard(QTextStream& in, int curve, const QPoint* target)
{
    if (curve < 0 || curve >= GetTableFreqCount())
        curve = 0;
    // The copy's own header line starts with the corner title. Rows and
    // columns of the grid from 1; the function's cells from 0. A value is
    // stored as it is shown.
    // A titled line lands on the row its title names.
    return typed_number::ReadPastedCells(
        in.readAll(),
        typed_number::PasteTitles{{CornerHeader(curve)},
                                  {CornerHeader(curve)},
                                  [this, curve](int row) { return RowHeader(row, curve); },
                                  {}},
        {(target ? std::max(1, target->y()) : 1) - 1, (target ? std::max(1, target->x()) : 1) - 1,
         DataRowCount(curve), DataColCount()},
        [this, curve](int row, int col) {
            // Has to be the same format as CopyToClipboard writes, or an unchanged cell would not
            // be recognized in the pasted text.
            return typed_number::PasteCell{CopiedFunctionCellText(DataCell(row, col, curve)),
                                           typed_number::PasteCell::Value};
        },
        [](int, int, double shown) { return std::optional<double>(shown); },
        [this, curve](int row, int col, double value) { ChangeDataValue(row, col, curve, value, TRUE); });
}

// Archive

void CZuFuncElement::Serialize(CArchive& ar)
{
    CZuTableData::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kFuncVersion;
        // Saving reads through Get, since Edit would split a point list that is shared with other
        // functions.
        StoreValues(ar, m_index.Get());
        for (int k = 0; k < GetNameTableCount(); ++k)
            NameTable(k)->Serialize(ar);
        if (HasSubsystemName())
            ar << *SubsystemNameField();
        if (HasValues())
            SerializeValues(ar, m_values);
        return;
    }
    WORD version = 0;
    ar >> version;
    if (version != kFuncVersion)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("A function of format %1 cannot be read").arg(version));
    // Loading goes through Edit, so functions that shared the former points keep them.
    SerializeValues(ar, m_index.Edit());
    for (int k = 0; k < GetNameTableCount(); ++k) {
        NameTable(k)->Serialize(ar);
        if (FixedTableSize(k) >= 0 && NameTable(k)->GetCount() != FixedTableSize(k))
            ar.Fail(CArchiveException::generic, QStringLiteral("A function has a name table of the wrong size"));
    }
    if (HasSubsystemName())
        ar >> *SubsystemNameField();
    if (HasValues()) {
        SerializeValues(ar, m_values);
        // Computed in a wide unsigned type, because large stored tables could overflow the int
        // that Stride() uses. 20 points with tables of 3 and 4 names need 240 values; any other
        // number would make the offsets wrong.
        unsigned long long expected = m_index.size();
        for (int k = 0; k < GetNameTableCount(); ++k)
            expected *= static_cast<unsigned long long>(NameTable(k)->GetCount());
        if (m_values.size() != expected)
            ar.Fail(CArchiveException::generic, QStringLiteral("A function holds %1 values where %2 belong")
                                                    .arg(m_values.size())
                                                    .arg(expected));
    } else {
        m_values.clear();
    }
}

// CZuFunc

CZuFunc::CZuFunc() = default;

CZuFunc::CZuFunc(const QString& name, int points, CMElement* owner, int kind, std::shared_ptr<CZuValueStore> store)
    : CZuFuncElement(name, points, owner, kind, std::move(store))
{
    // The base constructor has set up the points only; this adds a zero value for each.
    ReshapeValues();
}

CZuFunc& CZuFunc::operator=(const CZuFunc& source)
{
    CZuFuncElement::operator=(source);
    return *this;
}

// CZuVecFunc

CZuVecFunc::CZuVecFunc() = default;

CZuVecFunc::CZuVecFunc(const QString& name, const CZuSubsystemTable* table, int points, CMElement* owner, int kind)
    : CZuFuncElement(name, points, owner, kind)
{
    // The names have to be in place before the reshape, which takes the number of values per point
    // from them.
    if (table)
        m_table = *table;
    ReshapeValues();
}

CZuVecFunc& CZuVecFunc::operator=(const CZuVecFunc& source)
{
    CZuFuncElement::operator=(source);
    return *this;
}

// Values lie point by point: with 5 subsystems, point 2 and subsystem 3 are at 2 * 5 + 3 = 13. The
// reference holds only until the points or the table change, as the array may then move.
double& CZuVecFunc::DataValue(int point, int subsystem)
{
    if (subsystem < 0 || subsystem >= GetSubsystemCount())
        throw std::out_of_range("subsystem out of range");
    return ValueAt(Pt(point) * static_cast<std::size_t>(GetSubsystemCount()) + static_cast<std::size_t>(subsystem));
}

double CZuVecFunc::DataValue(int point, int subsystem) const
{
    // Reuses the range checks of the other form, which does not modify anything itself.
    return const_cast<CZuVecFunc*>(this)->DataValue(point, subsystem);
}

// Gives the run of GetSubsystemCount() values of one point, or null where DataValue would throw.
// The pointer is lost when the array is resized or replaced.
double* CZuVecFunc::GetDataPointer(int point)
{
    if (point < 0 || point >= GetDataCount() || GetSubsystemCount() == 0)
        return nullptr;
    return m_values.data() + static_cast<std::size_t>(point) * static_cast<std::size_t>(GetSubsystemCount());
}

const double* CZuVecFunc::GetDataPointer(int point) const
{
    return const_cast<CZuVecFunc*>(this)->GetDataPointer(point);
}

void CZuVecFunc::SetSubsystemTable(const CZuSubsystemTable* table)
{
    // Values follow their names into the new table. Null stands for an empty table and so drops
    // all values.
    RebindTables({table ? *table : CZuSubsystemTable()});
}

// CZuMatFunc

namespace {
// One table per band, picked in the select list of the table window.
constexpr int kMatrixTableDataType = 1;
} // namespace

CZuMatFunc::CZuMatFunc()
{
    SetTableDataType(kMatrixTableDataType);
}

CZuMatFunc::CZuMatFunc(const QString& name, const CZuSubsystemTable* rows, const CZuSubsystemTable* cols, int points,
                       CMElement* owner, int kind)
    : CZuFuncElement(name, points, owner, kind)
{
    SetTableDataType(kMatrixTableDataType);
    if (rows)
        m_rows = *rows;
    if (cols)
        m_cols = *cols;
    ReshapeValues();
}

void CZuMatFunc::Serialize(CArchive& ar)
{
    CZuFuncElement::Serialize(ar);
    // A table type of 0 from the archive would undo what the constructor set; any other stored
    // type is kept.
    if (ar.IsLoading() && GetTableDataType() == 0)
        SetTableDataType(kMatrixTableDataType);
}

CZuMatFunc& CZuMatFunc::operator=(const CZuMatFunc& source)
{
    CZuFuncElement::operator=(source);
    return *this;
}

double& CZuMatFunc::DataValue(int point, int row, int col)
{
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount())
        throw std::out_of_range("matrix entry out of range");
    // Each point holds a whole matrix, row by row. With 3 rows and 4 columns, point 2, row 1,
    // column 3 lies at 2 * 12 + 1 * 4 + 3 = 31.
    const std::size_t stride = static_cast<std::size_t>(GetRowCount()) * static_cast<std::size_t>(GetColCount());
    return ValueAt(Pt(point) * stride + static_cast<std::size_t>(row) * static_cast<std::size_t>(GetColCount())
                   + static_cast<std::size_t>(col));
}

double CZuMatFunc::DataValue(int point, int row, int col) const
{
    return const_cast<CZuMatFunc*>(this)->DataValue(point, row, col);
}

// Points to the matrix of one point, stored row by row; the next point's matrix follows directly
// after it.
double* CZuMatFunc::GetDataPointer(int point)
{
    if (point < 0 || point >= GetDataCount() || GetRowCount() == 0 || GetColCount() == 0)
        return nullptr;
    const std::size_t stride = static_cast<std::size_t>(GetRowCount()) * static_cast<std::size_t>(GetColCount());
    return m_values.data() + static_cast<std::size_t>(point) * stride;
}

const double* CZuMatFunc::GetDataPointer(int point) const
{
    return const_cast<CZuMatFunc*>(this)->GetDataPointer(point);
}

void CZuMatFunc::SetTables(const CZuSubsystemTable* rows, const CZuSubsystemTable* cols)
{
    // Both tables go in one call, so each value is looked up once by its pair of names. If either
    // table is empty, no values remain.
    RebindTables({rows ? *rows : CZuSubsystemTable(), cols ? *cols : CZuSubsystemTable()});
}

// In a matrix table the rows are subsystems and the curve picks the point, whereas the base class
// shows the points as rows.
int CZuMatFunc::DataRowCount(int) const
{
    return GetRowCount();
}

double CZuMatFunc::DataCell(int row, int col, int curve) const
{
    return DataValue(curve, row, col);
}

QString CZuMatFunc::RowHeader(int row, int) const
{
    return m_rows.At(row);
}

QString CZuMatFunc::GetFreqIndicator(int curve) const
{
    if (curve < 0 || curve >= GetDataCount())
        return QString();
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(curve));
}

QString CZuMatFunc::CornerHeader(int curve) const
{
    // The corner shows the frequency of the chosen point, the same text that copy writes and paste
    // expects as the title.
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(curve));
}

void CZuMatFunc::GetSelection(int row, int col, int, CZuSubsystemTable& table) const
{
    // A cell names two subsystems: grid cell (2, 3) adds the second row name and the third column
    // name. On a title only the other one is added.
    if (row >= 1 && row <= GetRowCount())
        table.Add(m_rows[row - 1]);
    if (col >= 1 && col <= GetColCount())
        table.Add(m_cols[col - 1]);
}

int CZuMatFunc::ChangeDataValue(int row, int col, int curve, double value, BOOL flag)
{
    // Here curve selects the point, which the base version ignores, so it is checked as well.
    if (curve < 0 || curve >= GetDataCount() || row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount())
        return 0;
    if (flag)
        RecordUndo(row, col, DataValue(curve, row, col));
    DataValue(curve, row, col) = value;
    return 1;
}

// CZuClfFunc

CZuClfFunc::CZuClfFunc()
{
    // Two entries are made at once, because SetSubsystems replaces entries 0 and 1 and does not
    // add any.
    m_table.Add(QString());
    m_table.Add(QString());
}

CZuClfFunc::CZuClfFunc(const QString& name, const QString& first, const QString& second, int points,
                       CMElement* owner, int kind)
    : CZuVecFunc(name, nullptr, points, owner, kind)
{
    // The base constructor ran with an empty table and made no values. Adding the two names and
    // reshaping gives two values per point, one for each direction of the pair.
    m_table.Add(first);
    m_table.Add(second);
    ReshapeValues();
}

// Renames the two columns and leaves the values where they are, unlike SetSubsystemTable, which
// moves them with their names. With 1 and 2 under A and B, calling this with B, A leaves 1 under
// B.
void CZuClfFunc::SetSubsystems(const QString& first, const QString& second)
{
    m_table.SetAt(0, first);
    m_table.SetAt(1, second);
}

// CZuSubsystemFunc

CZuSubsystemFunc::CZuSubsystemFunc() = default;

// The subsystem is a plain name and not a table, so it does not affect the stride, and the values
// made by the CZuFunc constructor already fit.
CZuSubsystemFunc::CZuSubsystemFunc(const QString& name, const QString& subsystem, int points, CMElement* owner,
                                   int kind)
    : CZuFunc(name, points, owner, kind), m_subsystem(subsystem)
{
}

QString CZuSubsystemFunc::ColHeader(int) const
{
    // There is no name table here, so the base version would show the function's name above the
    // column.
    return m_subsystem;
}
