#pragma once
// Helpers of the input energy and input power tests: a root project whose
// model project is made from a small model file (shells with a mass,
// cavities with a volume) over third-octave bands, with a hybrid model over
// the same bands built from chosen loss factors, an RPM analysis over those
// bands, and a DAQ project whose experiments hold band functions made by the
// test.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/Solver.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelFixtures.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNOProject.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"

#include <QString>
#include <memory>
#include <vector>

namespace input_test {

// A subsystem of the model file: a shell of that mass (kg) or a cavity of
// that volume (m3).
struct Part {
    QString name;
    bool cavity = false;
    double size = 1.0;
};

// The chain of the analysis tests: two shells and a cavity, by the names
// of the model and of the analysis.
inline const std::vector<Part> kChain = {{"S1", false, 6.6}, {"S2", false, 3.0}, {"S3", true, 3.08}};
inline const std::vector<QString> kModelNames = {"S1-F", "S2-F", "S3-"};
inline const std::vector<QString> kNames = {"S1", "S2", "S3"};

// Values per RPM row and band.
using Rows = std::vector<std::vector<double>>;

class InputProject {
public:
    // Third-octave bands from first to last (Hz); one Losses per band for
    // the hybrid model (none: the hybrid model is left out).
    InputProject(const QString& folder, double first, double last, const std::vector<Part>& parts,
                 const std::vector<model_test::Losses>& losses = {})
    {
        QByteArray subsystems, companion;
        QStringList names;
        for (const Part& p : parts) {
            const QByteArray n = p.name.toUtf8();
            if (p.cavity) {
                subsystems += "    <Cavity name=\"" + n + "\" type=\"CA\"/>\n";
                companion += "<Cavity>\t" + n + "\t-\t10\t" + QByteArray::number(p.size, 'g', 17) + "\n";
                names << p.name + QStringLiteral("-");
            } else {
                subsystems += "    <Shell name=\"" + n + "\" type=\"FP\"/>\n";
                companion += "<Shell>\t" + n + "\t-\t1\t-\t4\t" + QByteArray::number(p.size, 'g', 17) + "\n";
                names << p.name + QStringLiteral("-F");
            }
        }
        const QByteArray bands = "  <Bands type=\"0\" start=\"" + QByteArray::number(first) + "\" end=\""
                                 + QByteArray::number(last) + "\"/>";
        const QString xml = analysis_test::WriteModelFiles(folder, bands, subsystems, companion);
        model = new CModelProject(QStringLiteral("Model"));
        root.AddProject(model);
        analytical = model->CreateASEAModelData(xml) != nullptr;
        if (!losses.empty()) {
            hybrid = new CHSEAModelData(nullptr, model, 1, 1, FALSE, FALSE);
            model->AddChild(hybrid);
            hybrid->SetFreqInfo(0, first, last);
            model_test::SetNames(*hybrid, names);
            model_test::FillModel(*hybrid, losses);
            hybrid->AddChild(new CGClfData(hybrid, 0, first, last));
        }
        analysis = new CAnalysisProject(QStringLiteral("Analysis1"));
        root.AddProject(analysis);
        analysis->SetOctaveManager(new COctaveManagerEx(0, first, last));
        root.SetTargetSubsystem(QStringLiteral("Target"));
    }

    // The analysis's RPM points: a range.
    void SetRange(float start, float end, float step)
    {
        CRPMOptions rpm;
        rpm.SetStartRpm(start);
        rpm.SetEndRpm(end);
        rpm.SetRpmStep(step);
        analysis->SetRPMOptions(rpm);
    }

    // The analysed DAQ project (made on first use).
    CDaqProject* Daq()
    {
        if (!daq) {
            daq = root.AddDaqProject();
            analysis->SetDAQProjectID(daq->GetID());
        }
        return daq;
    }

    // A checked experiment of the subsystem whose band function holds the
    // rows over the analysis's band centres (one group per subsystem).
    CDAQExperiment* AddExperiment(const QString& subsystem, const std::vector<double>& rpms, const Rows& values,
                                  int check = 1)
    {
        CDaqProject* d = Daq();
        CVARNOExp* group = d->FindExperimentGroup(subsystem, root.GetTargetSubsystem());
        if (!group) {
            group = new CVARNOExp(subsystem, d, ElementKind::GroupAcousticAcoustic);
            group->SetFirstSubsystemName(subsystem);
            group->SetSecondSubsystemName(root.GetTargetSubsystem());
            d->AddChild(group);
        }
        auto* e = new CDAQExperiment(QString(), group);
        e->GetExpInfo()->SetSubsystemName(0, subsystem);
        e->GetExpInfo()->SetSubsystemName(1, root.GetTargetSubsystem());
        e->SetCheck(check);
        group->AddChild(e);
        if (!values.empty()) {
            std::vector<double> centres;
            for (int b = 0; b < analysis->GetOctaveManager()->GetFreqCount(); ++b)
                centres.push_back(analysis->GetOctaveManager()->GetFreq(b));
            CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(subsystem, ElementKind::BandResponse, e, subsystem, centres, rpms);
            for (std::size_t r = 0; r < values.size(); ++r)
                for (std::size_t b = 0; b < values[r].size(); ++b)
                    f->DataValue(static_cast<int>(r), static_cast<int>(b)) = values[r][b];
            e->AddChild(f);
        }
        return e;
    }

    // An RPM function over the analysis's band centres and RPM points,
    // named after the subsystem (model name without wave suffix).
    std::unique_ptr<CZuRpmFunc> Function(const QString& subsystem, int kind, const Rows& values) const
    {
        std::vector<double> centres, rpms;
        for (int b = 0; b < analysis->GetOctaveManager()->GetFreqCount(); ++b)
            centres.push_back(analysis->GetOctaveManager()->GetFreq(b));
        analysis->GetRPMOptions().GetRpmPoints(rpms);
        std::unique_ptr<CZuRpmFunc> f(CZuRpmFunc::CreateRpmFunc(subsystem, kind, nullptr, subsystem, centres, rpms));
        for (std::size_t r = 0; r < values.size() && r < rpms.size(); ++r)
            for (std::size_t b = 0; b < values[r].size() && b < centres.size(); ++b)
                f->DataValue(static_cast<int>(r), static_cast<int>(b)) = values[r][b];
        return f;
    }

    // The energies (J) of the subsystems (model names with wave suffix) when
    // the powers (W) go in, by the energy response of the solver; one table
    // of rows per subsystem, in the order asked.
    std::vector<Rows> SolveForward(const std::vector<QString>& subsystems, const std::vector<Rows>& powers)
    {
        std::vector<std::unique_ptr<CZuRpmFunc>> functions;
        CMElementList list;
        for (std::size_t s = 0; s < subsystems.size(); ++s) {
            QString bare = subsystems[s];
            bare.chop(bare.endsWith(QStringLiteral("-F")) ? 2 : 1);
            functions.push_back(Function(bare, 3, powers[s]));
            list.Add(functions.back().get());
        }
        CSolver solver;
        solver.SetAnalysisProject(analysis);
        solver.SetModelData(hybrid);
        solver.SetInputPowers(list);
        solver.SetShowProgress(0);
        std::vector<Rows> energies(subsystems.size());
        if (!solver.Calculate())
            return energies;
        auto* result = dynamic_cast<CZuRpmResultData*>(solver.GetResult());
        for (std::size_t s = 0; s < subsystems.size(); ++s) {
            for (int r = 0; r < result->GetRpmCount(); ++r) {
                std::vector<double> row;
                for (int b = 0; b < analysis->GetOctaveManager()->GetFreqCount(); ++b)
                    row.push_back(result->GetResultData(r)->GetSubsystemEnergy(subsystems[s], b, FALSE));
                energies[s].push_back(row);
            }
        }
        return energies;
    }

    // Puts measured energies (J) of the subsystems (names without wave
    // suffix) into the input-energy folder.
    void GiveEnergies(const std::vector<QString>& subsystems, const std::vector<Rows>& energies)
    {
        CInputEnergyFolder* folder = analysis->FindInputEnergyFolder();
        if (!folder)
            folder = analysis->CreateInputEnergyFolder();
        CMElementList list;
        for (std::size_t s = 0; s < subsystems.size(); ++s)
            list.Add(Function(subsystems[s], 5, energies[s]).release());
        folder->AddResults(list);
    }

    // The identified power function of a subsystem (name without suffix).
    CZuRpmFunc* Power(const QString& subsystem) const
    {
        CInputPowerFolder* folder = analysis->FindInputPowerFolder();
        return folder ? dynamic_cast<CZuRpmFunc*>(folder->FindBySubsystem(subsystem)) : nullptr;
    }
    CZuRpmFunc* Energy(const QString& subsystem) const
    {
        CInputEnergyFolder* folder = analysis->FindInputEnergyFolder();
        return folder ? dynamic_cast<CZuRpmFunc*>(folder->FindBySubsystem(subsystem)) : nullptr;
    }

    CVARNOProject root;
    CModelProject* model = nullptr;
    CHSEAModelData* hybrid = nullptr;
    CAnalysisProject* analysis = nullptr;
    CDaqProject* daq = nullptr;
    bool analytical = false;
};

} // namespace input_test
