#pragma once
// The computer's sound output for the test-noise generator, on Qt
// Multimedia: a QAudioSink on the default output device that pulls its
// samples from the generator as it plays (no refill thread). The program
// installs it, with the core's other acquisition services, at start-up.
#include "core/acquisition/NoiseGenerator.h"

#include <QIODevice>

#include <memory>

class CHookInstallations;
class QAudioSink;

// A read-only, endless stream of the source's 16-bit samples.
class CSoundSourceDevice : public QIODevice {
    Q_OBJECT
public:
    explicit CSoundSourceDevice(ISoundSource* source, QObject* parent = nullptr);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ISoundSource* m_source;
};

class CQtSoundOutput : public ISoundOutput {
public:
    // Whether the machine has a default output device.
    static bool HasDevice();

    CQtSoundOutput();
    ~CQtSoundOutput() override;
    OpenResult Open(int channels, int bits, int rate, ISoundSource* source) override;
    bool Resume() override;
    void Pause() override;
    void Close() override;

private:
    std::unique_ptr<CSoundSourceDevice> m_device;
    std::unique_ptr<QAudioSink> m_sink;
};

// Installs the Qt sound output and lets the core read the acquisition
// interface's input ranges; with installed, what was there before comes
// back when those go.
void InstallAcquisitionServices(CHookInstallations* installed = nullptr);
