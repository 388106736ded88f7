// The sound output module's interface. The module (Qt Multimedia and the
// sound libraries under it) is loaded when the first sound plays, so a start
// without sound never loads those libraries. Nothing but this header is
// shared between the module and the program.
#pragma once
#include <cstddef>
#include <cstdint>

class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Starts PCM samples (8-bit unsigned or 16-bit signed); false when there
    // is no output device or it cannot play the format.
    virtual bool Start(const uint8_t* pSamples, size_t size, int nRate, int nChannels, int nBits, bool bLoop) = 0;
};

// The module's one entry: the sink, owned by the running Qt application
// (deleted with it). Null without an application.
#define VELNARO_SOUND_SINK_ENTRY "VelnaroCreateSoundSink"
extern "C" ISoundSink* VelnaroCreateSoundSink();
