#pragma once
// Engine speeds found on a pulse signal: one record per RPM point or per
// pulse interval, in ascending time order. The lists are never stored.
#include <cstddef>
#include <vector>

// An RPM point on whole samples.
struct tagIRPMINFO {
    int rpm = 0;   // engine speed
    int start = 0; // first sample of the block
    int count = 0; // samples in the block
};

// An instantaneous RPM between two pulses.
struct tagFRPMINFO {
    double rpm = 0.0;   // engine speed
    double start = 0.0; // position of the first pulse in samples (fractional)
    int count = 0;      // samples from the first pulse to the next
};

// An ordered list of records with the list operations its users need.
template <class RECORD>
class CRPMInfoList {
public:
    int GetCount() const { return static_cast<int>(m_records.size()); }
    bool IsEmpty() const { return m_records.empty(); }
    void AddTail(const RECORD& record) { m_records.push_back(record); }
    void RemoveAll() { m_records.clear(); }

    // Unchecked access: 0 <= i < GetCount().
    const RECORD& operator[](int i) const { return m_records[static_cast<std::size_t>(i)]; }
    RECORD& operator[](int i) { return m_records[static_cast<std::size_t>(i)]; }
    // The record at i, or null when i is out of range.
    const RECORD* At(int i) const { return InRange(i) ? &m_records[static_cast<std::size_t>(i)] : nullptr; }
    RECORD* At(int i) { return InRange(i) ? &m_records[static_cast<std::size_t>(i)] : nullptr; }

    auto begin() { return m_records.begin(); }
    auto end() { return m_records.end(); }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    bool InRange(int i) const { return i >= 0 && i < GetCount(); }

    std::vector<RECORD> m_records;
};

class CRPMInfoListInt : public CRPMInfoList<tagIRPMINFO> {
public:
    // The first record whose RPM is exactly rpm, or null.
    const tagIRPMINFO* FindRpm(int rpm) const;
    tagIRPMINFO* FindRpm(int rpm);
};

class CRPMInfoListFloat : public CRPMInfoList<tagFRPMINFO> {};
