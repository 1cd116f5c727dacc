#pragma once
// The model project: the child project that holds the SEA models of a
// project, always the first child of the root project. It answers the
// structural and acoustic questions about model subsystems.
#include "core/elements/ZuStringList.h"
#include "core/project/BaseProject.h"

class CModelProject : public CBaseProject {
    DECLARE_SERIAL(CModelProject)
public:
    CModelProject();
    explicit CModelProject(const QString& name);
    ~CModelProject() override = default;

    // The names of all subsystems of the model file, in its order.
    CZuSubsystemTable* GetSubsystemTable() { return &m_modelSubsystems; }
    const CZuSubsystemTable* GetSubsystemTable() const { return &m_modelSubsystems; }

    // Display names parallel to the subsystem table.
    CZuSubsystemTable* GetAliasTable() { return &m_aliases; }
    // The alias at the name's index in the subsystem table when the alias
    // table has that index, else the name itself.
    QString GetSubsystemAlias(const QString& name) const;

    // The type code of a model subsystem (0 to 4 structural, 5 and above
    // acoustic), -1 when the model file has no such subsystem. With append
    // set, a found name gets its wave suffix ("-F" or "-").
    int GetSubsystemType(QString& name, BOOL append) const;
    BOOL IsStructure(const QString& subsystemName) const override;
    BOOL IsAcoustic(const QString& subsystemName) const override;

    void Serialize(CArchive& ar) override;

private:
    CZuSubsystemTable m_modelSubsystems;
    CZuSubsystemTable m_aliases;
};
