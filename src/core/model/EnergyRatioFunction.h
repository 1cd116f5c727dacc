#pragma once
// Two small function elements of the hybrid SEA method: the energy ratio of
// an ordered subsystem pair over the bands, and the ranked dominant energy
// paths of a target subsystem per band.
#include "core/elements/ZuFunc.h"

#include <memory>
#include <vector>

class CHSEAPath;

class CEnergyRatioFunction : public CZuFunc {
    DECLARE_SERIAL(CEnergyRatioFunction)
public:
    static constexpr int kKind = ElementKind::EnergyRatio;

    CEnergyRatioFunction() = default;
    CEnergyRatioFunction(const QString& name, const QString& first, const QString& second, int points,
                         CMElement* owner, int kind);

    const QString& GetFirstSubsystem() const { return m_strFirst; }
    const QString& GetSecondSubsystem() const { return m_strSecond; }

    // The function block, then "<first>\t<second>{\t<value>}".
    int Export(CStdioFile& file) override;
    // Reads both; missing value fields give 0. 0 on an empty pair line.
    int Import(CStdioFile& file) override;

    // One data column: (0, 0) the name, (0, c) "Spectrum", (r, 0) the band
    // label of point r-1, (r, c) the value in scientific notation, "---" for
    // a value of 0 or below.
    QString GetTableCellData(int row, int col, int curve, int format) const override;

    // The function part, then the first and second subsystem names.
    void Serialize(CArchive& ar) override;

private:
    QString m_strFirst;
    QString m_strSecond;
};

class CHSEADominantPathData : public CZuFuncElement {
    DECLARE_SERIAL(CHSEADominantPathData)
public:
    static constexpr int kKind = ElementKind::DominantPaths;
    // Upper bound of paths per band read from an archive.
    static constexpr DWORD kMaxPathsPerBand = 10000;

    CHSEADominantPathData();
    CHSEADominantPathData(const QString& target, int bandCount, UINT pathsPerBand, CMElement* owner);
    ~CHSEADominantPathData() override;

    const QString& GetTargetSubsystem() const { return m_strTarget; }
    UINT GetPathsPerBand() const { return m_nPathsPerBand; }

    // Appends a node to the path at (band, rank); nothing out of range.
    void AddPathNode(UINT band, UINT rank, const QString& name, const double& value);
    // 0 out of range.
    UINT GetPathNodeCount(UINT band, UINT rank) const;
    // Node i of a path; empty text, respectively 0, out of range.
    QString GetPathNodeName(UINT band, UINT rank, UINT i) const;
    double GetPathNodeValue(UINT band, UINT rank, UINT i) const;
    // The largest node count of the band's paths.
    UINT GetMaxNodeCount(UINT band) const;

    // The table of one band (curve = band): per shown rank a column of
    // names and a column of net powers. The column count of a band is
    // GetBandColCount; the table interface's count is the largest of them
    // (cells beyond a band's columns are empty).
    int GetBandColCount(int band) const { return 2 * ShownRanks(band) + 1; }
    QString GetTableCellData(int row, int col, int curve, int format) const override;
    int GetTableRowCount(int curve) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override { return GetDataCount(); }
    QString GetFreqIndicator(int curve) const override;
    void GetSelection(int row, int col, int curve, CZuSubsystemTable& table) const override;
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;

    // The function-element part, the target, the paths per band, then every
    // path of every band as an object.
    void Serialize(CArchive& ar) override;

private:
    CHSEAPath* PathAt(UINT band, UINT rank) const;
    // The ranks shown: those before the first path holding the end node.
    int ShownRanks(int band) const;
    void Allocate(int bands, UINT perBand);

    std::vector<std::vector<std::unique_ptr<CHSEAPath>>> m_paths;
    UINT m_nPathsPerBand = 0;
    QString m_strTarget;
};

namespace PathIds {
constexpr UINT DominantPathsName = 7023; // target subsystem
constexpr UINT PathEnd = 6058;           // node name that ends the shown ranks
} // namespace PathIds
