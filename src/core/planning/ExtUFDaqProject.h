#pragma once
// The external DAQ project: a DAQ project whose measurements come from
// imported universal files (element kind 1). Beside the DAQ project it keeps
// the files of the last import, the node table, the experiment plans and the
// import settings remembered for the next import. Its experiments are made
// from CUFExpInfo records.
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/planning/ExpPlan.h"
#include "core/planning/UFIndex.h"
#include "core/planning/UFNodeMap.h"

#include <QString>
#include <vector>

class CDAQExperiment;

// An experiment record with room for a dataset index (left in its initial
// state by the import). Archive form: a byte 1, the record, the index.
class CUFExpInfo : public CExpInfo {
    DECLARE_SERIAL(CUFExpInfo)
public:
    CUFExpInfo() = default;
    void Serialize(CArchive& ar) override;
    CHALVUFIndex& GetIndex() { return m_index; }

private:
    CHALVUFIndex m_index;
};

class CExtUFDaqProject : public CDaqProject {
    DECLARE_SERIAL(CExtUFDaqProject)
public:
    static constexpr int kKind = ElementKind::ExternalDaqProject;
    static constexpr BYTE kVersion = 2;
    static constexpr double kDefaultSpectrumScale = 0.3321125;
    static constexpr int kDefaultMaxChannels = 128;
    static constexpr const char* kReverseValue = "HALV_REVSENS";
    // The channel count of new plans stored as the default.
    static constexpr const char* kMaxChannelValue = "DAQ_MAX_CH";
    // The first line of an imported experiment's text.
    static constexpr const char* kExternalDataText = "[External DAQ data]";

    CExtUFDaqProject();
    explicit CExtUFDaqProject(const QString& name);
    ~CExtUFDaqProject() override = default;

    double GetSpectrumScale() const { return m_dSpectrumScale; }
    void SetSpectrumScale(double v) { m_dSpectrumScale = v; }
    int GetGSetting() const { return m_nGSetting; }
    void SetGSetting(int v) { m_nGSetting = v; }
    int GetMaxChannelCount() const { return m_nMaxChannels; }
    void SetMaxChannelCount(int v) { m_nMaxChannels = v; }
    int GetReverseSensitivity() const { return m_nReverse; }
    // With writeRegistry also stores the flag as "HALV_REVSENS".
    void SetReverseSensitivity(int value, BOOL writeRegistry);
    int GetReservedInt() const { return m_nReserved; }
    void SetReservedInt(int v) { m_nReserved = v; }
    double GetReservedDouble() const { return m_dReserved; }
    void SetReservedDouble(double v) { m_dReserved = v; }

    CZuStringList& GetFileList() { return m_files; }
    const CZuStringList& GetFileList() const { return m_files; }
    CUFNodeMap& GetNodeTable() { return m_nodes; }
    const CUFNodeMap& GetNodeTable() const { return m_nodes; }
    CHALVExpPlanList& GetPlanList() { return m_plans; }
    const CHALVExpPlanList& GetPlanList() const { return m_plans; }

    // The node numbers of the subsystem's local points (those the sensor
    // assignment holds), in local-point order; points without a node are
    // left out. Gives the count.
    int GetSubsystemNodes(const QString& subsystem, std::vector<int>& nodes) const;
    // The node numbers of the last subsystem asked for through automation
    // (run time only, not stored).
    std::vector<int>& GetNodeIDs() { return m_nodeIds; }
    // Whether the node table waits to be written as "UFNodeTable.txt" of
    // the project folder once the project has one (run time only, not
    // stored): the project was made while its document had no path.
    bool NodeTableWaits() const { return m_bNodeTableWaits; }
    void SetNodeTableWaits(bool waits) { m_bNodeTableWaits = waits; }
    // Deletes every experiment group with its experiments, last first.
    void ClearExperiments();
    // Deletes the experiments whose file is not among the list's file names.
    void RemoveExperimentsNotIn(const CZuStringList* files);
    // A new experiment from the record in the group of its two subsystems
    // (made when absent); null when the group cannot be made or already
    // holds an experiment of the same file.
    CDAQExperiment* AddExperiment(CUFExpInfo* info);
    // The file name in an experiment text ("[External DAQ data]\r\n<path>").
    static QString GetExperimentFileName(const CExpInfo& info);

    // The DAQ project part, then a version byte (2), the reserved int and
    // double, the spectrum scale, the g setting, (version 2) the maximum
    // channel count and the reverse flag, the file list, the node table and
    // (version 2) the plan list. Version 1 loads with the defaults.
    void Serialize(CArchive& ar) override;

private:
    void Init();

    int m_nReserved = -1;
    double m_dReserved = 0.0;
    double m_dSpectrumScale = kDefaultSpectrumScale;
    int m_nGSetting = 0;
    CZuStringList m_files;
    CUFNodeMap m_nodes;
    CHALVExpPlanList m_plans;
    int m_nMaxChannels = kDefaultMaxChannels;
    int m_nReverse = 0;
    std::vector<int> m_nodeIds;
    bool m_bNodeTableWaits = false;
};
