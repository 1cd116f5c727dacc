#pragma once
// Relations between the lines of an FFT spectrum, frequency bands and
// engine orders:
//   CBandInfoManager  the run of spectrum lines inside every band of a band set;
//   COctFreqIndexMap  the band of a second band set that holds each band's centre;
//   COTBandMgr        the lines around an engine order at a given RPM.
// None of them is stored; the band sets are only read.
#include "core/elements/ArrayEx.h"
#include "platform/Object.h"
#include "platform/Types.h"

class COctaveManager;
class COctaveManagerEx;

// The spectrum lines of one band.
struct tagBandInfo {
    double centre = 0.0; // centre frequency of the band as its band set gives it (Hz)
    int firstLine = 0;   // first line inside the band; -1 when none is
    int lineCount = 0;   // number of lines inside the band
};

class CBandInfoList : public CObject, public CArrayEx<tagBandInfo> {
    DECLARE_DYNAMIC(CBandInfoList)
public:
    // The index of the first record whose centre equals centre exactly, or -1.
    int FindCentre(double centre) const;

    void Serialize(CArchive& ar) override { CArrayEx<tagBandInfo>::Serialize(ar); }
};

class CBandInfoManager {
public:
    CBandInfoManager() = default;
    virtual ~CBandInfoManager() = default;

    // The bands to fill (not owned); a COctaveManagerEx may be given too.
    void SetOctaveManager(const COctaveManager* bands) { m_pOctaveManager = bands; }
    void SetLineCount(int count) { m_nLineCount = count; }
    void SetLineSpacing(double spacing) { m_dLineSpacing = spacing; }
    const COctaveManager* GetOctaveManager() const { return m_pOctaveManager; }
    int GetLineCount() const { return m_nLineCount; }
    double GetLineSpacing() const { return m_dLineSpacing; }

    // One record per band: the lines j (at j x spacing) with
    // lower <= f < upper. FALSE, with the list empty, when the spacing or
    // the line count is not > 0 or there is no band set.
    BOOL Build();
    CBandInfoList* GetBandInfoList() { return &m_bandInfoList; }
    const CBandInfoList* GetBandInfoList() const { return &m_bandInfoList; }
    // The list index of the first band with lower <= f < upper (found by
    // its centre); -1 when no band holds f or Build has not run.
    int FindBandIndex(double f) const;

private:
    int m_nLineCount = 0;
    double m_dLineSpacing = 0.0;
    const COctaveManager* m_pOctaveManager = nullptr;
    CBandInfoList m_bandInfoList;
};

class COctFreqIndexMap : public CObject {
    DECLARE_DYNCREATE(COctFreqIndexMap)
public:
    COctFreqIndexMap() = default;
    COctFreqIndexMap(const COctaveManagerEx* sourceBands, const COctaveManager* targetBands)
        : m_pSourceBands(sourceBands), m_pTargetBands(targetBands)
    {
    }

    // For every source band, the first target band with
    // lower < centre < upper (strict at both edges); an unmatched band takes
    // its left neighbour's entry, band 0 takes band 1's own match. FALSE
    // when a band set is missing.
    BOOL Build();
    CArrayEx<int>* GetIndexArray() { return &m_index; }
    const CArrayEx<int>* GetIndexArray() const { return &m_index; }

private:
    const COctaveManagerEx* m_pSourceBands = nullptr;
    const COctaveManager* m_pTargetBands = nullptr;
    CArrayEx<int> m_index;
};

class COTBandMgr {
public:
    COTBandMgr() = default;
    virtual ~COTBandMgr() = default;

    void SetLineSpacing(double spacing) { m_dLineSpacing = spacing; }
    void SetLineCount(int count) { m_dLineCount = count; }
    double GetLineSpacing() const { return m_dLineSpacing; }
    int GetLineCount() const { return static_cast<int>(m_dLineCount); }

    // The lines of a band centred on the order frequency RPM x order x
    // factor / 60, width k x width for the smallest k = 1 .. 99 that holds
    // a line; gives k (100 when none does, with count 0) and the lines in
    // first and count. 0, with first and count unchanged, when an argument
    // is out of range.
    double FindOrderLines(double order, float factor, double rpm, double width, int* first, int* count) const;

private:
    double m_dLineSpacing = 0.0;
    double m_dLineCount = 0.0;
};
