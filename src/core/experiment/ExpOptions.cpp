/*
 * Loads chart options from the settings store at construction and writes band type and colour back
 * on request.
 */
#include "core/experiment/ExpOptions.h"

#include "platform/Settings.h"

CExpOptions::CExpOptions()
{
    LoadFromRegistry();
}

void CExpOptions::LoadFromRegistry()
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return;
    const std::pair<const char*, int*> values[] = {
        {kGraphBandType, &m_nGraphBandType}, {kGraphColor, &m_nGraphColor}, {kInputRange, &m_nInputRange}};
    for (const auto& [name, member] : values) {
        // A stored -1 reads as missing too, so the default stays.
        const int v = reg.GetDWord(name);
        if (v != -1)
            *member = v;
    }
}

int CExpOptions::SaveGraphDefaults()
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return 0;
    // If this fails, the stored colour stays untouched.
    if (!reg.SetDWord(kGraphBandType, m_nGraphBandType))
        return 0;
    return reg.SetDWord(kGraphColor, m_nGraphColor);
}
