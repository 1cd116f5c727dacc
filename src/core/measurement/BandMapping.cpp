/*
 * Relates frequency bands to evenly spaced spectrum lines and to the bands of another octave
 * manager. CBandInfoManager::Build records the lines of each band, and FindBandIndex then looks up
 * a frequency in those records, so Build must run first and again after the bands or lines change.
 * COctFreqIndexMap maps source bands to target bands, and COTBandMgr finds the lines around an
 * order's frequency.
 */
#include "core/measurement/BandMapping.h"

#include "core/bands/OctaveManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

IMPLEMENT_DYNAMIC(CBandInfoList, CObject)
IMPLEMENT_DYNCREATE(COctFreqIndexMap, CObject)

namespace {

// The smallest line j in 0 .. lineCount with j x spacing >= edge (lineCount
// when no line reaches it). Line frequencies grow with j, so the lines of
// lower <= f < upper are those from FirstLineFrom(lower) up to, not
// including, FirstLineFrom(upper). The estimate edge / spacing is corrected
// with the same comparison a line-by-line walk makes.
int FirstLineFrom(double edge, double spacing, int lineCount)
{
    // NaN would pass through the estimate into an integer cast with no defined result.
    if (std::isnan(edge))
        return lineCount;
    const double estimate = std::ceil(edge / spacing);
    // The estimate is limited to 0 .. lineCount before the cast, so a huge or infinite edge cannot
    // overflow the int.
    int j = estimate <= 0.0 ? 0 : (estimate >= lineCount ? lineCount : static_cast<int>(estimate));
    // Rounding in the division can put the estimate beside the right line; these two loops settle
    // it by the product itself.
    while (j > 0 && (j - 1) * spacing >= edge)
        --j;
    while (j < lineCount && j * spacing < edge)
        ++j;
    return j;
}

} // namespace

// Exact comparison works because Build copies the centres from the same manager that FindBandIndex
// asks.
int CBandInfoList::FindCentre(double centre) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (GetData()[i].centre == centre)
            return i;
    }
    return -1;
}

BOOL CBandInfoManager::Build()
{
    m_bandInfoList.RemoveAll();
    if (!(m_dLineSpacing > 0.0) || m_nLineCount <= 0 || !m_pOctaveManager)
        return FALSE;
    const int bandCount = std::max(0, m_pOctaveManager->GetFreqCount());
    m_bandInfoList.SetSize(bandCount);
    tagBandInfo* records = m_bandInfoList.GetData();
    for (int i = 0; i < bandCount; ++i) {
        const double lower = m_pOctaveManager->GetLowerFreq(i);
        const double upper = m_pOctaveManager->GetUpperFreq(i);
        int first = FirstLineFrom(lower, m_dLineSpacing, m_nLineCount);
        int end = FirstLineFrom(upper, m_dLineSpacing, m_nLineCount);
        if (std::isnan(lower) || std::isnan(upper))
            first = end = 0; // no line compares inside such a band
        tagBandInfo& record = records[i];
        record.centre = m_pOctaveManager->GetFreq(i);
        record.firstLine = end > first ? first : -1;
        record.lineCount = end > first ? end - first : 0;
    }
    return TRUE;
}

int CBandInfoManager::FindBandIndex(double f) const
{
    if (!(m_dLineSpacing > 0.0) || m_nLineCount <= 0 || m_bandInfoList.IsEmpty() || !m_pOctaveManager)
        return -1;
    const int bandCount = m_pOctaveManager->GetFreqCount();
    for (int i = 0; i < bandCount; ++i) {
        // The lower edge belongs to the band and the upper does not, so a frequency on a shared
        // edge falls into the higher band, as in Build.
        if (m_pOctaveManager->GetLowerFreq(i) <= f && f < m_pOctaveManager->GetUpperFreq(i))
            return m_bandInfoList.FindCentre(m_pOctaveManager->GetFreq(i));
    }
    return -1;
}

BOOL COctFreqIndexMap::Build()
{
    if (!m_pSourceBands || !m_pTargetBands)
        return FALSE;
    const int sourceCount = std::max(0, m_pSourceBands->GetFreqCount());
    const int targetCount = m_pTargetBands->GetFreqCount();
    m_index.SetSize(sourceCount);
    int* index = m_index.GetData();
    for (int i = 0; i < sourceCount; ++i) {
        const double centre = m_pSourceBands->GetFreq(i);
        index[i] = -1;
        for (int j = 0; j < targetCount; ++j) {
            // Both edges are excluded here, so a centre exactly on a target edge stays unmatched
            // and is filled in below.
            if (m_pTargetBands->GetLowerFreq(j) < centre && centre < m_pTargetBands->GetUpperFreq(j)) {
                index[i] = j;
                break;
            }
        }
    }
    // Unmatched bands take the entry on their left; band 0 takes band 1's
    // own match (which may be none).
    for (int i = 0; i < sourceCount; ++i) {
        // Going left to right lets a match spread over a run of gaps: 3, -1, -1 becomes 3, 3, 3.
        if (index[i] != -1)
            continue;
        if (i > 0)
            index[i] = index[i - 1];
        else if (sourceCount > 1)
            index[0] = index[1];
    }
    return TRUE;
}

// Widens a window around the order's frequency until it holds a line, and returns the multiple of
// width needed. Example: order 2, factor 1 and 1500 RPM give 50 Hz; with spacing 4 and width 1 the
// fourth window, 48 to 52, is the first with a line (12), so the result is 4. Invalid input gives
// 0 with the outputs untouched; 100 means that 99 windows held none.
double COTBandMgr::FindOrderLines(double order, float factor, double rpm, double width, int* first, int* count) const
{
    if (!(m_dLineSpacing > 0.0) || !(m_dLineCount > 0.0) || !(order >= 0.0) || !(rpm > 0.0) || !(width > 0.0) ||
        !first || !count)
        return 0.0;
    const int lineCount = GetLineCount();
    *first = 0;
    *count = 0;
    const double fo = rpm * order * static_cast<double>(factor) * (1.0 / 60.0);
    for (int k = 1; k < 100; ++k) {
        const double lower = fo - k * width / 2.0;
        const double upper = fo + k * width / 2.0;
        const double quotient = lower / m_dLineSpacing;
        const double start = quotient < 0.0 ? 0.0 : std::ceil(quotient);
        const int j0 = start >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(start);
        *first = j0;
        *count = 0;
        for (int j = j0; j < lineCount; ++j) {
            const double f = j * m_dLineSpacing;
            if (f < lower || f >= upper)
                break;
            ++*count;
        }
        if (*count > 0)
            return k;
    }
    return 100.0;
}
