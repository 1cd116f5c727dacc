#include "core/bands/FreqInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

const CFreqInfo* CFreqInfoList::At(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return &m_items[static_cast<std::size_t>(i)];
}

CFreqInfo* CFreqInfoList::At(int i)
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return &m_items[static_cast<std::size_t>(i)];
}

int CFreqInfoList::Add(const CFreqInfo& info)
{
    m_items.push_back(info);
    return GetCount() - 1;
}

bool CFreqInfoList::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    m_items.erase(m_items.begin() + i);
    return true;
}

int CFreqInfoList::FindIndex(double centre) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const double f = m_items[static_cast<std::size_t>(i)].GetFreq();
        if (f == centre || std::fabs(f - centre) <= 1e-9 * std::max(std::fabs(f), std::fabs(centre)))
            return i;
    }
    return -1;
}

const CFreqInfo* CFreqInfoList::Find(double centre) const
{
    return At(FindIndex(centre));
}

void CFreqInfoList::Update()
{
    for (CFreqInfo& info : m_items) {
        if (info.GetLowerFreq() > info.GetUpperFreq()) {
            const double lower = info.GetUpperFreq();
            info.SetUpperFreq(info.GetLowerFreq());
            info.SetLowerFreq(lower);
        }
    }
}
