#include "core/views/TlxRpmData.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuValueStore.h"
#include "platform/Archive.h"
#include "platform/Format.h"

#include <cstdlib>

IMPLEMENT_SERIAL(CTlxRpmData, CMElement, VERSIONABLE_SCHEMA | 1)

CTlxRpmData::CTlxRpmData() = default;

CTlxRpmData::CTlxRpmData(const QString& name, int points, CMElement* owner, int kind)
    : CMElement(name, owner, kind)
    , m_abscissa(static_cast<std::size_t>(std::max(points, 0)), 0.0)
{
}

CTlxRpmData::~CTlxRpmData()
{
    RemoveAllRows();
}

void CTlxRpmData::AddRpmData(double rpm, CZuFunc* row)
{
    m_rpms.push_back(rpm);
    m_rows.push_back(row);
}

void CTlxRpmData::RemoveRows(int index, int count)
{
    if (index < 0 || index >= GetRowCount() || count <= 0)
        return;
    const int end = std::min(GetRowCount(), index + count);
    for (int i = index; i < end; ++i)
        delete m_rows[static_cast<std::size_t>(i)];
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + end);
    m_rpms.erase(m_rpms.begin() + index, m_rpms.begin() + end);
}

void CTlxRpmData::RemoveAllRows()
{
    for (CZuFunc* row : m_rows)
        delete row;
    m_rows.clear();
    m_rpms.clear();
    // Rows made from now on start a new store; the old one goes with the
    // last row that uses it.
    m_store.reset();
}

double CTlxRpmData::GetValue(int row, int point) const
{
    return GetRow(row)->DataValue(point);
}

void CTlxRpmData::SetValue(int row, int point, double value)
{
    GetRow(row)->DataValue(point) = value;
}

CZuFunc* CTlxRpmData::FindRpmRow(double rpm) const
{
    for (std::size_t i = 0; i < m_rpms.size(); ++i)
        if (m_rpms[i] == rpm)
            return m_rows[i];
    return nullptr;
}

CZuFunc* CTlxRpmData::MakeRow(double rpm) const
{
    if (!m_store)
        m_store = CZuValueStore::Create();
    auto* row = new CZuFunc(Sprintf(QStringLiteral("%g"), {rpm}), 0, nullptr, GetKind(), m_store);
    SetRowIndex(*row);
    return row;
}

void CTlxRpmData::SetRowIndex(CZuFunc& row) const
{
    // The last row's index is taken over while it is the abscissa.
    if (!m_rows.empty() && m_rows.back()->GetIndexArray() == m_abscissa) {
        row.ShareIndex(*m_rows.back());
        return;
    }
    row.SetDataCount(GetPointCount());
    for (int j = 0; j < GetPointCount(); ++j)
        row.DataIndex(j) = m_abscissa[static_cast<std::size_t>(j)];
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
        for (const CZuFunc* row : m_rows)
            ar.WriteObject(row);
        return;
    }
    BYTE version = 0;
    ar >> version; // every version reads alike
    CMElement::Serialize(ar);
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
    m_abscissa = std::move(abscissa);
    m_rpms = std::move(rpms);
    for (auto& row : rows)
        m_rows.push_back(row.release());
}

void CTlxRpmData::WriteText(CStdioFile& file) const
{
    QString line;
    for (double x : m_abscissa)
        line += Sprintf(QStringLiteral("\t%g"), {x});
    file.WriteString(line + QStringLiteral("\n"));
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        line = Sprintf(QStringLiteral("%g"), {m_rpms[r]});
        for (int j = 0; j < GetPointCount(); ++j)
            line += Sprintf(QStringLiteral("\t%g"), {m_rows[r]->DataValue(j)});
        file.WriteString(line + QStringLiteral("\n"));
    }
}

namespace {
double ReadNumber(const QString& field)
{
    const QByteArray bytes = field.toLatin1();
    return std::atof(bytes.constData());
}
} // namespace

void CTlxRpmData::ReadText(CStdioFile& file)
{
    m_abscissa.clear();
    RemoveAllRows();
    QString line;
    if (!file.ReadString(line))
        return;
    const QStringList head = line.split(u'\t');
    for (qsizetype k = 1; k < head.size(); ++k)
        m_abscissa.push_back(ReadNumber(head[k]));
    if (m_abscissa.empty())
        return;
    while (file.ReadString(line) && !line.isEmpty()) {
        const QStringList fields = line.split(u'\t');
        const double rpm = ReadNumber(fields[0]);
        CZuFunc* row = MakeRow(rpm);
        row->SetName(fields[0]);
        for (int j = 0; j < GetPointCount() && j + 1 < fields.size(); ++j)
            row->DataValue(j) = ReadNumber(fields[j + 1]);
        AddRpmData(rpm, row);
    }
}
