#pragma once
// A sound output for tests: answers Open as told and records what the
// generator asked of it; Pull takes samples as a device would.
#include "core/acquisition/NoiseGenerator.h"
#include "platform/ScopedHook.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace acq_test {

struct FakeSoundLog {
    QStringList calls;
    ISoundOutput::OpenResult openResult = ISoundOutput::OpenResult::Opened;
    bool resumeResult = true;
    ISoundSource* source = nullptr;
    int channels = 0, bits = 0, rate = 0;
};

class FakeSoundOutput : public ISoundOutput {
public:
    explicit FakeSoundOutput(FakeSoundLog* log) : m_log(log) {}
    OpenResult Open(int channels, int bits, int rate, ISoundSource* source) override
    {
        m_log->calls << QStringLiteral("Open");
        m_log->channels = channels;
        m_log->bits = bits;
        m_log->rate = rate;
        if (m_log->openResult == OpenResult::Opened)
            m_log->source = source;
        return m_log->openResult;
    }
    bool Resume() override
    {
        m_log->calls << QStringLiteral("Resume");
        return m_log->resumeResult;
    }
    void Pause() override { m_log->calls << QStringLiteral("Pause"); }
    void Close() override
    {
        m_log->calls << QStringLiteral("Close");
        m_log->source = nullptr;
    }

private:
    FakeSoundLog* m_log;
};

// Fake outputs writing to one log, installed for the life of the object.
struct FakeSound {
    FakeSound() = default;
    FakeSound(const FakeSound&) = delete;
    FakeSound& operator=(const FakeSound&) = delete;

    FakeSoundLog log;
    CScopedHook installation =
        InstallHook(SetSoundOutputFactory, [this] { return std::make_unique<FakeSoundOutput>(&log); });
};

} // namespace acq_test
