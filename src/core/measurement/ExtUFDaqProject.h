#pragma once
// The external DAQ project: a DAQ project whose measurements come from
// imported universal files. Its element kind is 1.
#include "core/measurement/DaqProject.h"

class CExtUFDaqProject : public CDaqProject {
    DECLARE_SERIAL(CExtUFDaqProject)
public:
    static constexpr int kKind = ElementKind::ExternalDaqProject;

    CExtUFDaqProject();
    explicit CExtUFDaqProject(const QString& name);
    ~CExtUFDaqProject() override = default;

    void Serialize(CArchive& ar) override;
};
