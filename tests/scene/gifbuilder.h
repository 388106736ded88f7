// Writes GIF files with giflib's encoder, reads them back with giflib's
// decoder as the reference, and feeds files to our decoder in blocks.
#pragma once
#include "support/feed.h"
#include "scene/dib.h"
#include "scene/gifdecoder.h"
#include "scene/imageelement.h"
#include <gif_lib.h>
#include <functional>
#include <random>
#include <vector>

// The defaults describe a 16x16 image that uses the global table. Any nonzero localColors must be
// a power of two up to 256, because giflib's GifMakeMapObject refuses other counts.
struct GifImageSpec {
    int left = 0, top = 0, width = 16, height = 16;
    bool interlace = false;
    int localColors = 0;   // 0: none
    int transparent = -1;  // written in a graphic control extension before the image
    int pattern = 0;       // 0 noise with runs, 1 gradient, 2 one colour
};

// With globalColors at 0 each image needs localColors, since the pixel patterns are taken modulo
// the table size.
struct GifSpec {
    int globalColors = 256;  // 0: none
    std::vector<GifImageSpec> images{GifImageSpec{}};
    bool gif89 = true;
};

// Stays below `colors`, so each pixel has a table entry. Only pattern 0 advances `seed`, which the
// caller keeps, so the noise runs on from pixel to pixel and from image to image.
inline int GifPatternPixel(const GifImageSpec& im, int x, int y, int colors, uint32_t& seed)
{
    switch (im.pattern) {
    case 1: return (x + y) % colors;
    case 2: return colors - 1;
    default:
        // Unsigned arithmetic wraps, so the sequence is the same on every run. About one pixel in
        // four is noise. The others repeat in threes: in row 2 with 16 colours, x = 6, 7 and 8 all
        // give 2 + 2 = 4.
        seed = seed * 1103515245u + 12345u;
        // Mostly runs, sometimes noise: table growth, clears and repeats.
        return ((seed >> 16) % 4 == 0) ? int((seed >> 8) % unsigned(colors)) : (x / 3 + y) % colors;
    }
}

// `salt` sets global and local tables apart, so a decoder that picks the wrong one shows wrong
// colours. Entry 2 has red 7 and blue 19 with salt 1, but red 13 and blue 49 with salt 7. The
// caller frees the map.
inline ColorMapObject* MakeColorMap(int count, int salt)
{
    std::vector<GifColorType> c(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        c[size_t(i)] = GifColorType{GifByteType(i * 3 + salt), GifByteType(255 - i), GifByteType(i * 7 + salt * 5)};
    return GifMakeMapObject(count, c.data());
}

// The seed restarts at 99 on each call, so equal specs give equal bytes.
inline std::vector<uint8_t> MakeGif(const GifSpec& spec)
{
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            // giflib hands back the `&out` given to EGifOpen as UserData. Returning less than n
            // would count as a failed write.
            auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
            v->insert(v->end(), data, data + n);
            return n;
        },
        &err);
    // Must come before EGifPutScreenDesc, which writes the signature.
    EGifSetGifVersion(gif, spec.gif89);
    // The screen grows to hold each image at its offset: an 11x13 image at (5, 7) needs 16x20.
    int sw = 1, sh = 1;
    for (auto& im : spec.images) {
        sw = std::max(sw, im.left + im.width);
        sh = std::max(sh, im.top + im.height);
    }
    ColorMapObject* global = spec.globalColors ? MakeColorMap(spec.globalColors, 1) : nullptr;
    int bits = 8;
    if (spec.globalColors)
        bits = GifBitSize(spec.globalColors);
    EGifPutScreenDesc(gif, sw, sh, bits, 0, global);
    uint32_t seed = 99;
    for (auto& im : spec.images) {
        // A graphic control extension applies to the image that follows it, so it goes out before
        // the descriptor.
        if (im.transparent >= 0) {
            GraphicsControlBlock gcb{0, false, 0, im.transparent};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        ColorMapObject* local = im.localColors ? MakeColorMap(im.localColors, 7) : nullptr;
        // giflib drops an earlier image's local table without freeing it.
        if (gif->Image.ColorMap && !local) {
            GifFreeMapObject(gif->Image.ColorMap);
            // Cleared because EGifCloseFile frees a map it still finds here.
            gif->Image.ColorMap = nullptr;
        }
        EGifPutImageDesc(gif, im.left, im.top, im.width, im.height, im.interlace, local);
        const int colors = im.localColors ? im.localColors : spec.globalColors;
        // Pixels are made from top to bottom before any are written, so interlacing changes the
        // order of rows in the file but not the picture.
        std::vector<std::vector<GifPixelType>> rows(size_t(im.height), std::vector<GifPixelType>(size_t(im.width)));
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x)
                rows[size_t(y)][size_t(x)] = GifPixelType(GifPatternPixel(im, x, y, colors, seed));
        if (im.interlace) {
            // The four interlace passes; giflib writes lines in the order it gets them. Five rows
            // go out as 0, 4, 2, 1, 3.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < im.height; y += step[p])
                    EGifPutLine(gif, rows[size_t(y)].data(), im.width);
        } else {
            for (int y = 0; y < im.height; ++y)
                EGifPutLine(gif, rows[size_t(y)].data(), im.width);
        }
        if (local)
            GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &err);
    // giflib made its own copies of the tables, so ours are freed here as well.
    if (global)
        GifFreeMapObject(global);
    return out;
}

// `ok` stays false when giflib can't open or read the whole file, or finds no image in it.
struct GifReference {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> colors;  // 0x00RRGGBB
    int transparent = -1;
};

// giflib's view of the first image.
inline GifReference ReferenceDecode(const std::vector<uint8_t>& bytes)
{
    struct Reader {
        const std::vector<uint8_t>* v;
        size_t pos;
    } r{&bytes, 0};
    int err = 0;
    GifReference ref;
    GifFileType* gif = DGifOpen(
        &r,
        [](GifFileType* g, GifByteType* buf, int n) {
            auto* rd = static_cast<Reader*>(g->UserData);
            // At the end of the data the count falls short of n, which giflib takes as a read
            // error.
            int take = int(std::min<size_t>(size_t(n), rd->v->size() - rd->pos));
            std::memcpy(buf, rd->v->data() + rd->pos, size_t(take));
            rd->pos += size_t(take);
            return take;
        },
        &err);
    if (!gif)
        return ref;
    // DGifSlurp puts interlaced rows back in order, so the pixels run from top to bottom.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        SavedImage& im = gif->SavedImages[0];
        ref.ok = true;
        ref.width = im.ImageDesc.Width;
        ref.height = im.ImageDesc.Height;
        ref.pixels.assign(im.RasterBits, im.RasterBits + size_t(ref.width) * size_t(ref.height));
        // A local table wins over the global one. With neither, `colors` stays empty.
        ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; map && i < map->ColorCount; ++i)
            ref.colors.push_back(uint32_t(map->Colors[i].Red) << 16 | uint32_t(map->Colors[i].Green) << 8 |
                                 map->Colors[i].Blue);
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK)
            ref.transparent = gcb.TransparentColor;
    }
    DGifCloseFile(gif, &err);
    return ref;
}

// Records the decoder's calls and does nothing else. Tests set `loadNumber` and `finished` to play
// a document that has moved on or is already complete.
class CTestImageDocument : public IImageDocument {
public:
    int GetLoadNumber() const override { return loadNumber; }
    BOOL HasFinishedLoading() const override { return finished; }
    void OnImageLoaded(CImageElement* e) override { loaded.push_back(e); }
    void SetBackground(CImageElement* e) override { backgrounds.push_back(e); }
    void RepaintImageRows(CImageElement* e, int first, int count) override { repaints.push_back({e, first, count}); }

    struct Repaint {
        CImageElement* element;
        int first, count;
    };
    int loadNumber = 1;
    bool finished = false;
    std::vector<CImageElement*> loaded, backgrounds;
    std::vector<Repaint> repaints;
};

class CTestImageElement : public CImageElement {
public:
    // Rows as NewLine reported them.
    std::vector<std::pair<int, int>> lines;
};

// With an image, `colors` holds all 256 entries of the DIB's table, often more than the file
// defines.
struct OurDecode {
    int state = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> colors;
    int transparent = -1;
    bool hasImage = false;
};

// Feeds the file in blocks whose sizes `next` chooses.
inline OurDecode FeedGif(const std::vector<uint8_t>& bytes, const std::function<int()>& next,
                         CImageElement* element = nullptr, IImageDocument* document = nullptr)
{
    // Declared outside the decoder's block, so the image can still be read after the decoder is
    // gone.
    CTestImageElement own;
    if (!element)
        element = &own;
    OurDecode out;
    {
        CGifDecoder dec(document, element, nullptr);
        testfeed::FeedInBlocks(dec, bytes.data(), bytes.size(), next);
        out.state = dec.GetState();
        out.transparent = dec.GetTransparentIndex();
    }
    if (CDIB* dib = element->m_pImage) {
        out.hasImage = true;
        out.width = dib->GetWidth();
        out.height = dib->GetHeight();
        // Copied row by row through PixelAt, so the layout of the DIB's rows in memory doesn't
        // matter.
        for (int y = 0; y < out.height; ++y)
            out.pixels.insert(out.pixels.end(), dib->PixelAt(0, y), dib->PixelAt(0, y) + out.width);
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD& q = dib->GetColorTable()[i];
            out.colors.push_back(uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue);
        }
    }
    return out;
}

inline std::function<int()> FixedBlocks(int n)
{
    return [n] { return n; };
}

// Copies of the returned function share one generator and continue the same sequence. Sizes run
// from 1 to 300, so each block moves the feed forward.
inline std::function<int()> RandomBlocks(unsigned seed)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] { return int((*rng)() % 300) + 1; };
}
