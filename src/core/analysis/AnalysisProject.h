#pragma once
// The analysis project: the child project that combines a DAQ project with
// the model and holds the results of the analysis calculations.
#include "core/projectbase/BaseProject.h"

class CAnalysisProject : public CBaseProject {
    DECLARE_SERIAL(CAnalysisProject)
public:
    CAnalysisProject();
    explicit CAnalysisProject(const QString& name);
    ~CAnalysisProject() override = default;

    void Serialize(CArchive& ar) override;
};
