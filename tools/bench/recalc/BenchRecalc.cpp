// Builds a synthetic DAQ project of 16 experiments (unless another count is
// given): each .daq file holds 16 channels (the pulse channel, 7 target
// channels and 8 channels of the experiment's own floor subsystem) of 20 s
// at 51.2 kHz (unless other seconds are given), a sweep over 1000 to 6000
// RPM: 101 RPM points, third-octave bands. It writes the .daq files, then
// times in one run:
//   - the floor: reading every .daq file and the bare transforms of as many
//     blocks of the same length as the recalculation transforms, on one
//     thread, and the same spread over the cores (how far work that shares
//     nothing but the machine spreads here);
//   - the recalculation on one thread;
//   - the recalculation with the experiments spread over the cores;
// and prints the ratios to the floor, the speed-up of the cores over one
// thread and the peak memory of each recalculation. Both recalculations
// must store the same functions and file the same errors. The files are
// written to a temporary folder (or under the given folder) and deleted.
// Usage: bench_recalc [seconds of measurement [experiments [folder]]]
#include "core/project/SyntheticRunUp.h"
#include "core/measurement/ExpData.h"

#include "core/results/ZuRpmFunc.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/SpectralCore.h"
#include "support/TestDataWrite.h"
#include "support/TestSupport.h"
#include "BenchBundles.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The values of every RPM function the experiments hold, in tree order.
std::vector<double> StoredValues(const std::vector<CDAQExperiment*>& experiments)
{
    std::vector<double> values;
    for (const CDAQExperiment* e : experiments)
        for (int i = 0; i < e->GetChildCount(); ++i)
            if (auto* f = dynamic_cast<const CZuRpmFunc*>(e->GetChild(i)))
                for (int r = 0; r < f->GetRpmCount(); ++r)
                    for (int j = 0; j < f->GetFreqCount(); ++j)
                        values.push_back(f->GetValue(r, j));
    return values;
}

// A value of this process's status in MB (VmRSS, VmHWM); 0 when unknown.
double StatusMegabytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(static_cast<qsizetype>(std::strlen(name)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// The CPU time the process has used, user and system, in seconds, and its
// page faults so far.
double CpuSeconds(long* faults = nullptr)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    if (faults)
        *faults = u.ru_minflt + u.ru_majflt;
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The CPU time the calling thread has used, in seconds.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Gives the memory that earlier steps freed back to the system and starts
// the peak of the resident memory afresh (Linux: clear_refs 5), so that the
// peak of a run is what the run itself needs.
void ResetPeakMemory()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
    QTemporaryDir temp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/recalcbench-XXXXXX") : QString());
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
            out.push_back({prefix + QString::number(i + 1), 0.5 + 0.1 * (k % 50), 100.0 + 150.0 * (k % 150), 10.0f});
        return out;
    };
    spec.target = {QStringLiteral("Cab (air)"), channels(QStringLiteral("T"), 7)};
    for (int e = 0; e < count; ++e)
        spec.firsts.push_back({QStringLiteral("Floor %1").arg(e + 1), channels(QStringLiteral("F%1-").arg(e + 1), 8)});

    const auto build = Clock::now();
    synthetic::Experiment x(temp.path(), spec);
    *x.daq->GetDAQConfig() = x.config;
    CMElementList list;
    for (CDAQExperiment* e : x.experiments)
        list.Add(e);
    {
        CDAQIO writer(list);
        if (!writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok()) {
            std::fprintf(stderr, "the .daq files could not be written\n");
            return 1;
        }
    }
    x.project.reset();
    std::printf("measurement: %d experiments of 16 channels x %.0f s at %.0f Hz, built and written in %.2f s\n", count,
                seconds, static_cast<double>(spec.fs), Seconds(build));

    // The floor: read each file, then transform its 15 channels x 101
    // blocks, on one thread; run twice (the first run also pays for the
    // first touch of the memory), the faster run counts.
    const int block = 8192; // 51200 Hz x 800 lines / 5000 Hz
    const int points = 101;
    // One experiment of the floor: its file read, then its blocks
    // transformed. Gives false when the file cannot be read.
    struct FloorPart {
        double read = 0.0;
        int transforms = 0;
        double checksum = 0.0;
    };
    auto floorExperiment = [&](CDAQExperiment* experiment, FloorPart& part) {
        const auto t = Clock::now();
        CDAQIO reader(experiment);
        CoreStatus status;
        std::unique_ptr<CExpProject> project = reader.Load(status);
        if (!project)
            return false;
        part.read += Seconds(t);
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
                part.checksum += part1.empty() ? 0.0 : part1[100];
                ++part.transforms;
            }
        }
        project->GetChildList().Clear(FALSE);
        return true;
    };
    double checksum = 0.0;
    double floor = 1e300;
    for (int run = 0; run < 2; ++run) {
        FloorPart part;
        const auto t0 = Clock::now();
        for (CDAQExperiment* experiment : x.experiments) {
            if (!floorExperiment(experiment, part)) {
                std::fprintf(stderr, "a .daq file could not be read\n");
                return 1;
            }
        }
        const double total = Seconds(t0);
        checksum += part.checksum;
        std::printf("floor: read %.3f s + %d transforms of %d points %.3f s\n", part.read, part.transforms, block,
                    total - part.read);
        floor = std::min(floor, total);
    }
    // The same floor with the experiments spread over the cores, each thread
    // taking the next: how far work that shares nothing but the machine (its
    // memory, its page faults) spreads here.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double parallelFloor = 1e300;
    for (int run = 0; run < 2; ++run) {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        const auto t0 = Clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < cores; ++t)
            threads.emplace_back([&] {
                FloorPart part;
                for (std::size_t i = next++; i < x.experiments.size(); i = next++)
                    if (!floorExperiment(x.experiments[i], part))
                        failed = true;
            });
        for (std::thread& t : threads)
            t.join();
        if (failed) {
            std::fprintf(stderr, "a .daq file could not be read\n");
            return 1;
        }
        parallelFloor = std::min(parallelFloor, Seconds(t0));
    }

    struct Run {
        double seconds = 0.0;
        double cpu = 0.0;   // CPU seconds of all threads
        double main = 0.0;  // CPU seconds of the calling thread (its serial part)
        long faults = 0;    // page faults
        double peak = 0.0;  // MB
        double start = 0.0; // MB resident at the start
        std::vector<double> values;
        std::vector<CDAQCalculator::tagERRORINFO> errors;
    };
    auto recalc = [&](int threads) {
        Run run;
        CDAQCalculator calculator(x.daq);
        calculator.SetThreadCount(threads);
        calculator.AddExperiments(list);
        ResetPeakMemory();
        run.start = StatusMegabytes("VmRSS:");
        const auto t = Clock::now();
        long faults = 0;
        const double cpu = CpuSeconds(&faults);
        const double main = ThreadCpuSeconds();
        if (!calculator.Run())
            std::fprintf(stderr, "the recalculation filed errors\n");
        run.seconds = Seconds(t);
        run.main = ThreadCpuSeconds() - main;
        run.cpu = CpuSeconds(&run.faults) - cpu;
        run.faults -= faults;
        run.peak = StatusMegabytes("VmHWM:");
        run.values = StoredValues(x.experiments);
        run.errors = calculator.GetErrorList();
        return run;
    };
    const Run single = recalc(1);
    const Run spread = recalc(cores);
    bool same = single.values == spread.values && !single.values.empty() &&
                single.errors.size() == spread.errors.size();
    for (std::size_t i = 0; same && i < single.errors.size(); ++i)
        same = single.errors[i].nCode == spread.errors[i].nCode && single.errors[i].strText == spread.errors[i].strText;

    const double perExperiment = seconds * spec.fs * 16 * sizeof(float) / 1e6;
    std::printf("floor                    %.3f s (one thread)\n", floor);
    std::printf("floor on %d threads       %.3f s (speed-up %.2f over one thread)\n", cores,
                parallelFloor, floor / parallelFloor);
    std::printf("recalculation 1 thread   %.3f s (CPU %.3f s, %ld page faults)  ratio to the floor %.2f  peak memory "
                "%.0f MB (%.0f MB above the start)\n",
                single.seconds, single.cpu, single.faults, single.seconds / floor, single.peak,
                single.peak - single.start);
    std::printf("recalculation %d threads  %.3f s (CPU %.3f s, %ld page faults)  ratio to the floor %.2f  peak memory "
                "%.0f MB (%.0f MB above the start)\n",
                cores, spread.seconds, spread.cpu, spread.faults, spread.seconds / floor, spread.peak,
                spread.peak - spread.start);
    std::printf("calling thread busy with %d threads: %.3f s (%.1f ms per experiment: storing, messages, progress)\n",
                cores, spread.main, 1e3 * spread.main / count);
    std::printf("speed-up of %d threads over one: %.2f (the samples of one experiment: %.0f MB)\n", cores,
                single.seconds / spread.seconds, perExperiment);
    const auto nonZero = std::count_if(single.values.begin(), single.values.end(), [](double v) { return v > 0.0; });
    std::printf("results of both runs %s (%zu values, %td above 0)\n", same ? "identical" : "DIFFER",
                single.values.size(), nonZero);
    std::printf("(checksum %g)\n", checksum);
    PrintRatio("recalc.1thread/floor", single.seconds / floor);
    PrintRatio("recalc.cores/floor", spread.seconds / floor);
    PrintRatio("recalc.1thread/cores", single.seconds / spread.seconds);
    return same ? 0 : 2;
}
