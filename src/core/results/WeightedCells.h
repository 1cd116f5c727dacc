#pragma once
// Which result tables weight their value cells: under the A-weighting option
// of the open project the RPM function tables, the multi-vector tables over
// RPM and the order-tracking tables show each value weighted at its own
// frequency; every other table shows its values as they are. A unit label
// names the weighting only over weighted cells.
class CMElement;

bool WeightsValueCells(const CMElement* table);
