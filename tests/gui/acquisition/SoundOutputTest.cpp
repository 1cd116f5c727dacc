// The Qt sound output of the test-noise generator, headless: the stream it
// pulls and what opening gives on a machine with or without a device.
#include "core/acquisition/NoiseGenerator.h"
#include "gui/acquisition/SoundOutput.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SoundOutput, DeviceStreamsTheGeneratorSamples)
{
    CWhiteNoiseGenerator noise(1, 16, 44100);
    const std::vector<std::int16_t> expected(noise.GetBuffer(0), noise.GetBuffer(0) + 100);
    CSoundSourceDevice device(&noise);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_TRUE(device.isSequential());
    EXPECT_GE(device.bytesAvailable(), 8192);
    const QByteArray bytes = device.read(200);
    ASSERT_EQ(bytes.size(), 200);
    std::vector<std::int16_t> samples(100);
    std::memcpy(samples.data(), bytes.constData(), 200);
    EXPECT_EQ(samples, expected);
}

TEST(SoundOutput, OpenFollowsTheMachinesOutputDevice)
{
    // The message's text comes from the language bundle.
    testing_support::TestEnvironment env;
    CRecordingUiSink ui;
    const CScopedHook scope = InstallHook(SetUiSink, &ui);
    const CScopedHook soundOutputs =
        InstallHook(SetSoundOutputFactory, [] { return std::make_unique<CQtSoundOutput>(); });
    {
        CPinkNoiseGenerator noise(1, 16, 44100);
        const bool hasDevice = CQtSoundOutput::HasDevice();
        const int opened = noise.Open();
        if (!hasDevice) {
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(ui.Messages(), std::vector<QString>({QStringLiteral("No Sound Output Device")}));
            EXPECT_EQ(noise.Start(), 0);
        } else if (opened) {
            EXPECT_EQ(noise.Start(), 1);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            noise.Pause();
        } else {
            // A device that cannot take the format or cannot start: one message says which.
            EXPECT_EQ(ui.Messages().size(), 1u);
        }
    }
}

} // namespace
