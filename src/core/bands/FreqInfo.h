#pragma once
// One frequency band (centre, lower and upper edge, domain type) and an
// ordered list of bands.
#include "platform/Types.h"

#include <cstddef>
#include <vector>

// Band type and domain type codes. A band set and each of its bands carry
// one of these codes (stored as an unsigned byte):
//   0    one-third-octave bands (IEC 61260-1, base ten; nominal ISO 266 centres)
//   1    octave bands (IEC 61260-1, base ten; nominal ISO 266 centres)
//   2    constant-width bands around an order frequency (no standard series)
//   3    user-defined bands (an explicit list)
//   255  none (a band type of -1 given to a constructor becomes 255)
namespace BandType {
constexpr int kThirdOctave = 0;
constexpr int kOctave = 1;
constexpr int kConstantWidth = 2;
constexpr int kUserDefined = 3;
constexpr int kNone = 255;

// The code as stored in a band: the low byte of the given type (-1 -> 255).
constexpr int Normalize(int type) { return static_cast<int>(static_cast<BYTE>(type)); }
} // namespace BandType

class CFreqInfo {
public:
    CFreqInfo() = default;
    CFreqInfo(double centre, double lower, double upper, int domainType)
        : m_freq(centre), m_lowerFreq(lower), m_upperFreq(upper),
          m_domainType(static_cast<BYTE>(domainType))
    {
    }

    double GetFreq() const { return m_freq; }
    double GetLowerFreq() const { return m_lowerFreq; }
    double GetUpperFreq() const { return m_upperFreq; }
    double GetBandWidth() const { return m_upperFreq - m_lowerFreq; }
    int GetDomainType() const { return m_domainType; }

    void SetFreq(double centre) { m_freq = centre; }
    void SetLowerFreq(double lower) { m_lowerFreq = lower; }
    void SetUpperFreq(double upper) { m_upperFreq = upper; }
    void SetDomainType(int type) { m_domainType = static_cast<BYTE>(type); }

    // TRUE when lower <= f < upper.
    BOOL IsContains(double f) const { return (f >= m_lowerFreq && f < m_upperFreq) ? TRUE : FALSE; }

    bool operator==(const CFreqInfo& other) const = default;

private:
    double m_freq = 0.0;
    double m_lowerFreq = 0.0;
    double m_upperFreq = 0.0;
    BYTE m_domainType = static_cast<BYTE>(BandType::kNone);
};

// The bands of a band set in their order. Owns its entries.
class CFreqInfoList {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }

    // Unchecked access; use At for an index that may be out of range.
    const CFreqInfo& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    CFreqInfo& operator[](int i) { return m_items[static_cast<std::size_t>(i)]; }
    // The band at i, or null when i is out of range.
    const CFreqInfo* At(int i) const;
    CFreqInfo* At(int i);

    // Appends a band and gives its index.
    int Add(const CFreqInfo& info);
    // Removes the band at i; false when i is out of range.
    bool RemoveAt(int i);
    void RemoveAll() { m_items.clear(); }

    // The first band whose centre is centre (to a relative 1e-9), or -1 / null.
    int FindIndex(double centre) const;
    const CFreqInfo* Find(double centre) const;

    // Puts each band's edges in order (lower <= upper); run after a list was
    // filled band by band.
    void Update();

    std::vector<CFreqInfo>::const_iterator begin() const { return m_items.begin(); }
    std::vector<CFreqInfo>::const_iterator end() const { return m_items.end(); }

    bool operator==(const CFreqInfoList& other) const = default;

private:
    std::vector<CFreqInfo> m_items;
};
