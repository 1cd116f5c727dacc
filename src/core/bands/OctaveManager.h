#pragma once
// Band sets: the standard octave and one-third-octave series, and explicit
// band lists.
//
// Standard bands (band types 0 and 1, see BandType in FreqInfo.h) have the
// exact IEC 61260-1 base-ten edges: with G = 10^(3/10) and b bands per
// octave, the exact centre of band x is 1000 * G^(x/b) Hz and its edges are
// that centre times G^(-1/2b) and G^(+1/2b). The centre a band set gives
// (GetFreq) and its label are the nominal ISO 266 values (..., 800, 1000,
// 1250, 1600, 2000, ...). The series run from 1 Hz to 40 kHz (one-third
// octave) and from 1 Hz to 31.5 kHz (octave); a set made from
// (type, lowest, highest) holds the bands whose nominal centre lies in
// [lowest, highest]. Any other band type gives an empty set of that type.
#include "core/bands/FreqInfo.h"
#include "platform/Object.h"

#include <QString>

class CArchive;

class COctaveManager : public CObject {
    DECLARE_DYNAMIC(COctaveManager)
public:
    // An empty set of band type none.
    COctaveManager();
    COctaveManager(int bandType, double lowestFreq, double highestFreq);
    COctaveManager(const COctaveManager&) = default;
    COctaveManager& operator=(const COctaveManager&) = default;
    ~COctaveManager() override = default;

    virtual int GetFreqCount() const;
    // The band label (the nominal centre as text); empty out of range.
    virtual QString GetFreqAsString(int i) const;
    // The centre of band i; 0 out of range (as the edges and width).
    virtual double GetFreq(int i) const;
    virtual double GetLowerFreq(int i) const;
    virtual double GetUpperFreq(int i) const;
    virtual double GetBandWidth(int i) const;
    // The first band with lower <= f < upper, or -1.
    virtual int GetIndex(double f) const;
    // The band type code of the set (0..255).
    virtual int GetDomainType() const;

    // Band i, or null when out of range.
    const CFreqInfo* GetFreqInfo(int i) const { return m_freqInfoList.At(i); }
    const CFreqInfoList& GetFreqInfoList() const { return m_freqInfoList; }

    // Bands per octave of a standard band type (3 or 1), 0 for other types.
    static int BandsPerOctave(int bandType);
    // The label text of a band centre or other frequency: whole numbers from
    // 1000 up, otherwise four significant digits ("31.5", "93.64", "1250").
    static QString FormatFreqLabel(double f);
    // The nominal ISO 266 centre of third-octave index k (k = 0: 1000 Hz,
    // k = 1: 1250 Hz, k = -1: 800 Hz, ...).
    static double NominalThirdOctaveFreq(int k);

protected:
    // Replaces the bands by the standard series of that type in the range.
    void BuildStandardBands(int bandType, double lowestFreq, double highestFreq);

    int m_domainType;
    CFreqInfoList m_freqInfoList;
};

// An explicit band list with the operations of COctaveManager, copyable,
// comparable and written in place into an archive (no object tag):
//   WORD   format version (1)
//   BYTE   domain type of the set
//   count  number of bands (WORD, or 0xFFFF then DWORD)
//   per band: double centre, double lower, double upper, BYTE domain type
class COctaveManagerEx : public COctaveManager {
    DECLARE_SERIAL(COctaveManagerEx)
public:
    // An empty list of domain type none.
    COctaveManagerEx();
    // An empty list of that domain type.
    explicit COctaveManagerEx(int domainType);
    // The standard bands of that type in the range.
    COctaveManagerEx(int bandType, double lowestFreq, double highestFreq);
    // The bands of a band set.
    explicit COctaveManagerEx(const COctaveManager& source);
    COctaveManagerEx(const COctaveManagerEx& source);
    ~COctaveManagerEx() override = default;

    COctaveManagerEx& operator=(const COctaveManagerEx& source);
    COctaveManagerEx& operator=(const COctaveManager& source);

    // Same domain type and the same bands in the same order.
    bool operator==(const COctaveManagerEx& other) const;
    bool operator!=(const COctaveManagerEx& other) const { return !(*this == other); }

    // Appends a band; gives its index.
    int AddFreqInfo(double centre, double lower, double upper, int domainType);
    int AddFreqInfo(const CFreqInfo& info);
    // Removes band i; FALSE when i is out of range.
    BOOL RemoveFreqInfo(int i);
    void RemoveAllFreqInfo() { m_freqInfoList.RemoveAll(); }

    using COctaveManager::GetFreqInfo;
    using COctaveManager::GetFreqInfoList;
    CFreqInfo* GetFreqInfo(int i) { return m_freqInfoList.At(i); }
    CFreqInfoList& GetFreqInfoList() { return m_freqInfoList; }

    void SetDomainType(int domainType) { m_domainType = BandType::Normalize(domainType); }

    // Writes or reads the list in place; a load replaces the list only when
    // the whole list was read.
    void Serialize(CArchive& ar) override;

    static constexpr WORD kFormatVersion = 1;
};
