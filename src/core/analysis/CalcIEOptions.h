#pragma once
// The options of the input identification of an analysis project: whether a
// subsystem without measurements borrows those of its symmetric subsystem,
// and the width of the moving average over RPM of the input energies.
#include "platform/Object.h"

class CArchive;

class CCalcIEOptions : public CObject {
    DECLARE_SERIAL(CCalcIEOptions)
public:
    static constexpr double kDefaultReservedReal = 0.3321125;

    CCalcIEOptions() = default;
    CCalcIEOptions(const CCalcIEOptions& other) : CObject(other) { Copy(other); }
    CCalcIEOptions& operator=(const CCalcIEOptions& other)
    {
        Copy(other);
        return *this;
    }
    ~CCalcIEOptions() override = default;

    void Copy(const CCalcIEOptions& other);

    // Stores all three fields; an older schema leaves the fields it lacks at
    // their values.
    void Serialize(CArchive& ar) override;

    BOOL GetUseSymmetricSubsystem() const { return m_bUseSymmetricSubsystem; }
    void SetUseSymmetricSubsystem(BOOL v) { m_bUseSymmetricSubsystem = v; }
    // The calculation mode: 1 when subsystems borrow the measurements of
    // their symmetric subsystems.
    int GetMode() const { return m_bUseSymmetricSubsystem; }
    float GetMovingAverageWidth() const { return m_fMovingAverageWidth; }
    void SetMovingAverageWidth(float v) { m_fMovingAverageWidth = v; }
    // Carried along and stored; nothing reads it.
    double GetReservedReal() const { return m_dReserved; }
    void SetReservedReal(double v) { m_dReserved = v; }

private:
    BOOL m_bUseSymmetricSubsystem = TRUE;
    float m_fMovingAverageWidth = 0.0f;
    double m_dReserved = kDefaultReservedReal;
};
