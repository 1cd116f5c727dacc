/*
 * Holds the experiments made from imported universal files and stores them together with the file
 * list, node table and plans. Experiments sit in groups found by their pair of subsystem names and
 * are told apart by the file name in their record's text, which both AddExperiment and
 * RemoveExperimentsNotIn rely on. Settings start from the member defaults, may be replaced by
 * stored options during construction, and are replaced again by what an archive holds on loading.
 */
#include "core/planning/ExtUFDaqProject.h"

#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/planning/SensorAssignment.h"
#include "platform/Archive.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <algorithm>

IMPLEMENT_SERIAL(CUFExpInfo, CExpInfo, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CExtUFDaqProject, CDaqProject, 0)

namespace {
// Backslashes become slashes first, so a Windows path splits the same way on every platform:
// "C:\data\run1.unv" gives "run1.unv". Without a separator lastIndexOf gives -1, and the whole
// text is kept.
QString FileNamePart(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

void CUFExpInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << BYTE(1);
    } else {
        // The byte selects nothing, but it must be consumed, or the record and the index after it
        // would be read one byte off.
        BYTE version = 0;
        ar >> version;
    }
    CExpInfo::Serialize(ar);
    m_index.Serialize(ar);
}

CExtUFDaqProject::CExtUFDaqProject()
{
    Init();
}

CExtUFDaqProject::CExtUFDaqProject(const QString& name) : CDaqProject(name)
{
    Init();
}

void CExtUFDaqProject::Init()
{
    SetKind(kKind);
    CHSEARegOptions options;
    if (options.Open()) {
        // A stored -1 leaves the default 0 in place, while a stored 0 counts as a value. The
        // channel count below must be positive to replace its default of 128.
        const int value = options.GetDWord(kReverseValue);
        if (value != -1)
            m_nReverse = value;
        const int channels = options.GetDWord(kMaxChannelValue);
        if (channels > 0)
            m_nMaxChannels = channels;
    }
}

void CExtUFDaqProject::SetReverseSensitivity(int value, BOOL writeRegistry)
{
    m_nReverse = value;
    if (writeRegistry) {
        CHSEARegOptions options;
        if (options.Open())
            options.SetDWord(kReverseValue, value);
    }
}

int CExtUFDaqProject::GetSubsystemNodes(const QString& subsystem, std::vector<int>& nodes) const
{
    nodes.clear();
    // The local points of the subsystem in the sensor assignment of the
    // root project that holds this one.
    const CSensorAssignment* assignment = GetRoot() ? GetRoot()->GetSensorAssignment() : nullptr;
    const int index = assignment ? assignment->FindSubsystem(subsystem) : -1;
    const int count = index < 0 ? 0 : std::max(0, assignment->GetLocalPointCount(index));
    // A position in the result is not a local point: when points 0 and 2 have nodes and point 1
    // has none, two numbers come back.
    for (int lp = 0; lp < count; ++lp) {
        CUFNode node(subsystem, lp);
        if (m_nodes.FindNode(node))
            nodes.push_back(node.m_nNumber);
    }
    return static_cast<int>(nodes.size());
}

void CExtUFDaqProject::ClearExperiments()
{
    // Counting down keeps the indexes of the remaining children valid while others are deleted.
    for (int i = GetChildCount() - 1; i >= 0; --i)
        DeleteElement(GetChild(i));
}

void CExtUFDaqProject::RemoveExperimentsNotIn(const CZuStringList* files)
{
    // A null list deletes nothing, whereas an empty list deletes every experiment that has a
    // record.
    if (!files)
        return;
    QStringList names;
    for (int i = 0; i < files->GetCount(); ++i)
        names << FileNamePart((*files)[i]);
    for (int g = GetChildCount() - 1; g >= 0; --g) {
        CMElement* group = GetChild(g);
        for (int e = group->GetChildCount() - 1; e >= 0; --e) {
            auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(e));
            if (!experiment || !experiment->GetExpInfo())
                continue;
            // Folders are not compared, so an experiment stays when its file is listed from
            // another place.
            if (names.contains(GetExperimentFileName(*experiment->GetExpInfo())))
                continue;
            DeleteElement(experiment);
        }
    }
}

CDAQExperiment* CExtUFDaqProject::AddExperiment(CUFExpInfo* info)
{
    if (!info)
        return nullptr;
    const QString first = info->GetSubsystemName(0);
    const QString second = info->GetSubsystemName(1);
    CVARNOExp* group = FindExperimentGroup(first, second);
    if (!group) {
        group = CreateExperimentGroup(first, second);
        if (!group)
            return nullptr;
        AddElement(this, group);
    }
    const QString file = GetExperimentFileName(*info);
    for (int i = 0; i < group->GetChildCount(); ++i) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(group->GetChild(i));
        if (experiment && experiment->GetExpInfo() && GetExperimentFileName(*experiment->GetExpInfo()) == file)
            return nullptr;
    }
    CDAQExperiment* experiment = group->CreateExperiment(*info);
    AddElement(group, experiment);
    return experiment;
}

QString CExtUFDaqProject::GetExperimentFileName(const CExpInfo& info)
{
    const QString text = info.GetInfo1();
    // The marker's 19 characters are cut off unchecked, and trimming drops the line break before
    // the path. A text no longer than the marker gives an empty name.
    return FileNamePart(text.mid(static_cast<int>(qstrlen(kExternalDataText))).trimmed());
}

void CExtUFDaqProject::Serialize(CArchive& ar)
{
    CDaqProject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << static_cast<std::int32_t>(m_nReserved) << m_dReserved << m_dSpectrumScale
           << static_cast<std::int32_t>(m_nGSetting);
        ar << static_cast<std::int32_t>(m_nMaxChannels) << static_cast<std::int32_t>(m_nReverse);
        m_files.Serialize(ar);
        m_nodes.Serialize(ar);
        m_plans.Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    std::int32_t reserved = 0, g = 0;
    ar >> reserved >> m_dReserved >> m_dSpectrumScale >> g;
    m_nReserved = reserved;
    m_nGSetting = g;
    // Version 1 has no bytes for these two values, so both keep what the constructor gave them.
    // Reading them anyway would use up the start of the file list.
    if (version >= 2) {
        std::int32_t maxChannels = 0, reverse = 0;
        ar >> maxChannels >> reverse;
        m_nMaxChannels = maxChannels;
        m_nReverse = reverse;
    }
    m_files.Serialize(ar);
    m_nodes.Serialize(ar);
    if (version >= 2)
        m_plans.Serialize(ar);
}
