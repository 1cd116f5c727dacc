// Times gathering messages into one status, two ways, with 32,768 messages
// (or the number given, rounded to whole boards of 128 channels):
//   check:  the channel check of a unit's configuration (CTlxConfigReader::
//           VerifyModel) over 256 boards of 128 channels whose driver now
//           reports another unit at every channel, one message per channel;
//           its floor is the same check when every channel still matches
//           (nothing to tell);
//   gather: the messages gathered one by one into a status as the readers
//           do (told = std::move(told).Then(message)); its floor is
//           appending the same messages to a std::vector.
// Prints the times and the ratios check / floor and gather / floor; for a
// gathering that is linear in the count both stay small and do not grow
// with the count.
//   bench_status [messages]
#include "core/acquisition/TlxConfigReader.h"
#include "core/acquisition/TlxDriver.h"
#include "core/channels/TlxConfig.h"
#include "platform/CoreStatus.h"
#include "BenchRatio.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kChannelsPerBoard = 128; // hardware channels 128..255

// A driver of boards that carry a measuring module at every hardware
// channel, one unit per board; the serial each channel reports can be
// changed after the model was read.
class CBoardsDriver : public ITlxMainDevice, public ITlxChannelSettings {
public:
    explicit CBoardsDriver(int boards) : m_boards(boards) {}
    void SetSerialBase(int base) { m_serialBase = base; }

    TLXRESULT GetBoardCount(int* count) override { *count = m_boards; return TLX_OK; }
    TLXRESULT GetBoardKind(int board, std::uint32_t* kind) override
    {
        *kind = board < m_boards ? kTlxBoardUnit : 0;
        return TLX_OK;
    }
    TLXRESULT GetModuleKind(int, int channel, std::uint32_t* kind) override
    {
        *kind = channel >= 128 && channel < 256 ? kTlxModuleGX53 : 0;
        return TLX_OK;
    }
    TLXRESULT GetBoardInformation(int board, std::vector<std::uint8_t>& block) override
    {
        std::fill(block.begin(), block.end(), 0);
        const QByteArray name = QByteArray("K27-") + QByteArray::number(board);
        std::memcpy(block.data() + 16, name.constData(), static_cast<std::size_t>(name.size()));
        return TLX_OK;
    }
    TLXRESULT GetChannelInformation(int board, int channel, std::vector<std::uint8_t>& block) override
    {
        std::fill(block.begin(), block.end(), 0);
        const QByteArray serial = QByteArray::number(m_serialBase + board).rightJustified(5, '0');
        std::memcpy(block.data() + 4, serial.constData(), 5);
        block[3] = 0x11;
        block[9] = static_cast<std::uint8_t>((channel - 128) % 8 + 1);
        std::memcpy(block.data() + 10, "GX53", 4);
        return TLX_OK;
    }
    TLXRESULT GetChannelStatus(int, int, std::uint32_t* bits) override { *bits = 0; return TLX_OK; }

    TLXRESULT Connect(int, int) override { return TLX_OK; }
    TLXRESULT Start() override { return TLX_FAIL; }
    TLXRESULT Stop() override { return TLX_FAIL; }
    TLXRESULT Prepare() override { return TLX_FAIL; }
    TLXRESULT SoftwareTrigger() override { return TLX_FAIL; }
    TLXRESULT Reinitialize() override { return TLX_FAIL; }
    TLXRESULT Disconnect() override { return TLX_OK; }
    TLXRESULT GetState(int* state) override { *state = 1; return TLX_OK; }
    TLXRESULT GetLastError(int* error) override { *error = 0; return TLX_OK; }
    TLXRESULT EnableChannel(int, int, int) override { return TLX_FAIL; }
    TLXRESULT GetData(int, int, std::vector<float>&) override { return TLX_FAIL; }
    TLXRESULT GetCounts(int, int, int*, int*, int*, int*) override { return TLX_FAIL; }
    TLXRESULT SetHammerChannel(int, int) override { return TLX_FAIL; }
    TLXRESULT IsChannelPresent(int, int, int*) override { return TLX_FAIL; }
    TLXRESULT IsChannelBusy(int, int, int*) override { return TLX_FAIL; }
    TLXRESULT GetAddress(QString*) override { return TLX_FAIL; }
    TLXRESULT SetAddress(const QString&) override { return TLX_FAIL; }
    ITlxMasterBoard* GetMasterBoard() override { return nullptr; }
    ITlxChannelSettings* GetChannelSettings() override { return this; }
    ITlxCascade* GetCascade() override { return nullptr; }

    TLXRESULT SetTriggerRole(int, int, int) override { return TLX_FAIL; }
    TLXRESULT SetSampleCount(int, int, int) override { return TLX_FAIL; }
    TLXRESULT SetChannelMode(int, int, int) override { return TLX_FAIL; }
    TLXRESULT SetRateCode(int, int, int) override { return TLX_FAIL; }
    TLXRESULT GetRateCode(int, int, int*) override { return TLX_FAIL; }
    TLXRESULT SetTriggerLevel(int, int, float) override { return TLX_FAIL; }
    TLXRESULT SetRangeCode(int, int, int) override { return TLX_FAIL; }
    TLXRESULT GetRangeCode(int, int, int*) override { return TLX_FAIL; }

private:
    int m_boards;
    int m_serialBase = 10000;
};

// The number of messages a status tells.
std::size_t Told(const CoreStatus& status) { return (status.id() != 0 ? 1 : 0) + status.FollowOn().size(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int asked = args.size() > 1 ? args[1].toInt() : 32768;
    // At most 256 boards of 128 channels, the most a model reads.
    const int boards = std::clamp((asked + kChannelsPerBoard - 1) / kChannelsPerBoard, 1, 256);
    const int messages = boards * kChannelsPerBoard;

    CBoardsDriver driver(boards);
    CTlxConfigReader reader;
    reader.SetDriver(&driver, &driver);
    CTlxOmraChMgr model;
    if (!reader.ReadModel(model).ok() || model.GetChannels().GetSize() != messages) {
        std::fprintf(stderr, "the model holds %d channels, not %d\n", model.GetChannels().GetSize(), messages);
        return 1;
    }

    // The floor of the check: every channel matches, nothing to tell.
    auto t0 = Clock::now();
    const CoreStatus quiet = reader.VerifyModel(model);
    const double checkFloor = Seconds(t0);
    // Every channel reports another unit now: one message each.
    driver.SetSerialBase(20000);
    t0 = Clock::now();
    const CoreStatus told = reader.VerifyModel(model);
    const double check = Seconds(t0);
    if (Told(quiet) != 0 || Told(told) != static_cast<std::size_t>(messages)) {
        std::fprintf(stderr, "the check told %zu and %zu messages, not 0 and %d\n", Told(quiet), Told(told), messages);
        return 1;
    }

    // The gathering alone, against a plain list of the same messages.
    t0 = Clock::now();
    std::vector<CoreStatus> list;
    for (int i = 0; i < messages; ++i)
        list.push_back(CoreStatus::Done(AcquisitionIds::UnitMismatch, {QStringLiteral("%1").arg(i)}).WithBoxType(MB_OK));
    const double gatherFloor = Seconds(t0);
    t0 = Clock::now();
    CoreStatus gathered;
    for (int i = 0; i < messages; ++i)
        gathered = std::move(gathered).Then(
            CoreStatus::Done(AcquisitionIds::UnitMismatch, {QStringLiteral("%1").arg(i)}).WithBoxType(MB_OK));
    const double gather = Seconds(t0);
    if (Told(gathered) != static_cast<std::size_t>(messages) || list.size() != static_cast<std::size_t>(messages)) {
        std::fprintf(stderr, "gathered %zu messages, not %d\n", Told(gathered), messages);
        return 1;
    }

    std::printf("%d messages (%d boards of %d channels)\n", messages, boards, kChannelsPerBoard);
    std::printf("check, nothing to tell (floor): %9.4f s\n", checkFloor);
    std::printf("check, a message per channel:   %9.4f s  (%.1f x the floor)\n", check, check / checkFloor);
    std::printf("list of the messages (floor):   %9.4f s\n", gatherFloor);
    std::printf("messages gathered in a status:  %9.4f s  (%.1f x the floor)\n", gather, gather / gatherFloor);
    PrintRatio("status.check/floor", check / checkFloor);
    PrintRatio("status.gather/list", gather / gatherFloor);
    return 0;
}
