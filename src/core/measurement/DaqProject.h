#pragma once
// The DAQ project: the child project that holds acquisition measurements.
#include "core/project/BaseProject.h"

class CDaqProject : public CBaseProject {
    DECLARE_SERIAL(CDaqProject)
public:
    static constexpr int kDefaultChannelCount = 16;

    CDaqProject();
    explicit CDaqProject(const QString& name);
    ~CDaqProject() override = default;

    int GetChannelCount() const { return m_nChannelCount; }
    void SetChannelCount(int count) { m_nChannelCount = count; }

    void Serialize(CArchive& ar) override;

private:
    int m_nChannelCount = kDefaultChannelCount;
};
