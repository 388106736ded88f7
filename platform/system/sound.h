// The multimedia service's sound calls. WAVE files are parsed here; the
// samples go out through Qt Multimedia, and nothing is heard (without
// error) where the machine has no output device.
#pragma once
#include "platform/base/wintypes.h"
#include <cstddef>
#include <cstdint>
#include <vector>

enum : DWORD {
    SND_SYNC = 0x0000,
    SND_ASYNC = 0x0001,
    SND_NODEFAULT = 0x0002,
    SND_MEMORY = 0x0004,
    SND_LOOP = 0x0008,
    SND_NOSTOP = 0x0010,
    SND_PURGE = 0x0040,
    SND_FILENAME = 0x00020000,
};

// Plays a WAVE file (SND_FILENAME; the name may also be given without the
// flag). A null name or SND_PURGE stops the sound playing. A file that
// cannot be played gives FALSE and, without SND_NODEFAULT, the default beep.
// The file is read before the call returns, so it may be removed at once.
BOOL PlaySound(LPCTSTR pszSound, HMODULE hmod, DWORD fdwSound);
BOOL sndPlaySound(LPCTSTR lpszSound, UINT fuSound);

// Whether an asynchronous sound is still going (tests).
BOOL IsSoundPlaying();

// A parsed WAVE file: PCM only, as the service played it.
struct CWaveData {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    std::vector<BYTE> samples;  // whole blocks only
};

// Reads the "fmt " and "data" chunks of a RIFF "WAVE" image; FALSE for
// anything else, a format other than 8- or 16-bit PCM with 1 or 2 channels,
// or chunk sizes that leave the image.
BOOL ParseWave(const BYTE* data, size_t size, CWaveData& wave);
