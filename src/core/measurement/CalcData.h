#pragma once
// The working tree of one RPM point's calculation, one level each below a
// calculation project: per measured subsystem a CCalcExcit, per repeat a
// CCalcDataSet, per channel a CCalcData. Each mirrors a measurement element
// (same name and kind) and keeps a pointer to it. A channel takes its raw
// block, transforms it, integrates acceleration to velocity and forms band
// and order values; the subsystem averages them over repeats and local
// points. The tree is transient and never stored.
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"

#include <complex>
#include <limits>
#include <vector>

class CCalcProject;
class CExcitation;
class CExpData;
class CExpDataSet;
class CExpProject;

namespace CalcValues {
// A value that cannot be given.
constexpr float kMissing = -std::numeric_limits<float>::max();
} // namespace CalcValues

class CCalcData : public CMElement, public IDataWriter {
    DECLARE_DYNAMIC(CCalcData)
public:
    CCalcData(CExpData* source, CMElement* owner);
    ~CCalcData() override;

    CExpData* GetSource() const { return m_pSource; }
    // The calculation project three levels up, or null.
    CCalcProject* GetCalcProject() const;

    BOOL LoadRawData();
    BOOL CalcFFT();
    BOOL Integrate();
    BOOL CalcBandValues();
    BOOL CalcOrderValues();
    BOOL ClearResults();

    // 1 for the pulse signal, else the local-point flag of the source.
    int IsLocalPointEnabled() const;

    int GetLineCount() const { return m_nLineCount; }
    float GetLineSpacing() const { return m_fLineSpacing; }
    int GetRawCount() const { return static_cast<int>(m_raw.size()); }
    const std::vector<float>& GetRawData() const { return m_raw; }
    const std::vector<float>& GetBandValues() const { return m_bandValues; }
    int GetBandCount() const { return static_cast<int>(m_bandValues.size()); }
    const std::vector<float>& GetOrderValues() const { return m_orderValues; }
    int GetOrderCount() const { return static_cast<int>(m_orderValues.size()); }
    const std::vector<float>& GetOrderWidthFactors() const { return m_orderWidths; }
    int GetOrderWidthFactorCount() const { return static_cast<int>(m_orderWidths.size()); }
    double GetLineFrequency(int i) const { return i * static_cast<double>(m_fLineSpacing); }
    // Line i as (part 1, part 2); 0 for a line that is not held.
    std::complex<double> GetLine(int i) const;
    void SetLine(int i, std::complex<double> value);
    // sqrt(2 x sum of |X|^2) over the lines first .. first + count - 1: the
    // RMS value of those lines; kMissing when the lines are not all held.
    float GetBandValue(int first, int count) const;

    // Sets a spectrum directly (tests and dumps): the lines and spacing.
    void SetSpectrum(std::vector<float> part1, std::vector<float> part2, int lineCount, float spacing);
    // Sets the band values directly (tests).
    void SetBandValues(std::vector<float> values) { m_bandValues = std::move(values); }

    int WriteData(CStdioFile* file, const QString& option) override;

private:
    CExpData* m_pSource;
    int m_nLineCount = 0;
    float m_fLineSpacing = 0.0f;
    int m_nSpectrumState = 0;
    std::vector<float> m_raw;
    std::vector<float> m_part1;
    std::vector<float> m_part2;
    std::vector<float> m_bandValues;
    std::vector<float> m_orderValues;
    std::vector<float> m_orderWidths;
};

class CCalcDataSet : public CMElement {
    DECLARE_DYNAMIC(CCalcDataSet)
public:
    CCalcDataSet(CExpDataSet* source, CMElement* owner);

    CExpDataSet* GetSource() const { return m_pSource; }
    // One CCalcData per child of the source data set.
    BOOL CreateData();
    // The channel steps on every child that takes part.
    BOOL LoadRawData();
    BOOL CalcFFT();
    BOOL Integrate();
    BOOL CalcBandValues();
    BOOL CalcOrderValues();
    BOOL ClearResults();

    // The children that are channels.
    CCalcData* GetData(int i) const;

private:
    CExpDataSet* m_pSource;
};

class CCalcExcit : public CMElement, public IDataWriter {
    DECLARE_DYNAMIC(CCalcExcit)
public:
    using Table = std::vector<std::vector<float>>;

    CCalcExcit(CExcitation* source, CMElement* owner);

    CExcitation* GetSource() const { return m_pSource; }
    // One CCalcDataSet (with its data) per child of the source excitation.
    BOOL CreateDataSets();

    BOOL LoadRawData();
    BOOL CalcFFT();
    BOOL Integrate();
    BOOL CalcBandValues();
    BOOL CalcOrderValues();
    // Means over the repeats per local point, then over the local points.
    BOOL CalcLPBandValues();
    BOOL CalcSubsystemBandValues();
    BOOL CalcLPOrderValues();
    BOOL CalcSubsystemOrderValues();
    BOOL ClearResults();

    // Every channel below this element, in tree order.
    void CollectData(std::vector<CCalcData*>& out) const;

    const Table& GetLPBandValues() const { return m_lpBandValues; }
    const std::vector<float>& GetSubsystemBandValues() const { return m_ssBandValues; }
    const Table& GetLPOrderValues() const { return m_lpOrderValues; }
    const std::vector<float>& GetSubsystemOrderValues() const { return m_ssOrderValues; }
    const std::vector<float>& GetOrderWidthFactors() const { return m_orderWidths; }

    int WriteData(CStdioFile* file, const QString& option) override;

private:
    template <class Step>
    BOOL ForEachSet(Step step);
    // The local points: channels of the first data set of its first
    // channel's kind. Band or order values by the getter.
    BOOL CalcLPValues(Table& out, int count, const std::vector<float>& (CCalcData::*values)() const);
    static void CalcSubsystemValues(const Table& lp, std::vector<float>& out, int count);

    CExcitation* m_pSource;
    Table m_lpBandValues;
    std::vector<float> m_ssBandValues;
    Table m_lpOrderValues;
    std::vector<float> m_ssOrderValues;
    std::vector<float> m_orderWidths;
};
