#pragma once
// The data-quality check of a measurement: every channel datum below the
// excitations of an element is checked for overload (peak voltage against
// the full scale of the channel's scale) and for reaching its sensor's
// measuring limit; the failing data and their data sets are listed.
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <memory>

class CExpData;
class CExpDataSet;

// The two fractions of the check, kept in the settings store.
class CExpDataCheckOption {
public:
    static constexpr const char* kInputRangeValue = "EXP_DATA_CHECK_InputRange";
    static constexpr const char* kOverLoadValue = "EXP_DATA_CHECK_OverLoad";
    static constexpr float kDefaultInputRange = 0.75f;
    static constexpr float kDefaultOverLoad = 0.95f;

    // The defaults, then the stored values that can be read.
    CExpDataCheckOption();

    BOOL Load();
    // TRUE only when both values were written.
    BOOL Save() const;

    float GetInputRangeFraction() const { return m_fInputRange; }
    void SetInputRangeFraction(float f) { m_fInputRange = f; }
    float GetOverLoadFraction() const { return m_fOverLoad; }
    void SetOverLoadFraction(float f) { m_fOverLoad = f; }

private:
    float m_fInputRange = kDefaultInputRange;
    float m_fOverLoad = kDefaultOverLoad;
};

// The data that failed one check (not owned).
class CDaqDataError {
public:
    CDaqDataError() = default;
    virtual ~CDaqDataError();

    CMElementList& GetDataList() { return m_data; }
    const CMElementList& GetDataList() const { return m_data; }

private:
    CMElementList m_data;
};

class CDaqDataCheck {
public:
    // Checks the element at once.
    explicit CDaqDataCheck(CMElement* element);
    virtual ~CDaqDataCheck();

    void Run();

    CMElement* GetElement() const { return m_pElement; }
    const CMElementList& GetErrorDataSets() const { return m_dataSets; }
    CDaqDataError* GetOverLoadErrors() const { return m_pOverLoad.get(); }
    CDaqDataError* GetInputRangeErrors() const { return m_pInputRange.get(); }

    // The full-scale limit (mV) of a channel scale: 10000 for 0.1, 1000 for
    // 1, 100 for 10, 0 for any other scale.
    static float OverLoadLimit(float scale);
    static bool IsOverLoaded(const CExpData& datum);

private:
    void Check(CExpDataSet* set, CDaqDataError& errors, bool (*fails)(const CExpData&, float), float fraction);

    CMElementList m_dataSets;
    CMElement* m_pElement;
    std::unique_ptr<CDaqDataError> m_pOverLoad;
    std::unique_ptr<CDaqDataError> m_pInputRange;
};
