// Builds a synthetic DAQ project (the pulse channel and 15 sine channels,
// 60 s at 51.2 kHz unless other seconds are given, a sweep over 1000 to
// 6000 RPM: 101 RPM points, third-octave bands), writes its .daq file, then
// times in one run:
//   - the floor: reading the .daq file and the bare transforms of as many
//     blocks of the same length as the recalculation transforms;
//   - the recalculation on one thread;
//   - the recalculation with the channels spread over the cores;
// and prints the ratios to the floor. Both recalculations must give the
// same functions. The files are written to a temporary folder (or under
// the given folder) and deleted.
#include "core/project/SyntheticRunUp.h"
#include "core/measurement/ExpData.h"

#include "core/results/ZuRpmFunc.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/SpectralCore.h"
#include "support/TestSupport.h"
#include "BenchBundles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The values of every RPM function the experiment holds, in child order.
std::vector<double> StoredValues(const CDAQExperiment* e)
{
    std::vector<double> values;
    for (int i = 0; i < e->GetChildCount(); ++i)
        if (auto* f = dynamic_cast<const CZuRpmFunc*>(e->GetChild(i)))
            for (int r = 0; r < f->GetRpmCount(); ++r)
                for (int j = 0; j < f->GetFreqCount(); ++j)
                    values.push_back(f->GetValue(r, j));
    return values;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/recalcbench-XXXXXX") : QString());
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    testing_support::TestEnvironment env;

    synthetic::Spec spec;
    spec.fs = 51200.0f;
    spec.seconds = seconds;
    spec.rpm0 = 950.0;
    spec.rpm1 = 6050.0;
    int k = 0;
    auto channels = [&](const QString& prefix, int n) {
        std::vector<synthetic::Channel> out;
        for (int i = 0; i < n; ++i, ++k)
            out.push_back({prefix + QString::number(i + 1), 0.5 + 0.1 * k, 100.0 + 150.0 * k, 10.0f});
        return out;
    };
    spec.target = {QStringLiteral("Cab (air)"), channels(QStringLiteral("T"), 7)};
    spec.firsts = {{QStringLiteral("Floor"), channels(QStringLiteral("F"), 8)}};

    const auto build = Clock::now();
    synthetic::Experiment x(temp.path(), spec);
    *x.daq->GetDAQConfig() = x.config;
    CDAQExperiment* experiment = x.experiments[0];
    {
        CDAQIO writer(experiment);
        if (!writer.SaveAll(x.project.get())) {
            std::fprintf(stderr, "the .daq file could not be written\n");
            return 1;
        }
    }
    x.project.reset();
    std::printf("measurement: 16 channels x %.0f s at %.0f Hz, built and written in %.2f s\n", seconds,
                static_cast<double>(spec.fs), Seconds(build));

    // The floor: read the file, then transform 15 channels x 101 blocks;
    // run twice (the first run also pays for the first touch of the
    // memory), the faster run counts.
    const int block = 8192; // 51200 Hz x 800 lines / 5000 Hz
    const int points = 101;
    double checksum = 0.0;
    double floor = 1e300;
    for (int run = 0; run < 2; ++run) {
        auto t0 = Clock::now();
        CDAQIO reader(experiment);
        std::unique_ptr<CExpProject> project(reader.Load());
        if (!project) {
            std::fprintf(stderr, "the .daq file could not be read\n");
            return 1;
        }
        const double read = Seconds(t0);
        CMElementList data;
        for (int i = 0; i < project->GetChildCount(); ++i)
            if (auto* e = dynamic_cast<CExcitation*>(project->GetChild(i)))
                e->Find(RUNTIME_CLASS(CExpData), data, TRUE);
        std::vector<float> part1, part2;
        for (int r = 0; r < points; ++r) {
            for (CMElement* element : data) {
                auto* d = static_cast<CExpData*>(element);
                const int n = d->GetDataCount();
                const int start = n > block ? static_cast<int>(static_cast<long long>(n - block) * r / (points - 1)) : 0;
                CFFT fft;
                fft.SetData(d->GetData() + start, std::min(block, n));
                fft.SetSamplingFrequency(d->GetSamplingFrequency());
                fft.SetHighPassFrequency(20.0f);
                fft.SetWindowType(kWindowHann);
                fft.Calculate(part1, part2);
                checksum += part1.empty() ? 0.0 : part1[100];
            }
        }
        std::printf("floor: read %.3f s + %d transforms of %d points %.3f s\n", read,
                    points * data.GetSize(), block, Seconds(t0) - read);
        project->GetChildList().Clear(FALSE);
        project.reset();
        floor = std::min(floor, Seconds(t0));
    }

    CMElementList list;
    list.Add(experiment);
    auto recalc = [&](int threads) {
        CCalcProjectManager::SetDefaultThreadCount(threads);
        CDAQCalculator calculator(x.daq);
        calculator.AddExperiments(list);
        const auto t = Clock::now();
        const BOOL ok = calculator.Run();
        const double s = Seconds(t);
        if (!ok)
            std::fprintf(stderr, "the recalculation failed\n");
        return s;
    };
    const double single = recalc(1);
    const std::vector<double> singleValues = StoredValues(experiment);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const double spread = recalc(cores);
    const bool same = singleValues == StoredValues(experiment) && !singleValues.empty();

    std::printf("floor                 %.3f s\n", floor);
    std::printf("recalculation 1 thread %.3f s  ratio %.2f\n", single, single / floor);
    std::printf("recalculation %d threads %.3f s  ratio %.2f\n", cores, spread, spread / floor);
    const auto nonZero = std::count_if(singleValues.begin(), singleValues.end(), [](double v) { return v > 0.0; });
    std::printf("results of both runs %s (%zu values, %td above 0)\n", same ? "identical" : "DIFFER",
                singleValues.size(), nonZero);
    std::printf("(checksum %g)\n", checksum);
    return same ? 0 : 2;
}
