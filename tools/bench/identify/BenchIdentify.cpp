// Builds a hybrid SEA model of 30 subsystems over 30 one-third-octave bands
// (50 Hz to 40 kHz) with an analysis of 101 RPM points (1000 to 6000 RPM),
// measured energies of every subsystem made from known input powers, and
// times in one run:
//   (a) the identification of the input powers (revision off) from an empty
//       1 W response cache, against the floor of the same solves done bare
//       with Eigen, one LU per system: the 30 x 30 1 W responses and the
//       101 x 30 identification systems;
//   (b) the identification with a warm cache, against the bare
//       identification systems alone.
// Each figure is the best of a few repeats. The identified powers must give
// the known powers back.
#include "core/analysis/AnalysisFolders.h"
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
#include "core/results/ZuRpmFunc.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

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

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

template <class F>
double Best(int repeats, F&& run)
{
    // Larger than a real run, so the first repeat replaces it. The shortest time is kept because
    // other load on the machine can only lengthen a run.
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

// Counts from 1: Name(0) is "P1" and Name(29) is "P30".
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
    // The densities of the whole band must be drawn before the coupling starts, since couple
    // divides the density of one subsystem by that of another.
    for (int i = 0; i < kSubsystems; ++i) {
        l.density.push_back(u(rng) * std::sqrt(f) * 0.05);
        // Without the random factor this is about 0.0095 at 1000 Hz and 0.0016 at 40 kHz.
        l.intrinsic.push_back(u(rng) * 0.01 / std::sqrt(f / 1000.0 + 0.1));
        l.clf.emplace_back(kSubsystems, 0.0);
    }
    auto couple = [&](int i, int j) {
        if (i == j || l.clf[i][j] != 0.0)
            return;
        const double eta = u(rng) * 0.002;
        l.clf[i][j] = eta;
        // Reciprocity: density[i] * clf[i][j] equals density[j] * clf[j][i]. With densities 2 and
        // 1 and eta 0.002, the way back gets 0.004.
        l.clf[j][i] = eta * l.density[i] / l.density[j];
    };
    // The modulo closes the ring: subsystem 29 couples to 0 and to 6. With 30 subsystems the steps
    // 1 and 7 never meet a pair twice, so each ends with four partners. With 8 subsystems a step
    // of 7 would reach the previous neighbour again, and the check in couple would keep the first
    // value.
    for (int i = 0; i < kSubsystems; ++i) {
        couple(i, (i + 1) % kSubsystems);
        couple(i, (i + 7) % kSubsystems);
    }
    return l;
}

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and so one repeat; Best needs at least one to
    // return a real time.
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
    // The model knows its subsystems as "P1-F", while the powers and energies below are created
    // and looked up as "P1". Only GetSubsystemEnergy is asked with the longer names.
    for (int i = 0; i < kSubsystems; ++i)
        names << Name(i) + QStringLiteral("-F");
    model_test::SetNames(*model, names);
    const int bands = model->GetFreqCount();
    // The fixed seed gives the same model and powers on each run of a build. The powers are drawn
    // after the losses from this one generator, so another draw in BandLosses changes them too.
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
    std::vector<double> freqs;
    for (int b = 0; b < bands; ++b)
        freqs.push_back(model->GetFreq(b));

    // Known powers into every subsystem, and the energies they give.
    std::uniform_real_distribution<double> power(0.01, 1.0);
    // Owns the known powers; knownList only points at them. They are needed until the comparison
    // at the end.
    std::vector<std::unique_ptr<CZuRpmFunc>> known;
    CMElementList knownList;
    for (int s = 0; s < kSubsystems; ++s) {
        known.emplace_back(CZuRpmFunc::CreateRpmFunc(Name(s), 3, nullptr, Name(s), freqs, points));
        for (int r = 0; r < rpmCount; ++r)
            for (int b = 0; b < bands; ++b)
                known.back()->DataValue(r, b) = power(rng);
        knownList.Add(known.back().get());
    }
    // Declared outside the block because the energies are read from the result after the solver is
    // gone.
    std::unique_ptr<CZuData> forward;
    {
        CSolver solver;
        solver.SetAnalysisProject(analysis);
        solver.SetModelData(model);
        solver.SetInputPowers(knownList);
        solver.SetShowProgress(0);
        if (!solver.Calculate()) {
            std::fprintf(stderr, "the forward solve failed\n");
            return 1;
        }
        forward = solver.TakeResult();
    }
    auto* responses = dynamic_cast<CZuRpmResultData*>(forward.get());
    CInputEnergyFolder* energies = analysis->CreateInputEnergyFolder();
    CMElementList energyList;
    // The forward solve's energies stand in for a measurement. Identifying powers from them must
    // therefore lead back to the known ones, which is checked at the end.
    for (int s = 0; s < kSubsystems; ++s) {
        auto* e = CZuRpmFunc::CreateRpmFunc(Name(s), 5, nullptr, Name(s), freqs, points);
        for (int r = 0; r < rpmCount; ++r)
            for (int b = 0; b < bands; ++b)
                e->DataValue(r, b) = responses->GetResultData(r)->GetSubsystemEnergy(names[s], b, FALSE);
        energyList.Add(e);
    }
    energies->AddResults(energyList);
    std::printf("model: %d subsystems, %d bands, %d RPM points\n", kSubsystems, bands, rpmCount);

    auto clearCache = [&] { model->GetUnitPowerResponseFolder()->RemoveAll(TRUE); };
    auto identify = [&] { return analysis->CalcInputPower(nullptr, 1, 0); };

    // (a) Cold: the 1 W responses from an empty cache and the identification.
    int ok = 1;
    // Emptying the cache is part of the timed work. After a failure the && skips the remaining
    // identifications, so the time means nothing until ok has been checked. The last repeat leaves
    // the cache filled, and the warm timing in (b) relies on that.
    const double cold = Best(repeats, [&] {
        clearCache();
        ok = ok && identify();
    });
    if (!ok) {
        std::fprintf(stderr, "the identification failed\n");
        return 1;
    }
    // The floor: every system solved bare with its own LU.
    const CZuVecFunc* density = model->GetModalDensity(1);
    // One matrix per band: row r, column s holds the response of subsystem r to 1 W put into
    // subsystem s.
    std::vector<Matrix> unit(static_cast<std::size_t>(bands), Matrix(kSubsystems, kSubsystems));
    double checksum = 0.0;
    // The caller picks the pivoting through the type of lu, and the one object is reused for all
    // solves. Each pair of subsystem and band is factorised anew, as the matrix is fetched per
    // subsystem: 30 x 30 gives 900 factorisations.
    auto responsesBare = [&](auto lu) {
        for (int s = 0; s < kSubsystems; ++s) {
            const CZuMatFunc* m = model->GetSolveMatrix(Name(s));
            for (int b = 0; b < bands; ++b) {
                Eigen::VectorXd rhs = Eigen::VectorXd::Zero(kSubsystems);
                // 1 W divided by 2 pi times the band's index value: for 1000 this is about
                // 1.59e-4.
                rhs(s) = 1.0 / (UnitResponse::kTwoPi * m->DataIndex(b));
                // Map reads the stored values in place as rows. Matrix has to stay row-major, or
                // the transposed system would be solved.
                lu.compute(Eigen::Map<const Matrix>(m->GetDataPointer(b), kSubsystems, kSubsystems));
                const Eigen::VectorXd x = lu.solve(rhs);
                // The solution is per mode; times the modal density it becomes the subsystem's
                // energy, the quantity the right-hand sides in systemsBare hold.
                for (int r = 0; r < kSubsystems; ++r)
                    unit[static_cast<std::size_t>(b)](r, s) = x(r) * density->DataValue(b, r);
            }
        }
    };
    // Solves unit[b] * powers = energies for each RPM point and band, 101 x 30 = 3030 systems, so
    // responsesBare must have filled unit first. The matrix of a band is the same at every RPM
    // point and is still factorised each time: the floor counts one LU per system, and sharing
    // them would change what the ratios mean.
    auto systemsBare = [&](auto lu) {
        Eigen::VectorXd rhs(kSubsystems);
        for (int r = 0; r < rpmCount; ++r) {
            for (int b = 0; b < bands; ++b) {
                for (int s = 0; s < kSubsystems; ++s)
                    rhs(s) = static_cast<const CZuRpmFunc*>(energyList[s])->GetValue(r, b);
                lu.compute(unit[static_cast<std::size_t>(b)]);
                // Feeding one unknown into the printed checksum keeps the solves from being
                // optimised away. The sum grows with the number of repeats.
                checksum += lu.solve(rhs)(0);
            }
        }
    };
    const double floorFull = Best(repeats, [&] {
        responsesBare(Eigen::FullPivLU<Matrix>());
        systemsBare(Eigen::FullPivLU<Matrix>());
    });
    // Partial pivoting does less searching per step than full pivoting, which gives a second,
    // usually lower floor.
    const double floorPartial = Best(repeats, [&] {
        responsesBare(Eigen::PartialPivLU<Matrix>());
        systemsBare(Eigen::PartialPivLU<Matrix>());
    });
    // Uses the responses that the partial-pivot runs left in unit, so it has to follow them.
    const double systemsFull = Best(repeats, [&] { systemsBare(Eigen::FullPivLU<Matrix>()); });
    std::printf("(a) cold identification: %.2f ms\n", cold * 1e3);
    std::printf("    floor, %d x %d 1 W responses + %d x %d systems, bare full-pivot LU each: %.2f ms -> ratio %.2f\n",
                kSubsystems, bands, rpmCount, bands, floorFull * 1e3, cold / floorFull);
    std::printf("    (bare partial-pivot LU: %.2f ms -> ratio %.2f)\n", floorPartial * 1e3, cold / floorPartial);

    // (b) Warm: the responses are cached.
    const double warm = Best(repeats, [&] { ok = ok && identify(); });
    std::printf("(b) warm identification: %.2f ms\n", warm * 1e3);
    std::printf("    the %d x %d systems alone, bare full-pivot LU each: %.2f ms -> ratio %.2f\n", rpmCount, bands,
                systemsFull * 1e3, warm / systemsFull);

    // The known powers come back.
    double worst = 0.0;
    for (int s = 0; s < kSubsystems; ++s) {
        // The folder holds the outcome of the warm runs, which came last.
        const auto* found =
            dynamic_cast<const CZuRpmFunc*>(analysis->FindInputPowerFolder()->FindBySubsystem(Name(s)));
        if (!found)
            return 1;
        for (int r = 0; r < rpmCount; ++r)
            for (int b = 0; b < bands; ++b) {
                // Known powers are drawn from 0.01 upwards, so the division below never meets
                // zero. A known 0.5 found as 0.5000000001 counts as 2e-10.
                const double expected = known[static_cast<std::size_t>(s)]->GetValue(r, b);
                worst = std::max(worst, std::fabs(found->GetValue(r, b) - expected) / expected);
            }
    }
    std::printf("    largest relative difference identified / known power: %.2e\n", worst);
    std::printf("(checksum %.6e)\n", checksum);
    // ok is tested again because the warm runs may have cleared it since the check after (a). The
    // exit code is 0 only if they succeeded and the largest difference is below 1e-9.
    return ok && worst < 1e-9 ? 0 : 1;
}
