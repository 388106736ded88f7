#include "platform/system/sound.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/soundout/soundsink.h"
#include "platform/system/process.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

DWORD Dword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Word(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// The sound output module, loaded once, when the first sound plays.
ISoundSink* LoadSoundSink()
{
    const std::string path = FindProgramPart("velnaro-soundout.so");
    if (path.empty())
        return nullptr;
    // Kept loaded for the rest of the run: the sink lives in it.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    auto create = reinterpret_cast<ISoundSink* (*)()>(::dlsym(module, VELNARO_SOUND_SINK_ENTRY));
    return create ? create() : nullptr;
}

// The one sink, made with the application and gone with it; without the
// module or an application there is none and sounds are silent. Only a sound
// to play loads the module (bLoad); stopping and asking need no sink that
// has not been made.
ISoundSink* Output(bool bLoad)
{
    static QPointer<QObject> owner;  // the application the sink belongs to
    static ISoundSink* sink = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (owner != app) {
        // A new application (tests make several): the old sink went with the old one.
        if (!bLoad)
            return nullptr;
        owner = app;
        sink = LoadSoundSink();
    }
    return sink;
}

// Milliseconds of sound in the samples.
int Duration(const CWaveData& wave)
{
    const double bytesPerSecond = double(wave.nSamplesPerSec) * wave.nBlockAlign;
    return bytesPerSecond > 0 ? int(1000.0 * double(wave.samples.size()) / bytesPerSecond) : 0;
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

}  // namespace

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
    if (!haveFormat || !haveData || wave.wFormatTag != 1 || (wave.nChannels != 1 && wave.nChannels != 2) ||
        (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16) || wave.nSamplesPerSec < 1000 ||
        wave.nSamplesPerSec > 192000 || wave.nBlockAlign != wave.nChannels * wave.wBitsPerSample / 8) {
        wave = CWaveData{};
        return FALSE;
    }
    wave.samples.resize(wave.samples.size() - wave.samples.size() % wave.nBlockAlign);
    return TRUE;
}

BOOL PlaySound(LPCTSTR pszSound, HMODULE, DWORD fdwSound)
{
    ISoundSink* output = Output(false);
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
    output = Output(true);
    if (!output)
        return TRUE;
    const int duration = Duration(wave);
    if (!output->Start(wave.samples.data(), wave.samples.size(), int(wave.nSamplesPerSec), wave.nChannels,
                       wave.wBitsPerSample, (fdwSound & SND_LOOP) && (fdwSound & SND_ASYNC)))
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
        CNestedWait scope;  // releases and closes asked meanwhile wait for its end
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
    ISoundSink* output = Output(false);
    return output && output->IsPlaying();
}
