/*
 * Holds a table of levels, one row per RPM and one column per abscissa point, and moves it between
 * memory, an archive and tab-separated text. Rows come into being in AppendRow, which takes a
 * zeroed block from m_store and pushes the block and its RPM together, so m_rows and m_rpms stay
 * parallel. AddRpmData and ReadText fill such rows, and loading in Serialize goes through
 * AddRpmData. A block's size is worked out from the point count and precision both when it is
 * taken and when it is freed, so the abscissa must have its final length before the first row is
 * added.
 */
#include "core/views/TlxRpmData.h"

#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuValueStore.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

IMPLEMENT_SERIAL(CTlxRpmData, CMElement, VERSIONABLE_SCHEMA | 1)

CTlxRpmData::CTlxRpmData() = default;

// A negative point count becomes 0; cast to size_t as it stands, it would ask for an enormous
// vector.
CTlxRpmData::CTlxRpmData(const QString& name, int points, CMElement* owner, int kind, bool single)
    : CMElement(name, owner, kind)
    , m_abscissa(static_cast<std::size_t>(std::max(points, 0)), 0.0)
    , m_bSingle(single)
{
}

// Defaulted here and not in the header, because the unique_ptr to CZuValueStore needs the complete
// type to destroy it.
CTlxRpmData::~CTlxRpmData() = default;

int CTlxRpmData::AppendRow(double rpm)
{
    if (!m_store)
        m_store = std::make_unique<CZuValueStore>();
    // A set without points still takes room for one level per row, so the request is never for
    // zero bytes. With 100 points a row takes 400 bytes in single and 800 in double precision.
    // FreeRow must use the same formula.
    const std::size_t bytes = std::max<std::size_t>(1, m_abscissa.size()) * LevelSize();
    void* row = m_store->allocate(bytes, alignof(double));
    std::memset(row, 0, bytes);
    m_rows.push_back(row);
    m_rpms.push_back(rpm);
    return GetRowCount() - 1;
}

void CTlxRpmData::FreeRow(void* row)
{
    // Gives back the memory but leaves the pointer in m_rows; the caller has to erase that entry.
    m_store->deallocate(row, std::max<std::size_t>(1, m_abscissa.size()) * LevelSize(), alignof(double));
}

void CTlxRpmData::AddRpmData(double rpm, CZuFunc* row)
{
    // Ownership is taken before anything that can throw, so the row is deleted on every way out. A
    // null row is accepted and leaves a row of zeros.
    const std::unique_ptr<CZuFunc> taken(row);
    const int r = AppendRow(rpm);
    const int points = std::min(GetPointCount(), row ? row->GetDataCount() : 0);
    for (int j = 0; j < points; ++j)
        SetValue(r, j, row->DataValue(j));
}

void CTlxRpmData::RemoveRows(int index, int count)
{
    if (index < 0 || index >= GetRowCount() || count <= 0)
        return;
    const int end = std::min(GetRowCount(), index + count);
    // The last rows first: the store takes back memory at its end.
    for (int i = end; i-- > index;)
        FreeRow(m_rows[static_cast<std::size_t>(i)]);
    // Both arrays lose the same range, otherwise the remaining RPMs would name the wrong levels.
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + end);
    m_rpms.erase(m_rpms.begin() + index, m_rpms.begin() + end);
}

void CTlxRpmData::RemoveAllRows()
{
    m_rows.clear();
    m_rpms.clear();
    // Every row's memory goes back with the store.
    m_store.reset();
}

QString CTlxRpmData::GetRowName(int row) const
{
    return number_text::GridText(GetRpm(row));
}

double CTlxRpmData::GetValue(int row, int point) const
{
    // A negative point turns into a huge unsigned value, so the one comparison rejects both ends.
    // RowAt checks the row, but the raw block has no bounds of its own.
    const auto j = static_cast<std::size_t>(point);
    if (j >= m_abscissa.size())
        throw std::out_of_range("CTlxRpmData::GetValue");
    const void* at = RowAt(row);
    return m_bSingle ? static_cast<const float*>(at)[j] : static_cast<const double*>(at)[j];
}

void CTlxRpmData::SetValue(int row, int point, double value)
{
    const auto j = static_cast<std::size_t>(point);
    if (j >= m_abscissa.size())
        throw std::out_of_range("CTlxRpmData::SetValue");
    void* at = RowAt(row);
    // A single-precision set rounds here, so GetValue may return a slightly different number than
    // was stored.
    if (m_bSingle)
        static_cast<float*>(at)[j] = static_cast<float>(value);
    else
        static_cast<double*>(at)[j] = value;
}

int CTlxRpmData::FindRpmRow(double rpm) const
{
    // With duplicate RPMs the first row wins; a NaN matches nothing.
    for (std::size_t i = 0; i < m_rpms.size(); ++i)
        if (m_rpms[i] == rpm)
            return static_cast<int>(i);
    return -1;
}

std::size_t CTlxRpmData::GetLevelBytes() const
{
    return m_rows.size() * m_abscissa.size() * LevelSize();
}

void CTlxRpmData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        CMElement::Serialize(ar);
        ar << static_cast<std::int32_t>(m_abscissa.size());
        for (double v : m_abscissa)
            ar << v;
        ar << static_cast<std::int32_t>(m_rpms.size());
        for (double v : m_rpms)
            ar << v;
        ar << static_cast<std::int32_t>(m_rows.size());
        // Each row as the function it stands for: named by its RPM, over
        // the abscissa. All live while they are written: the archive knows
        // an object by its address.
        std::vector<std::unique_ptr<CZuFunc>> rows;
        for (int r = 0; r < GetRowCount(); ++r) {
            auto row = std::make_unique<CZuFunc>(GetRowName(r), GetPointCount(), nullptr, GetKind());
            for (int j = 0; j < GetPointCount(); ++j) {
                row->DataIndex(j) = m_abscissa[static_cast<std::size_t>(j)];
                row->DataValue(j) = GetValue(r, j);
            }
            ar.WriteObject(row.get());
            rows.push_back(std::move(row));
        }
        return;
    }
    BYTE version = 0;
    ar >> version; // every version reads alike
    CMElement::Serialize(ar);
    // Fills a local vector and swaps it in at the end, so the target is not left half read.
    auto readDoubles = [&ar](std::vector<double>& values) {
        std::int32_t n = 0;
        ar >> n;
        if (n < 0)
            ar.Fail(CArchiveException::badIndex, QStringLiteral("A negative count"));
        ar.CheckCount(static_cast<quint64>(n), sizeof(double));
        std::vector<double> read(static_cast<std::size_t>(n));
        for (double& v : read)
            ar >> v;
        values.swap(read);
    };
    // Abscissa, RPMs and rows are gathered in locals, so a failure up to the takeover leaves the
    // old table in place. The element part has already been read into the object by then.
    std::vector<double> abscissa;
    readDoubles(abscissa);
    std::vector<double> rpms;
    readDoubles(rpms);
    std::int32_t count = 0;
    ar >> count;
    if (count < 0)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("A negative row count"));
    // One RPM per row: the rows are found and written by their RPMs.
    if (static_cast<std::size_t>(count) != rpms.size())
        ar.Fail(CArchiveException::badIndex,
                Sprintf(QStringLiteral("An RPM spectra set holds %d RPMs for %d rows"), {static_cast<int>(rpms.size()), count}));
    ar.CheckCount(static_cast<quint64>(count), 2);
    std::vector<std::unique_ptr<CZuFunc>> rows;
    for (std::int32_t i = 0; i < count; ++i) {
        // The element reader makes this set the row's owner: rows are not
        // children, so it is cleared again.
        std::unique_ptr<CZuFunc> row(static_cast<CZuFunc*>(ReadOwnedElement(ar, RUNTIME_CLASS(CZuFunc))));
        row->SetOwner(nullptr);
        // Every row holds a value for each abscissa point.
        if (row->GetDataCount() < static_cast<int>(abscissa.size()))
            ar.Fail(CArchiveException::badIndex,
                    Sprintf(QStringLiteral("A row of an RPM spectra set holds %d of its %d points"),
                            {row->GetDataCount(), static_cast<int>(abscissa.size())}));
        rows.push_back(std::move(row));
    }
    // Everything was read: take it over.
    RemoveAllRows();
    // The old rows had to go first, as their blocks were sized by the old point count. The new
    // abscissa must be in place before AddRpmData sizes the new ones; values of a row beyond it
    // are dropped there.
    m_abscissa = std::move(abscissa);
    for (std::size_t r = 0; r < rows.size(); ++r)
        AddRpmData(rpms[r], rows[r].release());
}

void CTlxRpmData::WriteText(CStdioFile& file) const
{
    QString line;
    // The leading tab leaves the first field empty, above the RPM column; ReadText therefore
    // starts at field 1.
    for (double x : m_abscissa)
        line += Sprintf(QStringLiteral("\t%g"), {x});
    file.WriteString(line + QStringLiteral("\n"));
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        line = number_text::GridText(m_rpms[r]);
        for (int j = 0; j < GetPointCount(); ++j)
            line += Sprintf(QStringLiteral("\t%g"), {GetValue(static_cast<int>(r), j)});
        file.WriteString(line + QStringLiteral("\n"));
    }
}

void CTlxRpmData::ReadText(CStdioFile& file)
{
    // The abscissa may go before the rows because RemoveAllRows drops the store whole; FreeRow
    // would work out a wrong size from an empty abscissa.
    m_abscissa.clear();
    RemoveAllRows();
    QString line;
    if (!file.ReadString(line))
        return;
    const QStringList head = line.split(u'\t');
    for (qsizetype k = 1; k < head.size(); ++k)
        m_abscissa.push_back(number_text::LeadingDouble(head[k]));
    if (m_abscissa.empty())
        return;
    while (file.ReadString(line) && !line.isEmpty()) {
        const QStringList fields = line.split(u'\t');
        const int row = AppendRow(number_text::LeadingDouble(fields[0]));
        // With two points, a line of 1000, 50, 60 and 70 stores 50 and 60 and ignores the 70.
        for (int j = 0; j < GetPointCount() && j + 1 < fields.size(); ++j)
            SetValue(row, j, number_text::LeadingDouble(fields[j + 1]));
    }
}
