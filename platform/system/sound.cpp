#include "platform/system/sound.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/msgbox.h"
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QtMultimedia/QMediaDevices>
#include <string>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <memory>

namespace {

DWORD Dword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Word(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// The one sound playing: a new one replaces it, as in the service.
class CSoundOutput : public QObject {
public:
    ~CSoundOutput() override { Stop(); }

    void Stop()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink.reset();
        }
        m_buffer.reset();
        m_bPlaying = false;
    }

    bool IsPlaying() const { return m_bPlaying; }

    // Starts the samples; FALSE when there is no output device.
    bool Start(CWaveData wave, bool loop)
    {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(int(wave.nSamplesPerSec));
        format.setChannelCount(wave.nChannels);
        format.setSampleFormat(wave.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        m_data = QByteArray(reinterpret_cast<const char*>(wave.samples.data()), qsizetype(wave.samples.size()));
        m_buffer = std::make_unique<QBuffer>(&m_data);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_bLoop = loop;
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
            QTimer::singleShot(0, this, [this] {
                if (!m_bPlaying)
                    Stop();
            });
        });
        m_sink->start(m_buffer.get());
        m_bPlaying = m_sink->error() == QAudio::NoError;
        return m_bPlaying;
    }

    // Milliseconds of sound in the samples.
    static int Duration(const CWaveData& wave)
    {
        const double bytesPerSecond = double(wave.nSamplesPerSec) * wave.nBlockAlign;
        return bytesPerSecond > 0 ? int(1000.0 * double(wave.samples.size()) / bytesPerSecond) : 0;
    }

private:
    QByteArray m_data;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_bLoop = false;
    bool m_bPlaying = false;
};

CSoundOutput* Output()
{
    static QPointer<CSoundOutput> output;
    if (!output && QCoreApplication::instance()) {
        output = new CSoundOutput;
        output->setParent(QCoreApplication::instance());
    }
    return output;
}

bool ReadWaveFile(LPCTSTR path, CWaveData& wave)
{
    // Read as a file of ours: something else in its place (a FIFO) never
    // holds the program up.
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    std::string bytes;
    try {
        char buf[65536];
        for (UINT n; (n = file.Read(buf, sizeof buf)) > 0;)
            bytes.append(buf, n);
    } catch (const CFileException&) {
        return false;
    }
    return ParseWave(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), wave);
}

} // namespace

BOOL ParseWave(const BYTE* data, size_t size, CWaveData& wave)
{
    wave = CWaveData{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return FALSE;
    // The RIFF size may claim more than there is; what is there counts.
    const size_t end = std::min<size_t>(size, size_t(Dword(data + 4)) + 8);
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        const BYTE* chunk = data + pos;
        const size_t length = Dword(chunk + 4);
        const size_t body = pos + 8;
        if (length > end - body) {
            // Only the data chunk may be cut short (a download that ended
            // early keeps what arrived).
            if (std::memcmp(chunk, "data", 4) != 0)
                return FALSE;
        }
        const size_t have = std::min(length, end - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have < 16)
                return FALSE;
            wave.wFormatTag = Word(chunk + 8);
            wave.nChannels = Word(chunk + 10);
            wave.nSamplesPerSec = Dword(chunk + 12);
            wave.nBlockAlign = Word(chunk + 20);
            wave.wBitsPerSample = Word(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return FALSE;
            wave.samples.assign(data + body, data + body + have);
            haveData = true;
        }
        // Chunks are padded to even lengths.
        pos = body + have + (have & 1);
    }
    if (!haveFormat || !haveData || wave.wFormatTag != 1 || (wave.nChannels != 1 && wave.nChannels != 2)
        || (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16) || wave.nSamplesPerSec < 1000
        || wave.nSamplesPerSec > 192000 || wave.nBlockAlign != wave.nChannels * wave.wBitsPerSample / 8) {
        wave = CWaveData{};
        return FALSE;
    }
    wave.samples.resize(wave.samples.size() - wave.samples.size() % wave.nBlockAlign);
    return TRUE;
}

BOOL PlaySound(LPCTSTR pszSound, HMODULE, DWORD fdwSound)
{
    CSoundOutput* output = Output();
    if (!pszSound || (fdwSound & SND_PURGE)) {
        if (output)
            output->Stop();
        return TRUE;
    }
    if ((fdwSound & SND_NOSTOP) && output && output->IsPlaying())
        return FALSE;
    CWaveData wave;
    // Sounds held in memory are not used by the program.
    const bool ok = !(fdwSound & SND_MEMORY) && ReadWaveFile(pszSound, wave);
    if (!ok) {
        if (!(fdwSound & SND_NODEFAULT))
            MessageBeep(0);
        return FALSE;
    }
    if (!output)
        return TRUE;
    const int duration = CSoundOutput::Duration(wave);
    if (!output->Start(std::move(wave), (fdwSound & SND_LOOP) && (fdwSound & SND_ASYNC)))
        return TRUE;  // no output device: the sound is silent
    if (!(fdwSound & SND_ASYNC)) {
        // Synchronous: wait for the end, serving events meanwhile.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!output->IsPlaying())
                loop.quit();
        });
        QTimer::singleShot(duration + 2000, &loop, &QEventLoop::quit);
        poll.start(20);
        loop.exec();
        output->Stop();
    }
    return TRUE;
}

BOOL sndPlaySound(LPCTSTR lpszSound, UINT fuSound)
{
    // The old call's flags are the low bits of PlaySound's; names are files.
    return PlaySound(lpszSound, nullptr, (fuSound & 0xFF) | (lpszSound ? DWORD(SND_FILENAME) : DWORD(0)));
}

BOOL IsSoundPlaying()
{
    CSoundOutput* output = Output();
    return output && output->IsPlaying();
}
