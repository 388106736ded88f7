// The bodies of the libFuzzer targets for the image readers. They are also
// run over a small corpus as ordinary test cases.
#pragma once
#include "scene/apppalette.h"
#include "scene/bmpdecoder.h"
#include "scene/dib.h"
#include "scene/dibpalette.h"
#include "scene/flicplayer.h"
#include "scene/gifdecoder.h"
#include "scene/imagedecoder.h"
#include "scene/imageelement.h"
#include "scene/jpegdecoder.h"
#include "scene/xbmdecoder.h"
#include "support/dibimage.h"
#include "support/feed.h"
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fuzz {

inline void PreparePalettes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CreateApplicationPalette();
    ComputeNearestColorTable(ApplicationPalette, NearestColorTable);
}

// The corners of a decoded picture must be there.
inline void TouchCorners(const CImageElement& element)
{
    if (CDIB* dib = element.m_pImage) {
        volatile BYTE corner = *dib->PixelAt(0, 0);
        corner = *dib->PixelAt(dib->GetWidth() - 1, dib->GetHeight() - 1);
        (void)corner;
    }
}

// First byte: how the data is cut into blocks and which colour path runs;
// the rest is the file.
template <class Decoder> inline void FuzzColourDecoder(const uint8_t* data, size_t size)
{
    PreparePalettes();
    if (size < 1)
        return;
    const uint8_t mode = data[0];
    SetPaletteDisplay(mode & 0x40);
    SetImageRenderMode(mode & 0x80 ? IMAGE_RENDER_DITHER : IMAGE_RENDER_SOLID);
    const size_t block = (mode & 0x3F) == 0 ? 32767 : size_t(mode & 0x3F);
    CImageElement element;
    {
        Decoder dec(nullptr, &element, nullptr);
        testfeed::FeedInBlocks(dec, data + 1, size - 1, block);
    }
    TouchCorners(element);
    SetPaletteDisplay(false);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
}

inline void FuzzGif(const uint8_t* data, size_t size) { FuzzColourDecoder<CGifDecoder>(data, size); }

inline void FuzzJpeg(const uint8_t* data, size_t size) { FuzzColourDecoder<CJpegDecoder>(data, size); }

inline void FuzzBmp(const uint8_t* data, size_t size)
{
    PreparePalettes();
    {
        // The decoder of downloaded bitmaps, on both display kinds.
        SetPaletteDisplay(size & 1);
        CImageElement element;
        {
            CBmpDecoder dec(nullptr, &element, nullptr);
            testfeed::FeedInBlocks(dec, data, size, 4096);
        }
        SetPaletteDisplay(false);
    }
    {
        CDIB dib;
        CDibMemorySource src(data, size);
        if (dib.ReadFrom(src)) {
            DibToQImage(dib, true);
            CDIB ref;
            dib.MapToPalette(&ApplicationPalette, &ref);
            CDIBPalette pal;
            pal.CreateFromDIB(&dib);
            CDIB copy;
            dib.CopyRectTo(&copy, 0, 0, dib.GetWidth(), dib.GetHeight(), 0, 0, 3);
        }
    }
    {
        CDIB dib;
        CDibMemorySource src(data, size);
        if (dib.ReadWholeFile(src))
            DibToQImage(dib);
    }
}

// The first byte chooses the block size; the rest is the text.
inline void FuzzXbm(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const size_t block = data[0] == 0 ? 32766 : data[0];
    CImageElement element;
    {
        CXbmDecoder dec(nullptr, &element, nullptr);
        testfeed::FeedInBlocks(dec, data + 1, size - 1, block);
    }
    TouchCorners(element);
}

// The data is the animation file; it is played twice round.
inline void FuzzFlc(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/velnaro-fuzz-" + std::to_string(getpid()) + ".flc";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CFlicPlayer player;
    if (player.Open(path.c_str())) {
        for (int round = 0; round < 2; ++round) {
            if (!player.Restart(nullptr))
                break;
            for (int i = 0; i < 64 && player.m_bPlaying; ++i)
                player.DrawNextFrame(nullptr);
        }
        volatile COLORREF c = player.GetPixelColor(player.m_nWidth - 1, player.m_nHeight - 1);
        (void)c;
    }
    std::remove(path.c_str());
}

}  // namespace fuzz
