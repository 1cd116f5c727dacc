#pragma once
// A project for the energy-ratio comparison: a model over the
// one-third-octave bands 100, 125 and 160 Hz with the shells Floor (2 kg)
// and Dash (5 kg) as sources and the cavity Cabin (0.5 m3) as target, the
// measured and model energy ratios of Floor to Cabin (none of Dash), and a
// DAQ project with one experiment per source that measured the source and
// the cabin. Measured values are given per RPM row and DAQ band.
#include "core/analysis/AnalysisFixtures.h"
#include "core/bands/OctaveManager.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/ZuRpmFunc.h"

#include <QDir>
#include <memory>
#include <vector>

namespace analysis_test {

using Rows = std::vector<std::vector<double>>; // [RPM row][DAQ band]

class ERProject : public ModelRoot {
public:
    explicit ERProject(const QString& folder)
        : ModelRoot(folder, "  <Bands type=\"0\" start=\"100\" end=\"160\"/>",
                    "    <Shell name=\"Floor\" type=\"FP\"/>\n"
                    "    <Shell name=\"Dash\" type=\"FP\"/>\n"
                    "    <Cavity name=\"Cabin\" type=\"CA\"/>\n",
                    "<Shell>\tFloor\t-\t1\t-\t4\t2\n"
                    "<Shell>\tDash\t-\t1\t-\t4\t5\n"
                    "<Cavity>\tCabin\t-\t10\t0.5\n"),
          m_folder(folder)
    {
        root.GetSubsystemTable()->Add(QStringLiteral("Floor"));
        root.GetSubsystemTable()->Add(QStringLiteral("Dash"));
        root.SetTargetSubsystem(QStringLiteral("Cabin"));
        root.GetHSEAOptions()->SetAveragingMode(0); // the RMS of one value is the value
        const QString ers = QDir(folder).filePath(QStringLiteral("ers.txt"));
        WriteText(ers, "#Target ERs\n"
                       "Cabin-\tFloor-F\t0.1\t0.2\t0.3\n"
                       "\n"
                       "[Floor-F]\n"
                       "Cabin-\t0.5\t0.6\t0.7\n");
        EXPECT_TRUE(model->ImportTargetERs(ers).ok());
        daq = root.AddDaqProject();
        SetDaqBands(BandType::kThirdOctave, 100.0, 160.0);
    }

    // The DAQ project's band set.
    void SetDaqBands(int type, double lowest, double highest)
    {
        daq->SetOctaveManagerEx(new COctaveManagerEx(type, lowest, highest));
    }

    // An experiment measuring the source and the target: RPM functions over
    // the DAQ bands.
    void Measure(const QString& source, const std::vector<double>& sourceRpms, const Rows& sourceValues,
                 const std::vector<double>& targetRpms, const Rows& targetValues)
    {
        auto* group = new CVARNOExp(source + QStringLiteral("/Cabin"), daq, ElementKind::GroupAcousticAcoustic);
        group->SetFirstSubsystemName(source);
        group->SetSecondSubsystemName(QStringLiteral("Cabin"));
        daq->AddChild(group);
        auto* e = new CDAQExperiment(QString(), group);
        group->AddChild(e);
        e->SetCheck(1);
        e->GetExpInfo()->SetSubsystemName(0, source);
        e->GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cabin"));
        // The experiment keeps copies.
        std::unique_ptr<CZuRpmFunc> measured(Function(source, sourceRpms, sourceValues));
        std::unique_ptr<CZuRpmFunc> target(Function(QStringLiteral("Cabin"), targetRpms, targetValues));
        CMElementList results;
        results.Add(measured.get());
        results.Add(target.get());
        e->StoreResults(results);
    }

    CDaqProject* daq = nullptr;

private:
    CZuRpmFunc* Function(const QString& name, const std::vector<double>& rpms, const Rows& values)
    {
        std::vector<double> centres;
        const COctaveManagerEx* bands = daq->GetOctaveManagerEx();
        for (int i = 0; i < bands->GetFreqCount(); ++i)
            centres.push_back(bands->GetFreq(i));
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(name, ElementKind::BandResponse, nullptr, name, centres, rpms);
        for (std::size_t r = 0; r < values.size(); ++r)
            for (std::size_t j = 0; j < values[r].size(); ++j)
                f->DataValue(static_cast<int>(r), static_cast<int>(j)) = values[r][j];
        return f;
    }

    QString m_folder;
};

} // namespace analysis_test
