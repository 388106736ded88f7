/*
 * Plays a sound file in the background, without the default beep.
 */
#include "scene/downloadedsound.h"
#include "platform/system/sound.h"

BOOL PlayDownloadedSound(LPCTSTR lpszFileName)
{
    return PlaySound(lpszFileName, nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC);
}
