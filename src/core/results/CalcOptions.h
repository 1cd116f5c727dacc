#pragma once
// The settings with which measured time signals become band levels: the
// pre-filter cut-off and data window of the FFT, the FFT line count, the
// frequency step of the band-averaging page, the engine orders to track
// with the width of their bands, and per measured subsystem the local
// points that take part.
#include "core/elements/ArrayEx.h"
#include "platform/Object.h"

#include <QString>

class CArchive;

// The engine orders to track (1 = first engine order; fractional orders
// are allowed). Written as a version byte, a 32-bit count and the orders.
class COrderList : public CObject, public CArrayEx<double, double> {
    DECLARE_DYNAMIC(COrderList)
public:
    // Two orders closer than this are the same order (2^-23).
    static constexpr double kTolerance = 1.1920928955078125e-07;

    COrderList() = default;
    COrderList(std::initializer_list<double> orders) : CArrayEx<double, double>(orders) {}
    COrderList(const COrderList& other) : CObject(other), CArrayEx<double, double>(other) {}
    COrderList& operator=(const COrderList& other)
    {
        CArrayEx<double, double>::operator=(other);
        return *this;
    }
    ~COrderList() override = default;

    // The index of the first order within the tolerance of order, or -1.
    int Find(double order) const;
    // Ascending, by exchanging out-of-order pairs.
    void Sort();
    // Equal counts and every pair within the tolerance.
    bool operator==(const COrderList& other) const;
    bool operator!=(const COrderList& other) const { return !(*this == other); }

    // Loading checks the count against the bytes that are left.
    void Serialize(CArchive& ar) override;
};

CArchive& operator<<(CArchive& ar, COrderList& list);
CArchive& operator>>(CArchive& ar, COrderList& list);

// One measured subsystem's name with one flag per local point: 1 when the
// point takes part in calculations and averages, 0 when it is left out.
class CSubsystemLPInfo : public CObject {
    DECLARE_SERIAL(CSubsystemLPInfo)
public:
    CSubsystemLPInfo() = default;
    // n > 0: n flags, all 1.
    explicit CSubsystemLPInfo(int n);
    CSubsystemLPInfo(const CSubsystemLPInfo& other) : CObject(other), m_strName(other.m_strName), m_flags(other.m_flags) {}
    CSubsystemLPInfo& operator=(const CSubsystemLPInfo& other);
    ~CSubsystemLPInfo() override = default;

    void SetName(const QString& name) { m_strName = name; }
    const QString& GetName() const { return m_strName; }
    // Resizes the flags to n and sets every one to 1.
    void SetLPCount(int n);
    int GetLPCount() const { return m_flags.GetSize(); }
    // Flags by index 0 .. count - 1 (another index throws std::out_of_range).
    void SetLPFlag(int i, int value) { m_flags.SetAt(i, value); }
    int GetLPFlag(int i) const { return m_flags.GetAt(i); }
    void SetAllLPFlags();

    // Same name, same flag count and every flag equal.
    bool operator==(const CSubsystemLPInfo& other) const;
    bool operator!=(const CSubsystemLPInfo& other) const { return !(*this == other); }

    // The name, then the flags (a count, then 32-bit integers).
    void Serialize(CArchive& ar) override;

private:
    QString m_strName;
    CArrayEx<int, int> m_flags;
};

// The local-point entries of the measured subsystems, held by value; written
// as a count, then each entry in place.
class CSubsystemLPInfoList : public CArrayEx<CSubsystemLPInfo> {
public:
    // The index of the first entry with exactly that name; -1 when none or
    // for a null name.
    int FindByName(const QString& name) const;
};

class CCalcOptions : public CObject {
    DECLARE_SERIAL(CCalcOptions)
public:
    // The settings-store value of the default window type.
    static constexpr const char* kWindowTypeValue = "DAQ_DataWindowing";
    // The most orders 1 .. n an old archive may ask for.
    static constexpr std::int32_t kMaxImplicitOrders = 10000;

    CCalcOptions();
    CCalcOptions(const CCalcOptions& other);
    CCalcOptions& operator=(const CCalcOptions& other);
    ~CCalcOptions() override = default;

    float GetHighPassFrequency() const { return m_fHighPassFrequency; }
    void SetHighPassFrequency(float v) { m_fHighPassFrequency = v; }
    int GetWindowType() const { return m_nWindowType; }
    void SetWindowType(int v) { m_nWindowType = v; }
    float GetOTBandWidth() const { return m_fOTBandWidth; }
    void SetOTBandWidth(float v) { m_fOTBandWidth = v; }
    float GetFrequencyStep() const { return m_fFrequencyStep; }
    void SetFrequencyStep(float v) { m_fFrequencyStep = v; }
    float GetLineCount() const { return m_fLineCount; }
    void SetLineCount(float v) { m_fLineCount = v; }
    COrderList* GetOrderList() { return &m_orderList; }
    const COrderList* GetOrderList() const { return &m_orderList; }
    // Copies the orders of the list.
    void SetOrderList(const COrderList& list) { m_orderList = list; }
    CSubsystemLPInfoList* GetSubsystemLPInfoList() { return &m_lpInfoList; }
    const CSubsystemLPInfoList* GetSubsystemLPInfoList() const { return &m_lpInfoList; }

    // "DAQ_DataWindowing" of the settings store; 0 when the store does not
    // open or the value is missing.
    static int GetDefaultWindowType();
    // Writes this record's window type as the default; FALSE on failure.
    BOOL SaveDefaultWindowType() const;

    // Schema 8; older schemas are read as they were written.
    void Serialize(CArchive& ar) override;

private:
    float m_fHighPassFrequency = 20.0f;
    std::int32_t m_nWindowType = 0;
    float m_fOTBandWidth = 50.0f;
    float m_fFrequencyStep = 62.5f;
    float m_fLineCount = 800.0f;
    CSubsystemLPInfoList m_lpInfoList;
    COrderList m_orderList{1.0, 2.0, 3.0, 4.0};
};
