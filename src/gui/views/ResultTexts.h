#pragma once
// String ids of the texts the result windows show on their bars, lists,
// axes and context menus (each language bundle holds its own text).
#include "platform/Types.h"

namespace ResultTexts {
constexpr UINT FreqHz = 23460;     // "Freq. [Hz]"
constexpr UINT Rpm = 23461;        // "RPM"
constexpr UINT Band = 23462;       // "Band"
constexpr UINT Overall = 23463;    // "Overall"
constexpr UINT Average = 23464;    // "Average"
constexpr UINT AWeighted = 23465;  // "A"
constexpr UINT Linear = 23466;     // "Lin"
constexpr UINT Copy = 23467;       // "Copy"
constexpr UINT CopyValues = 23468; // "Copy values"
constexpr UINT Paste = 23469;      // "Paste"
constexpr UINT Undo = 23470;       // "Undo"
constexpr UINT RpmColon = 23471;   // "RPM :"
constexpr UINT OrderColon = 23472; // "Order :"
constexpr UINT FreqColon = 23473;  // "Freq :"
constexpr UINT Row = 23474;        // "Row"
constexpr UINT Column = 23475;     // "Column"
constexpr UINT Subsystem = 23476;  // "Subsystem"
constexpr UINT Order = 23477;      // "Order"
constexpr UINT BandShown = 23478;  // "Band: %s Hz"
constexpr UINT Search = 23482;     // "Search..."
constexpr UINT Options = 23483;    // "Options..."
constexpr UINT PlotAll = 23484;    // "Plot All Data"
constexpr UINT SplLinear = 23485;  // "SPL [dB] (Lin)"
} // namespace ResultTexts
