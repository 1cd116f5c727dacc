// Fuzz entry of the hardware configuration reader: a driver whose board
// count, board and module kinds, board and channel information blocks and
// channel status all come from the input, read into a configuration model
// and verified against the same driver.
#include "FuzzSupport.h"

#include "core/acquisition/TlxConfigReader.h"
#include "core/acquisition/TlxDriver.h"
#include "core/channels/TlxConfig.h"
#include "platform/UiSink.h"
#include "support/ConfigReadingTlxDriver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Hands out the input's bytes in order; zeros once they are used up.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    void Fill(std::vector<std::uint8_t>& block)
    {
        // A short count of bytes from the input, the rest stays zero.
        const std::size_t n = std::min<std::size_t>(Byte(), block.size());
        std::fill(block.begin(), block.end(), 0);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = Byte();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class FuzzDriver : public ConfigReadingTlxDriver {
public:
    explicit FuzzDriver(Bytes& in) : m_in(in) {}

    TLXRESULT Result() { return (m_in.Byte() & 0x0F) == 0x0F ? TLX_FAIL : TLX_OK; }

    TLXRESULT GetBoardCount(int* count) override
    {
        *count = static_cast<int>(m_in.Byte() % 6) - 1;
        return Result();
    }
    TLXRESULT GetBoardKind(int, std::uint32_t* kind) override
    {
        const std::uint8_t b = m_in.Byte();
        *kind = b < 160 ? kTlxBoardUnit : (b < 200 ? kTlxBoardMaster : m_in.Word());
        return Result();
    }
    TLXRESULT GetModuleKind(int, int, std::uint32_t* kind) override
    {
        const std::uint8_t b = m_in.Byte();
        *kind = b < 96 ? kTlxModuleGX53 : (b < 250 ? 0u : m_in.Word());
        return Result();
    }
    TLXRESULT GetBoardInformation(int, std::vector<std::uint8_t>& block) override
    {
        m_in.Fill(block);
        return Result();
    }
    TLXRESULT GetChannelInformation(int, int, std::vector<std::uint8_t>& block) override
    {
        m_in.Fill(block);
        return Result();
    }
    TLXRESULT GetChannelStatus(int, int, std::uint32_t* bits) override
    {
        *bits = m_in.Word();
        return Result();
    }

private:
    Bytes& m_in;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    Bytes in(data, size);
    FuzzDriver driver(in);
    CTlxConfigReader reader;
    reader.SetDriver(&driver, &driver);
    CTlxOmraChMgr model;
    reader.AddModel(&model);
    fuzz::Tell(reader.ReadAll());
    // The unit's serials and board numbers read from the input pass
    // through the mismatch messages.
    fuzz::Tell(reader.VerifyAll());
    // Every link of the model points into the model itself.
    for (int i = 0; i < model.GetChannels().GetSize(); ++i) {
        const CTlxOmraInfo* unit = model.GetChannels()[i].GetUnit();
        if (unit && model.GetUnits().FindBySerial(unit->GetSerial()) < 0)
            __builtin_trap();
        if (model.GetChannels()[i].GetChannelIndex() != i)
            __builtin_trap();
    }
    // The mismatch messages go to the recording sink; forget them.
    DefaultUiSink().Clear();
    return 0;
}
