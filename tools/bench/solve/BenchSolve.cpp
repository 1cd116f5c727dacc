// Builds a hybrid SEA model of 30 subsystems over 30 one-third-octave bands
// (50 Hz to 40 kHz) with an analysis of 101 RPM points (1000 to 6000 RPM)
// and an input power into every subsystem, then times in one run:
//   (a) the energy response from an empty 1 W response cache plus one
//       subsystem's power contribution at every RPM, against the floor of
//       the bare LU solves the 1 W responses need (30 sources x 30 bands);
//   (b) the same energy response with a warm cache (superposition only),
//       against solving each (RPM, band) system directly.
// Each figure is the best of a few repeats. The superposed energies must
// equal the direct solves, and the warm run must solve no band.
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/Solver.h"
#include "core/analysis/UnitResponse.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuFunc.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelFixtures.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNOProject.h"
#include "core/results/HSEAPowerContribution.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"
#include "BenchRatio.h"

#include <Eigen/Dense>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kSubsystems = 30;
constexpr int kTarget = 17; // the subsystem whose power contribution is taken

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

template <class F>
double Best(int repeats, F&& run)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto t = Clock::now();
        run();
        best = std::min(best, Seconds(t));
    }
    return best;
}

bool Write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QString Name(int i)
{
    return QStringLiteral("P%1").arg(i + 1);
}

// Losses of one band: each subsystem coupled to its neighbours in a ring and
// to one more, reciprocal couplings, damping falling with frequency.
model_test::Losses BandLosses(std::mt19937& rng, double f)
{
    std::uniform_real_distribution<double> u(0.5, 2.0);
    model_test::Losses l;
    for (int i = 0; i < kSubsystems; ++i) {
        l.density.push_back(u(rng) * std::sqrt(f) * 0.05);
        l.intrinsic.push_back(u(rng) * 0.01 / std::sqrt(f / 1000.0 + 0.1));
        l.clf.emplace_back(kSubsystems, 0.0);
    }
    auto couple = [&](int i, int j) {
        if (i == j || l.clf[i][j] != 0.0)
            return;
        const double eta = u(rng) * 0.002;
        l.clf[i][j] = eta;
        l.clf[j][i] = eta * l.density[i] / l.density[j];
    };
    for (int i = 0; i < kSubsystems; ++i) {
        couple(i, (i + 1) % kSubsystems);
        couple(i, (i + 7) % kSubsystems);
    }
    return l;
}

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

Matrix BandMatrix(const CZuMatFunc& m, int band)
{
    return Eigen::Map<const Matrix>(m.GetDataPointer(band), m.GetRowCount(), m.GetColCount());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    testing_support::TestEnvironment env;
    if (ResString(6000).isEmpty())
        std::fprintf(stderr, "the language bundle was not found (set VARNO_BUNDLE_DIR to the build folder)\n");
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;

    // The model file: 30 shells over 50 Hz to 40 kHz.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnoModel version=\"1\">\n"
                     "  <Bands type=\"0\" start=\"50\" end=\"40000\"/>\n  <Subsystems>\n";
    QByteArray dat = "#@Bench model\n";
    for (int i = 0; i < kSubsystems; ++i) {
        xml += "    <Shell name=\"" + Name(i).toUtf8() + "\" type=\"FP\"/>\n";
        dat += "<Shell>\t" + Name(i).toUtf8() + "\t-\t1\t-\t4\t5\n";
    }
    xml += "  </Subsystems>\n</VarnoModel>\n";
    const QString xmlPath = QDir(temp.path()).filePath(QStringLiteral("bench.xml"));
    if (!Write(xmlPath, xml) || !Write(QDir(temp.path()).filePath(QStringLiteral("bench.dat")), dat))
        return 1;

    CVARNOProject root;
    auto* modelProject = new CModelProject(QStringLiteral("Model"));
    root.AddProject(modelProject);
    if (!modelProject->CreateASEAModelData(xmlPath)) {
        std::fprintf(stderr, "the model file could not be read\n");
        return 1;
    }
    auto* model = new CHSEAModelData(nullptr, modelProject, 1, 1, FALSE, FALSE);
    modelProject->AddChild(model);
    model->SetFreqInfo(0, 50.0, 40000.0);
    QStringList names;
    for (int i = 0; i < kSubsystems; ++i)
        names << Name(i) + QStringLiteral("-F");
    model_test::SetNames(*model, names);
    const int bands = model->GetFreqCount();
    std::mt19937 rng(20240611u);
    std::vector<model_test::Losses> losses;
    for (int b = 0; b < bands; ++b)
        losses.push_back(BandLosses(rng, model->GetFreq(b)));
    model_test::FillModel(*model, losses);
    model->AddChild(new CGClfData(model, 0, 50.0, 40000.0));

    auto* analysis = new CAnalysisProject(QStringLiteral("Analysis1"));
    root.AddProject(analysis);
    analysis->SetOctaveManager(new COctaveManagerEx(*model->GetOctaveManager()));
    CRPMOptions rpm; // 1000 to 6000 RPM in steps of 50
    analysis->SetRPMOptions(rpm);
    std::vector<double> points;
    rpm.GetRpmPoints(points);
    const int rpmCount = static_cast<int>(points.size());

    // An input power into every subsystem at every RPM and band.
    std::uniform_real_distribution<double> power(0.01, 1.0);
    std::vector<std::unique_ptr<CZuRpmFunc>> inputs;
    CMElementList inputList;
    std::vector<double> freqs;
    for (int b = 0; b < bands; ++b)
        freqs.push_back(model->GetFreq(b));
    for (int s = 0; s < kSubsystems; ++s) {
        inputs.emplace_back(CZuRpmFunc::CreateRpmFunc(QStringLiteral("IP"), 3, nullptr, Name(s), freqs, points));
        for (int r = 0; r < rpmCount; ++r)
            for (int b = 0; b < bands; ++b)
                inputs.back()->DataValue(r, b) = power(rng);
        inputList.Add(inputs.back().get());
    }
    std::printf("model: %d subsystems, %d bands, %d RPM points, %d sources\n", kSubsystems, bands, rpmCount,
                kSubsystems);

    auto solve = [&](CSolver& solver) -> std::unique_ptr<CZuData> {
        solver.SetAnalysisProject(analysis);
        solver.SetModelData(model);
        solver.SetInputPowers(inputList);
        solver.SetShowProgress(0);
        if (!solver.Calculate())
            return nullptr;
        return solver.TakeResult();
    };
    auto clearCache = [&] { model->GetUnitPowerResponseFolder()->RemoveAll(TRUE); };

    // (a) Cold: the 1 W responses from an empty cache, the superposition and
    // one subsystem's power contribution at every RPM.
    std::unique_ptr<CZuData> result;
    int solvedCold = 0;
    const double cold = Best(repeats, [&] {
        clearCache();
        CSolver solver;
        result = solve(solver);
        solvedCold = solver.GetSolvedBandCount();
        auto* data = dynamic_cast<CZuRpmResultData*>(result.get());
        if (!data)
            return;
        for (int r = 0; r < data->GetRpmCount(); ++r)
            delete data->GetResultData(r)->CalcPowerContribution(names[kTarget], -1, FALSE);
    });
    if (!result) {
        std::fprintf(stderr, "the energy response failed\n");
        return 1;
    }
    // The floor: the bare LU factorisations and solves of the 1 W responses.
    double checksum = 0.0;
    auto floor = [&](auto lu) {
        return Best(repeats, [&] {
            for (int s = 0; s < kSubsystems; ++s) {
                const CZuMatFunc* m = model->GetSolveMatrix(Name(s));
                for (int b = 0; b < bands; ++b) {
                    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(kSubsystems);
                    rhs(s) = 1.0 / (UnitResponse::kTwoPi * m->DataIndex(b));
                    lu.compute(BandMatrix(*m, b));
                    checksum += lu.solve(rhs)(s);
                }
            }
        });
    };
    const double floorFull = floor(Eigen::FullPivLU<Matrix>());
    const double floorPartial = floor(Eigen::PartialPivLU<Matrix>());
    // Its parts: the 1 W responses alone, and the power contributions alone.
    CZuSubsystemTable sources;
    for (const QString& n : names)
        sources.Add(n);
    const double responses = Best(repeats, [&] {
        clearCache();
        CSolver solver;
        solver.SetAnalysisProject(analysis);
        solver.SetModelData(model);
        solver.SetShowProgress(0);
        solver.CalcUnitResponses(sources);
    });
    const double contributions = Best(repeats, [&] {
        auto* data = dynamic_cast<CZuRpmResultData*>(result.get());
        for (int r = 0; r < data->GetRpmCount(); ++r)
            delete data->GetResultData(r)->CalcPowerContribution(names[kTarget], -1, FALSE);
    });
    std::printf("(a) cold energy response + power contribution at %d RPM: %.2f ms (%d bands solved)\n", rpmCount,
                cold * 1e3, solvedCold);
    std::printf("    floor, %d x %d bare full-pivot LU solves: %.2f ms -> ratio %.2f\n", kSubsystems, bands,
                floorFull * 1e3, cold / floorFull);
    std::printf("    of which the 1 W responses %.2f ms, the power contributions %.2f ms\n", responses * 1e3,
                contributions * 1e3);
    std::printf("    (bare partial-pivot LU solves: %.2f ms -> ratio %.2f)\n", floorPartial * 1e3, cold / floorPartial);

    // (b) Warm: superposition only, against solving each (RPM, band) system.
    int solvedWarm = -1;
    const double warm = Best(repeats, [&] {
        CSolver solver;
        result = solve(solver);
        solvedWarm = solver.GetSolvedBandCount();
    });
    auto* data = dynamic_cast<CZuRpmResultData*>(result.get());
    const CZuMatFunc* eta = model->GetEtaMatrix(1);
    std::vector<double> directEnergies(static_cast<std::size_t>(rpmCount) * bands * kSubsystems);
    const double direct = Best(repeats, [&] {
        Eigen::FullPivLU<Matrix> lu;
        Eigen::VectorXd rhs(kSubsystems);
        double* out = directEnergies.data();
        for (int r = 0; r < rpmCount; ++r) {
            for (int b = 0; b < bands; ++b) {
                const double omega = UnitResponse::kTwoPi * eta->DataIndex(b);
                for (int s = 0; s < kSubsystems; ++s)
                    rhs(s) = inputs[static_cast<std::size_t>(s)]->DataValue(r, b) / omega;
                lu.compute(BandMatrix(*eta, b));
                Eigen::Map<Eigen::VectorXd>(out, kSubsystems) = lu.solve(rhs);
                out += kSubsystems;
            }
        }
    });
    double worst = 0.0;
    const double* expected = directEnergies.data();
    for (int r = 0; r < rpmCount; ++r) {
        for (int b = 0; b < bands; ++b, expected += kSubsystems) {
            const double* got = data->GetResultData(r)->GetModalEnergy(FALSE)->GetDataPointer(b);
            for (int j = 0; j < kSubsystems; ++j)
                worst = std::max(worst, std::fabs(got[j] - expected[j]) / std::fabs(expected[j]));
        }
    }
    // The engine's own direct path: the band-by-band solve of each RPM result.
    const double engineDirect = Best(1, [&] {
        for (int r = 0; r < rpmCount; ++r)
            data->GetResultData(r)->UpdateAllData(model, 0, nullptr);
    });
    std::printf("(b) warm energy response (%d bands solved): %.2f ms\n", solvedWarm, warm * 1e3);
    std::printf("    direct full-pivot LU solve of each of the %d (RPM, band) systems: %.2f ms -> superposition is "
                "%.1fx faster\n",
                rpmCount * bands, direct * 1e3, direct / warm);
    std::printf("    (the result data's own band-by-band solve of every RPM: %.2f ms)\n", engineDirect * 1e3);
    std::printf("    largest relative difference superposition / direct: %.2e\n", worst);
    std::printf("(checksum %.6e)\n", checksum);
    PrintRatio("solve.cold/lu", cold / floorFull);
    PrintRatio("solve.direct/warm", direct / warm);
    return solvedWarm == 0 && worst < 1e-9 ? 0 : 1;
}
