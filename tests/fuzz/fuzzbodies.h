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

// First byte: how the data is cut into blocks and which colour path runs;
// the rest is the file.
inline void FuzzGif(const uint8_t* data, size_t size)
{
    PreparePalettes();
    if (size < 1)
        return;
    const uint8_t mode = data[0];
    ++data, --size;
    SetPaletteDisplay(mode & 0x40);
    SetImageRenderMode(mode & 0x80 ? IMAGE_RENDER_DITHER : IMAGE_RENDER_SOLID);
    const size_t block = (mode & 0x3F) == 0 ? 32767 : size_t(mode & 0x3F);
    CImageElement element;
    {
        CGifDecoder dec(nullptr, &element, nullptr);
        dec.Begin();
        size_t pos = 0;
        while (pos < size) {
            size_t n = std::min({block, size_t(dec.GetBufferSpace()), size - pos});
            std::memcpy(dec.GetBuffer(), data + pos, n);
            dec.Process(int(n));
            pos += n;
        }
        dec.End();
    }
    if (CDIB* dib = element.m_pImage) {
        // The corners of the block must be there.
        volatile BYTE corner = *dib->PixelAt(0, 0);
        corner = *dib->PixelAt(dib->GetWidth() - 1, dib->GetHeight() - 1);
        (void)corner;
    }
    SetPaletteDisplay(false);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
}

// Feeds the data to a decoder in blocks of `block` bytes.
inline void FeedDecoder(CParser& dec, const uint8_t* data, size_t size, size_t block)
{
    dec.Begin();
    size_t pos = 0;
    while (pos < size && dec.GetBufferSpace() > 0) {
        size_t n = std::min({block, size_t(dec.GetBufferSpace()), size - pos});
        std::memcpy(dec.GetBuffer(), data + pos, n);
        dec.Process(int(n));
        pos += n;
    }
    dec.End();
}

inline void FuzzBmp(const uint8_t* data, size_t size)
{
    PreparePalettes();
    {
        // The decoder of downloaded bitmaps, on both display kinds.
        SetPaletteDisplay(size & 1);
        CImageElement element;
        {
            CBmpDecoder dec(nullptr, &element, nullptr);
            FeedDecoder(dec, data, size, 4096);
        }
        SetPaletteDisplay(false);
    }
    {
        CDIB dib;
        CDibMemorySource src(data, size);
        if (dib.ReadFrom(src)) {
            dib.ToQImage(true);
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
            dib.ToQImage();
    }
}

// The first byte chooses the blocks and the colour path, as for GIF.
inline void FuzzJpeg(const uint8_t* data, size_t size)
{
    PreparePalettes();
    if (size < 1)
        return;
    const uint8_t mode = data[0];
    ++data, --size;
    SetPaletteDisplay(mode & 0x40);
    SetImageRenderMode(mode & 0x80 ? IMAGE_RENDER_DITHER : IMAGE_RENDER_SOLID);
    const size_t block = (mode & 0x3F) == 0 ? 32767 : size_t(mode & 0x3F);
    CImageElement element;
    {
        CJpegDecoder dec(nullptr, &element, nullptr);
        dec.Begin();
        size_t pos = 0;
        while (pos < size && dec.GetBufferSpace() > 0) {
            size_t n = std::min({block, size_t(dec.GetBufferSpace()), size - pos});
            std::memcpy(dec.GetBuffer(), data + pos, n);
            dec.Process(int(n));
            pos += n;
        }
        dec.End();
    }
    if (CDIB* dib = element.m_pImage) {
        volatile BYTE corner = *dib->PixelAt(0, 0);
        corner = *dib->PixelAt(dib->GetWidth() - 1, dib->GetHeight() - 1);
        (void)corner;
    }
    SetPaletteDisplay(false);
    SetImageRenderMode(IMAGE_RENDER_SOLID);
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
        FeedDecoder(dec, data + 1, size - 1, block);
    }
    if (CDIB* dib = element.m_pImage) {
        volatile BYTE corner = *dib->PixelAt(0, 0);
        corner = *dib->PixelAt(dib->GetWidth() - 1, dib->GetHeight() - 1);
        (void)corner;
    }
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

} // namespace fuzz
