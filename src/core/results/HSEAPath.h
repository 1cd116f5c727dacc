#pragma once
// One dominant energy path: the subsystems it passes, in path order, each
// with its value.
#include "platform/Object.h"

#include <QString>
#include <vector>

class CArchive;

class CHSEAPath : public CObject {
    DECLARE_SERIAL(CHSEAPath)
public:
    CHSEAPath() = default;
    CHSEAPath(const CHSEAPath&) = default;
    CHSEAPath& operator=(const CHSEAPath&) = default;
    ~CHSEAPath() override = default;

    // Appends a step; gives the new step count.
    int AddStep(const QString& name, double value);
    int GetStepCount() const { return static_cast<int>(m_names.size()); }
    // The name of step i; empty out of range.
    QString GetStepName(int i) const;
    // The value of step i; 0.0 out of range.
    double GetStepValue(int i) const;
    void RemoveAllSteps();

    // Step count (32-bit), then per step the name and the value (double).
    // Loading replaces the steps held; an object of schema 0 is refused
    // (CArchiveException::badSchema).
    void Serialize(CArchive& ar) override;

    static constexpr int kSchema = 1;

private:
    std::vector<QString> m_names;
    std::vector<double> m_values;
};
