#pragma once
// The cavity power-contribution tests' data: the chain of the power-balance
// tests analysed at 1000 and 2000 RPM over the one-third-octave bands 800,
// 1000 and 1250 Hz (all solved on the model's 1000 Hz band), with 1 W into
// S1 everywhere, and the power contributions into the cabin S3.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/measurement/DaqProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/ScopedHook.h"

namespace cavpc_test {

struct ChainSetup {
    // False when the chain could not be made or solved.
    bool Build()
    {
        if (!chain.analytical)
            return false;
        a = chain.analysis;
        a->SetDAQProjectID(daq->GetID());
        a->SetOctaveManager(new COctaveManagerEx(0, 800.0, 1250.0));
        a->SetBandIndexMap({0, 0, 0});
        CRPMOptions rpm;
        rpm.SetStartRpm(1000.0f);
        rpm.SetEndRpm(2000.0f);
        rpm.SetRpmStep(1000.0f);
        a->SetRPMOptions(rpm);
        CInputPowerFolder* folder = a->CreateInputPowerFolder();
        auto* power = CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP S1"), 3, folder, QStringLiteral("S1"),
                                                std::vector<double>{800.0, 1000.0, 1250.0},
                                                std::vector<double>{1000.0, 2000.0});
        for (int r = 0; r < 2; ++r)
            for (int b = 0; b < 3; ++b)
                power->DataValue(r, b) = 1.0;
        folder->AddChild(power);
        CZuSubsystemTable sources;
        sources.Add(QStringLiteral("S1"));
        data = dynamic_cast<CZuRpmResultData*>(a->CalcEnergyResponse(sources, 1, 0));
        if (!data)
            return false;
        function = a->CalcPowerContribution(data, QStringLiteral("S3"), 0.0, 1);
        return function && function->GetRpmCount() == 2;
    }

    testing_support::TestEnvironment env;
    analysis_test::RecordingWindow window;
    CScopedHook scoped = InstallHook(SetProjectWindow, &window);
    analysis_test::ChainProject chain{env.tempPath()};
    CDaqProject* daq = chain.root.AddDaqProject();
    CAnalysisProject* a = nullptr;
    CZuRpmResultData* data = nullptr;
    CZuRpmPcFunc* function = nullptr;
};

} // namespace cavpc_test
