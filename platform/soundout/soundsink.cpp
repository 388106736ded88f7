/*
 * Plays one block of PCM samples at a time through Qt's audio sink. Start ends the current sound,
 * copies the new samples and lets the sink pull them from an in-memory buffer. After that the
 * sink's state changes take over: running dry either rewinds the buffer for a loop or marks the
 * sound finished and queues a Stop.
 */
#include "platform/soundout/soundsink.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>
#include <memory>

namespace {

// The one sound playing: a new one replaces it, as in the service.
class CSoundOutput : public QObject, public ISoundSink {
public:
    ~CSoundOutput() override { Stop(); }

    void Stop() override
    {
        // Disconnecting first keeps stop() from running the state handler. The sink goes before
        // the buffer because it reads from it.
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink.reset();
        }
        m_buffer.reset();
        m_bPlaying = false;
    }

    bool IsPlaying() const override { return m_bPlaying; }

    bool Start(const uint8_t* pSamples, size_t size, int nRate, int nChannels, int nBits, bool bLoop) override
    {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(nRate);
        format.setChannelCount(nChannels);
        format.setSampleFormat(nBits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        // A deep copy, so the caller's samples need not outlive this call. Stop has already
        // dropped the buffer that pointed at the old bytes.
        m_data = QByteArray(reinterpret_cast<const char*>(pSamples), qsizetype(size));
        m_buffer = std::make_unique<QBuffer>(&m_data);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_bLoop = bLoop;
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state != QAudio::IdleState || !m_sink)
                return;
            if (m_bLoop && m_buffer) {
                m_buffer->seek(0);
                return;
            }
            // Finished: let go of the device from the event loop, not from
            // inside the sink's own signal.
            m_bPlaying = false;
            // A Start that comes before the timer fires sets m_bPlaying again, and the check then
            // keeps this late call from stopping the new sound.
            QTimer::singleShot(0, this, [this] {
                if (!m_bPlaying)
                    Stop();
            });
        });
        m_sink->start(m_buffer.get());
        m_bPlaying = m_sink->error() == QAudio::NoError;
        return m_bPlaying;
    }

private:
    QByteArray m_data;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_bLoop = false;
    bool m_bPlaying = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ISoundSink* VelnaroCreateSoundSink()
{
    if (!QCoreApplication::instance())
        return nullptr;
    auto* output = new CSoundOutput;
    output->setParent(QCoreApplication::instance());
    return output;
}
