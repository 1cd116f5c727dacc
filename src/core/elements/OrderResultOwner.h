#pragma once
// An element whose multi-vector tables directly below it hold one entry per
// engine order, each over RPM values (the comparisons hung under an
// order-tracking result). Such a table finds it as its owner and weights a
// cell at the order's frequency order x RPM x gear factor / 60.
class IOrderResultOwner {
public:
    virtual ~IOrderResultOwner() = default;
    // The gear factor of the order frequencies of the tables below.
    virtual float GetOrderGearFactor() const = 0;
};
