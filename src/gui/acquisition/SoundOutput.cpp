/*
 * Plays a sound source through the default audio output. Open wraps the source in a read-only
 * device and hands that to a QAudioSink, which pulls samples through readData as it plays. The
 * sink is left suspended, so sound begins with Resume and halts with Pause, until Close drops both
 * objects.
 */
#include "gui/acquisition/SoundOutput.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "platform/ScopedHook.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <cstdint>

CSoundSourceDevice::CSoundSourceDevice(ISoundSource* source, QObject* parent) : QIODevice(parent), m_source(source) {}

qint64 CSoundSourceDevice::bytesAvailable() const
{
    // The noise never ends: one generator buffer is always there.
    return CNoiseGenerator::kPlayedSamples * 2 + QIODevice::bytesAvailable();
}

qint64 CSoundSourceDevice::readData(char* data, qint64 maxSize)
{
    if (!m_source || maxSize < 2)
        return 0;
    // Two bytes make one sample, so an odd byte is left over: a maxSize of 4097 asks for 2048
    // samples. The cap keeps the count within int.
    const int samples = static_cast<int>(std::min<qint64>(maxSize / 2, 1 << 20));
    return static_cast<qint64>(m_source->ReadSamples(reinterpret_cast<std::int16_t*>(data), samples)) * 2;
}

CQtSoundOutput::CQtSoundOutput() = default;

bool CQtSoundOutput::HasDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

CQtSoundOutput::~CQtSoundOutput() { Close(); }

ISoundOutput::OpenResult CQtSoundOutput::Open(int channels, int bits, int rate, ISoundSource* source)
{
    // Open may be called again: the former sink and device go before new ones are made.
    Close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return OpenResult::NoDevice;
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(bits == 16 ? QAudioFormat::Int16 : QAudioFormat::Unknown);
    if (bits != 16 || !device.isFormatSupported(format))
        return OpenResult::NoCapabilities;
    m_device = std::make_unique<CSoundSourceDevice>(source);
    m_device->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(m_device.get());
    if (m_sink->error() != QAudio::NoError) {
        Close();
        return OpenResult::CannotOpen;
    }
    // Opened, not playing: the generator's start resumes it.
    m_sink->suspend();
    return OpenResult::Opened;
}

bool CQtSoundOutput::Resume()
{
    if (!m_sink)
        return false;
    m_sink->resume();
    return m_sink->error() == QAudio::NoError;
}

void CQtSoundOutput::Pause()
{
    if (m_sink)
        m_sink->suspend();
}

void CQtSoundOutput::Close()
{
    // The sink goes first, because it reads from m_device through a plain pointer.
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device.reset();
}

void InstallAcquisitionServices(CHookInstallations* installed)
{
    // Gathered locally first, so that both services pass to the caller's holder together.
    CHookInstallations hooks;
    hooks.Install(SetSoundOutputFactory, [] { return std::make_unique<CQtSoundOutput>(); });
    InstallAcquisitionRangeReader(&hooks);
    hooks.MoveTo(installed);
}
