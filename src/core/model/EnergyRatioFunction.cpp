#include "core/model/EnergyRatioFunction.h"

#include "core/results/HSEAPath.h"
#include "core/results/ResultText.h"
#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "core/model/ModelText.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QRect>
#include <QTextStream>


IMPLEMENT_SERIAL(CEnergyRatioFunction, CZuFunc, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHSEADominantPathData, CZuFuncElement, VERSIONABLE_SCHEMA | 1)

// ---------------------------------------------------------------------------
// Energy ratio

CEnergyRatioFunction::CEnergyRatioFunction(const QString& name, const QString& first, const QString& second,
                                           int points, CMElement* owner, int kind)
    : CZuFunc(name, points, owner, kind), m_strFirst(first), m_strSecond(second)
{
}

int CEnergyRatioFunction::Export(CStdioFile& file)
{
    if (!CZuFuncElement::Export(file))
        return 0;
    QString line = Sprintf(QStringLiteral("%s\t%s"), {m_strFirst, m_strSecond});
    for (int i = 0; i < GetDataCount(); ++i)
        line += Sprintf(QStringLiteral("\t%g"), {DataValue(i)});
    file.WriteString(line + QLatin1Char('\n'));
    return 1;
}

int CEnergyRatioFunction::Import(CStdioFile& file)
{
    try {
        if (!CZuFuncElement::Import(file))
            return 0;
        QString line;
        if (!file.ReadString(line) || line.isEmpty())
            return 0;
        const QStringList f = ModelText::SplitFields(line);
        m_strFirst = f.value(0);
        m_strSecond = f.value(1);
        for (int i = 0; i < GetDataCount(); ++i)
            DataValue(i) = ModelText::FieldNumber(f, 2 + i);
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

QString CEnergyRatioFunction::GetTableCellData(int row, int col, int curve, int format) const
{
    if (row < 0 || col < 0 || row >= GetTableRowCount(curve) || col >= GetTableColCount(row) ||
        curve >= GetTableFreqCount())
        return QString();
    if (row == 0)
        return col == 0 ? GetName() : QStringLiteral("Spectrum");
    if (col == 0)
        return CGfxUtil::GetManipulatedFrequencyString(DataIndex(row - 1));
    const double v = DataValue(row - 1);
    if (v <= 0.0)
        return QStringLiteral("---");
    QString text;
    return CGfxUtil::SciFormat(text, v, format);
}

void CEnergyRatioFunction::Serialize(CArchive& ar)
{
    CZuFunc::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strFirst << m_strSecond;
    else
        ar >> m_strFirst >> m_strSecond;
}

// ---------------------------------------------------------------------------
// Dominant paths

CHSEADominantPathData::CHSEADominantPathData()
{
    SetKind(kKind);
    SetTableDataType(1);
}

CHSEADominantPathData::CHSEADominantPathData(const QString& target, int bandCount, UINT pathsPerBand,
                                             CMElement* owner)
    : CZuFuncElement(target, bandCount, owner, kKind), m_nPathsPerBand(pathsPerBand), m_strTarget(target)
{
    SetTableDataType(1);
    SetName(FormatResString(PathIds::DominantPathsName, {target}));
    Allocate(bandCount, pathsPerBand);
}

CHSEADominantPathData::~CHSEADominantPathData() = default;

void CHSEADominantPathData::Allocate(int bands, UINT perBand)
{
    m_paths.clear();
    m_paths.resize(static_cast<std::size_t>(std::max(bands, 0)));
    for (auto& band : m_paths) {
        band.reserve(perBand);
        for (UINT r = 0; r < perBand; ++r)
            band.push_back(std::make_unique<CHSEAPath>());
    }
}

CHSEAPath* CHSEADominantPathData::PathAt(UINT band, UINT rank) const
{
    if (band >= m_paths.size() || rank >= m_paths[band].size())
        return nullptr;
    return m_paths[band][rank].get();
}

void CHSEADominantPathData::AddPathNode(UINT band, UINT rank, const QString& name, const double& value)
{
    if (CHSEAPath* p = PathAt(band, rank))
        p->AddStep(name, value);
}

UINT CHSEADominantPathData::GetPathNodeCount(UINT band, UINT rank) const
{
    const CHSEAPath* p = PathAt(band, rank);
    return p != nullptr ? static_cast<UINT>(p->GetStepCount()) : 0;
}

QString CHSEADominantPathData::GetPathNodeName(UINT band, UINT rank, UINT i) const
{
    const CHSEAPath* p = PathAt(band, rank);
    return p != nullptr ? p->GetStepName(static_cast<int>(i)) : QString();
}

double CHSEADominantPathData::GetPathNodeValue(UINT band, UINT rank, UINT i) const
{
    const CHSEAPath* p = PathAt(band, rank);
    return p != nullptr ? p->GetStepValue(static_cast<int>(i)) : 0.0;
}

UINT CHSEADominantPathData::GetMaxNodeCount(UINT band) const
{
    UINT most = 0;
    for (UINT r = 0; r < m_nPathsPerBand; ++r)
        most = std::max(most, GetPathNodeCount(band, r));
    return most;
}

int CHSEADominantPathData::ShownRanks(int band) const
{
    if (band < 0 || static_cast<std::size_t>(band) >= m_paths.size())
        return 0;
    const QString end = ResString(PathIds::PathEnd);
    const UINT b = static_cast<UINT>(band);
    for (UINT r = 0; r < m_nPathsPerBand; ++r) {
        for (UINT i = 0; i < GetPathNodeCount(b, r); ++i) {
            if (GetPathNodeName(b, r, i) == end)
                return static_cast<int>(r);
        }
    }
    return static_cast<int>(m_nPathsPerBand);
}

int CHSEADominantPathData::GetTableRowCount(int curve) const
{
    if (curve < 0 || curve >= GetDataCount())
        return 0;
    return static_cast<int>(GetMaxNodeCount(static_cast<UINT>(curve))) + 2;
}

int CHSEADominantPathData::GetTableColCount(int /*row*/) const
{
    int most = 1;
    for (int b = 0; b < GetDataCount(); ++b)
        most = std::max(most, GetBandColCount(b));
    return most;
}

QString CHSEADominantPathData::GetFreqIndicator(int curve) const
{
    if (curve < 0 || curve >= GetDataCount())
        return QString();
    return CGfxUtil::GetManipulatedFrequencyString(DataIndex(curve));
}

QString CHSEADominantPathData::GetTableCellData(int row, int col, int curve, int format) const
{
    if (curve < 0 || curve >= GetDataCount() || row < 0 || col < 0 || row >= GetTableRowCount(curve) ||
        col >= GetBandColCount(curve))
        return QString();
    const UINT band = static_cast<UINT>(curve);
    if (row == 0) {
        if (col == 0)
            return GetFreqIndicator(curve) + QStringLiteral("Hz");
        if (col % 2 == 1)
            return Sprintf(QStringLiteral("Rank #%d"), {(col + 1) / 2});
        return QStringLiteral("Net Power (W)");
    }
    if (col == 0)
        return Sprintf(QStringLiteral("%d"), {row});
    if (col % 2 == 1) {
        if (row == 1)
            return m_strTarget;
        const UINT rank = static_cast<UINT>((col - 1) / 2);
        const UINT node = static_cast<UINT>(row - 2);
        return node < GetPathNodeCount(band, rank) ? GetPathNodeName(band, rank, node) : QString();
    }
    const UINT rank = static_cast<UINT>(col / 2 - 1);
    const UINT node = static_cast<UINT>(row - 1);
    if (node >= GetPathNodeCount(band, rank))
        return QString();
    QString text;
    return CGfxUtil::SciFormat(text, GetPathNodeValue(band, rank, node), format);
}

void CHSEADominantPathData::GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const
{
    const QString text = GetTableCellData(row, col, curve, 3);
    if (!text.isEmpty() && table.GetIndex(text) < 0)
        table.Add(text);
}

void CHSEADominantPathData::CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const
{
    auto writeBand = [&](int band, int top, int bottom, int left, int right) {
        if (header) {
            out << GetTableCellData(0, 0, band, 3);
            for (int c = left; c <= right; ++c)
                out << '\t' << GetTableCellData(0, c, band, 3);
            out << "\r\n";
        }
        for (int r = top; r <= bottom; ++r) {
            if (header)
                out << GetTableCellData(r, 0, band, 3) << '\t';
            for (int c = left; c <= right; ++c) {
                if (c > left)
                    out << '\t';
                out << GetTableCellData(r, c, band, 3);
            }
            out << "\r\n";
        }
    };
    if (selection != nullptr) {
        const result_text::CopiedCells cells =
            result_text::CopiedCellsOf(selection, GetTableRowCount(curve), GetBandColCount(curve));
        writeBand(curve, cells.firstRow, cells.lastRow, cells.firstCol, cells.lastCol);
        return;
    }
    for (int b = 0; b < GetDataCount(); ++b) {
        if (b > 0)
            out << "\r\n";
        writeBand(b, 1, GetTableRowCount(b) - 1, 1, GetBandColCount(b) - 1);
    }
}

void CHSEADominantPathData::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        m_paths.clear();
    CZuFuncElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strTarget << static_cast<DWORD>(m_nPathsPerBand);
        for (const auto& band : m_paths)
            for (const auto& p : band)
                ar.WriteObject(p.get());
        return;
    }
    DWORD perBand = 0;
    ar >> m_strTarget >> perBand;
    // Every path takes at least a two-byte tag.
    ar.CheckCount(static_cast<quint64>(GetDataCount()) * perBand, 2);
    if (perBand > kMaxPathsPerBand)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("paths per band"));
    m_nPathsPerBand = perBand;
    std::vector<std::vector<std::unique_ptr<CHSEAPath>>> paths(static_cast<std::size_t>(GetDataCount()));
    for (auto& band : paths) {
        for (DWORD r = 0; r < perBand; ++r) {
            std::unique_ptr<CHSEAPath> path = ar.ReadOwned<CHSEAPath>();
            band.push_back(path ? std::move(path) : std::make_unique<CHSEAPath>());
        }
    }
    m_paths = std::move(paths);
}
