// Builds a 16-channel measurement (the pulse channel and 15 sine channels,
// 60 s at 51.2 kHz unless other seconds are given), then times:
//   - a plain copy of the bytes of the .daq file, written and forced to disk
//     with the same call the save file's commit makes (fdatasync),
//   - writing the .daq file (temporary file, forced to disk by the save
//     file's commit, renamed),
//   - reading the file's bytes into one new buffer of the file's size,
//     allocated as sample buffers are (the floor of the read),
//   - reading it back into an experiment project.
// Both reads then sum every sample they hold, so that they do equal work
// whether or not a reader touches the samples itself.
// The files are written to a temporary folder (or the given folder) and deleted.
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExpData.h"
#include "support/TestDataWrite.h"
#include "BenchBundles.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <numbers>

#include <unistd.h>

namespace {

struct SampleMemoryRelease {
    std::size_t size;
    void operator()(char* memory) const { FreeSampleMemory(memory, size); }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void Fill(CExpData* d, int n, float fs, double frequency)
{
    d->SetSamplingFrequency(fs);
    d->SetDataSize(n);
    float* x = d->GetData();
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / fs));
}

// The sum of every sample of the data under an element.
double SumOfSamples(const CMElement* element)
{
    double sum = 0.0;
    if (const auto* data = dynamic_cast<const CExpData*>(element))
        for (const float x : data->Samples())
            sum += static_cast<double>(x);
    for (int i = 0; i < element->GetChildCount(); ++i)
        sum += SumOfSamples(element->GetChild(i));
    return sum;
}

// The sum of the floats of a buffer.
double SumOfFloats(const char* bytes, std::size_t size)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + sizeof(float) <= size; i += sizeof(float)) {
        float x;
        std::memcpy(&x, bytes + i, sizeof x);
        sum += static_cast<double>(x);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/daqbench-XXXXXX") : QString());
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const float fs = 51200.0f;
    const int n = static_cast<int>(seconds * fs);

    CDAQExperiment experiment(QStringLiteral("01"), nullptr);
    experiment.SetExpName(QStringLiteral("S1/P2"));
    experiment.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Floor"));
    experiment.GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab"));
    CMElementList list;
    list.Add(&experiment);
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    project.SetChildList(list);
    project.BuildTree();
    // The pulse channel, then 7 target and 8 floor channels.
    CExpDataSet* pulseSet = project.FindRpmSignalData()->AddDataSet();
    auto* pulse = new CExpData(QStringLiteral("pulse"), pulseSet, 19);
    pulseSet->AddChild(pulse);
    Fill(pulse, n, fs, 50.0);
    int channel = 0;
    for (const char* name : {"Cab", "Floor"}) {
        CExpDataSet* set = project.FindExcitation(QString::fromLatin1(name))->AddDataSet();
        for (int lp = 0; lp < (channel == 0 ? 7 : 8); ++lp) {
            auto* d = new CExpData(QStringLiteral("%1 LP%2").arg(name).arg(lp + 1), set, 12);
            d->SetLocalPointNumber(lp);
            set->AddChild(d);
            Fill(d, n, fs, 100.0 + 10.0 * lp);
        }
        channel = 1;
    }

    const QString daqPath = temp.filePath(QStringLiteral("bench.daq"));
    const QString copyPath = temp.filePath(QStringLiteral("copy.bin"));

    // A first write gives the bytes for the copy (and warms the page cache).
    CDAQIO io(&experiment);
    if (!io.WriteFile(&experiment, &project, daqPath, CTestDataWrite::Files({QFileInfo(daqPath).fileName()})).ok()) {
        std::fprintf(stderr, "write failed\n");
        return 1;
    }
    QByteArray bytes;
    {
        QFile f(daqPath);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    const double mb = bytes.size() / 1e6;

    // Three rounds of copy, write, read of the bytes and read; the best
    // time of each counts.
    double copy = 1e30, write = 1e30, bytesRead = 1e30, read = 1e30;
    double checksum = 0.0; // printed, so that the sums are not left out
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        {
            QFile f(copyPath);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                return 1;
            f.flush();
            ::fdatasync(f.handle());
        }
        copy = std::min(copy, Seconds(start));
        QFile::remove(copyPath);

        start = Clock::now();
        if (!io.WriteFile(&experiment, &project, daqPath, CTestDataWrite::Files({QFileInfo(daqPath).fileName()})).ok())
            return 1;
        write = std::min(write, Seconds(start));

        start = Clock::now();
        {
            // A new buffer from the samples' allocator, not filled before the read.
            const auto size = static_cast<std::size_t>(bytes.size());
            std::unique_ptr<char, SampleMemoryRelease> buffer(static_cast<char*>(AllocateSampleMemory(size)),
                                                              SampleMemoryRelease{size});
            QFile f(daqPath);
            if (!f.open(QIODevice::ReadOnly) || f.read(buffer.get(), bytes.size()) != bytes.size())
                return 1;
            // The header's bytes read as floats may make it anything.
            const double sum = SumOfFloats(buffer.get(), size);
            checksum += std::isfinite(sum) ? sum : 0.0;
            bytesRead = std::min(bytesRead, Seconds(start));
        }

        start = Clock::now();
        CoreStatus status;
        std::unique_ptr<CExpProject> back = io.ReadFile(&experiment, daqPath, status);
        if (!back)
            return 1;
        checksum += SumOfSamples(back.get());
        read = std::min(read, Seconds(start));
        back->GetChildList().Clear(TRUE);
    }

    std::printf("16 channels x %.0f s at 51.2 kHz: %.1f MB (checksum %g)\n", seconds, mb, checksum);
    std::printf("plain copy, forced to disk: %.3f s (%.0f MB/s)\n", copy, mb / copy);
    std::printf("write .daq:                 %.3f s (%.0f MB/s, %.2f x copy)\n", write, mb / write, write / copy);
    std::printf("read of the bytes, summed:  %.3f s (%.0f MB/s)\n", bytesRead, mb / bytesRead);
    std::printf("read .daq, samples summed:  %.3f s (%.0f MB/s, %.2f x the read of the bytes)\n", read, mb / read,
                read / bytesRead);
    PrintRatio("daq.write/copy", write / copy);
    PrintRatio("daq.read/bytes", read / bytesRead);
    return 0;
}
