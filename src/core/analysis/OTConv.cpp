/*
 * Spreads each order's energies over RPM rows and frequency bands; the band set and gear factor
 * must be set before Convert, as they decide the columns and where each value lands.
 */
#include "core/analysis/OTConv.h"

#include "core/bands/OctaveManager.h"
#include "core/common/BandHelpers.h"
#include "core/elements/ElementKinds.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"

#include <vector>

CZuOTFunc* COTConv::Convert(CMElement* element) const
{
    auto* source = dynamic_cast<CMultiVectorFunction*>(element);
    if (!source)
        return nullptr;
    // A function without an order list still converts, but no values are copied.
    const auto* withOrders = dynamic_cast<const COTMultiVecFunc*>(source);
    const COrderList orders = withOrders ? withOrders->GetOrderList() : COrderList();
    const std::vector<double>& rpms = source->GetIndexArray();
    std::vector<double> freqs;
    for (int i = 0; m_pBands && i < m_pBands->GetFreqCount(); ++i)
        freqs.push_back(m_pBands->GetFreq(i));
    const QString name = source->GetSubsystemName();
    CZuOTFunc* table = CZuOTFunc::CreateOTFunc(name, ElementKind::Energy, source->GetOwner(), name, freqs.data(),
                                               static_cast<int>(freqs.size()), rpms.data(),
                                               static_cast<int>(rpms.size()), orders, m_fGearFactor);
    if (!table)
        return nullptr;
    // Source column i belongs to order i, so the smaller count bounds the loop.
    for (int i = 0; i < orders.GetSize() && i < source->GetSubsystemCount(); ++i) {
        CZuRpmFunc* order = table->GetRpmFunc(i);
        for (int j = 0; order && j < order->GetRpmCount(); ++j) {
            // At gear factor 1, order 2 at 3000 RPM gives 2 x 3000 / 60 = 100 Hz.
            const int band = FindOrderBandIndexInt(rpms[static_cast<std::size_t>(j)], orders[i], m_fGearFactor, m_pBands);
            // A value whose frequency finds no column is dropped.
            if (band >= 0 && band < order->GetFreqCount())
                order->DataValue(j, band) = source->DataValue(j, i);
        }
    }
    return table;
}
