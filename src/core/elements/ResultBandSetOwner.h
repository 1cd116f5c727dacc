#pragma once
// An element whose band set the result tables below it use (an analysis
// project). A result table finds the nearest one among its owners
// (FindAnalysisBandSet, core/results/ResultHooks.h).
class COctaveManager;

class IResultBandSetOwner {
public:
    virtual ~IResultBandSetOwner() = default;
    // The band set of the tables below this element; null without one.
    virtual const COctaveManager* GetResultBandSet() const = 0;
};
