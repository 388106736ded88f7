/*
 * Plays an FLC animation from a file into a buffer of colour indices and from there to a device
 * context. Open checks the header and allocates the buffer, Restart rewinds when needed and sets
 * the playing state, and DrawNextFrame then reads one frame a call until the frame count is
 * reached. ReadFrame loads a whole frame, RunChunks hands its chunks to the decoders and Blit
 * shows the result. Delta chunks change just part of the picture, so the buffer must keep its
 * contents between calls and frames must be read in file order.
 */
#include "scene/flicplayer.h"
#include "platform/draw/dc.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/draw/bitmapinfo.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Built byte by byte, low byte first, so the data needs no alignment: the bytes 12 AF give 0xAF12.
WORD Word(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD Dword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

const char* const kErrorTexts[] = {
    "There is no error or the error is undefined.",
    "Could not allocate enough memory.",
    "Could not read the flic header.",
    "Could not open the flic file or the file does not exist.",
    "This file is not a standard FLC file format.",
    "Could not read frame header.",
    "Could not read flic data.",
};

}  // namespace

CFlicPlayer::CFlicPlayer()
{
    for (int i = 0; i < 256; ++i)
        m_colorMap[i] = BYTE(i);
}

CFlicPlayer::~CFlicPlayer() = default;

const char* CFlicPlayer::GetErrorText(int code)
{
    // Codes outside the table fall back to the first text.
    return code >= 0 && code <= ErrorData ? kErrorTexts[code] : kErrorTexts[0];
}

bool CFlicPlayer::AllocateBuffer()
{
    const size_t size = size_t(m_nWidth) * m_nHeight;
    // The trailing parentheses zero the buffer, so a frame that draws just part of the picture
    // leaves index 0 elsewhere.
    m_pPixels.reset(new (std::nothrow) BYTE[size ? size : 1]());
    return m_pPixels != nullptr;
}

BOOL CFlicPlayer::Open(LPCTSTR lpszPath)
{
    m_bPlaying = FALSE;
    m_pFile = std::make_unique<CFile>();
    if (!m_pFile->Open(lpszPath, CFile::modeRead)) {
        m_pFile.reset();
        m_nError = ErrorOpen;
        return FALSE;
    }
    BYTE h[HeaderSize];
    UINT got = 0;
    try {
        got = m_pFile->Read(h, sizeof h);
    } catch (const CFileException&) {
        got = 0;
    }
    if (got != sizeof h) {
        m_nError = ErrorHeader;
        return FALSE;
    }
    const WORD depth = Word(h + 12);
    // A depth of 0 is accepted as well as 8; the pixels are read as 8-bit indices in both cases.
    if (Word(h + 4) != FileMagic || (depth != 8 && depth != 0)) {
        m_nError = ErrorNotFlc;
        return FALSE;
    }
    m_nFrames = Word(h + 6);
    m_nWidth = Word(h + 8);
    m_nHeight = Word(h + 10);
    m_dwFrame1 = Dword(h + 80);
    m_dwFrame2 = Dword(h + 84);
    if (!m_nWidth || !m_nHeight || !m_nFrames) {
        m_nError = ErrorNotFlc;
        return FALSE;
    }
    // A busy animation is small; a header claiming more is not allocated.
    if (size_t(m_nWidth) * m_nHeight > MaxPixels || !AllocateBuffer()) {
        m_nError = ErrorMemory;
        return FALSE;
    }
    m_nFramesShown = m_nFrames;  // so that Restart rewinds first
    // Taken from the position at this moment. Blit uses the rectangle for its size, and then only
    // when stretching.
    m_rcDest = RECT{m_x, m_y, m_x + m_nWidth, m_y + m_nHeight};
    m_nError = NoError;
    return TRUE;
}

// Returns TRUE without drawing when nothing is playing, and TRUE for the last frame too, so the
// end shows in m_bPlaying and not in the result.
BOOL CFlicPlayer::DrawNextFrame(CDC* pDC)
{
    if (!m_bPlaying)
        return TRUE;
    if (!ReadFrame(pDC)) {
        // The next Restart starts again from frame 1 rather than reading
        // on from the middle of the bad frame.
        m_bPlaying = FALSE;
        m_nFramesShown = m_nFrames;
        return FALSE;
    }
    if (++m_nFramesShown >= m_nFrames)
        m_bPlaying = FALSE;
    return TRUE;
}

// Stopped before the end, the animation goes on from the current file position; at the end it is
// rewound first.
BOOL CFlicPlayer::Restart(CDC* pDC)
{
    if (m_nFramesShown >= m_nFrames && !Rewind(pDC))
        return FALSE;
    m_bPlaying = TRUE;
    return TRUE;
}

// Reads and shows frame 1, then moves the file to frame 2 and counts from 0. A 10-frame animation
// therefore takes ten more reads: frames 2 to 10 and the ring frame, which in an FLC file turns
// the last picture back into the first.
BOOL CFlicPlayer::Rewind(CDC* pDC)
{
    if (!m_pFile)
        return FALSE;
    BOOL ok = FALSE;
    try {
        m_pFile->Seek(LONG(m_dwFrame1), CFile::begin);
        ok = ReadFrame(pDC);
        if (!ok)
            m_bPlaying = FALSE;
        m_pFile->Seek(LONG(m_dwFrame2), CFile::begin);
    } catch (const CFileException&) {
        m_bPlaying = FALSE;
        ok = FALSE;
    }
    m_nFramesShown = 0;
    return ok;
}

BOOL CFlicPlayer::ReadFrame(CDC* pDC)
{
    if (!m_pFile || !m_pPixels)
        return FALSE;
    BYTE h[16];
    std::unique_ptr<BYTE[]> data;
    DWORD size = 0;
    try {
        if (m_pFile->Read(h, sizeof h) != sizeof h) {
            m_nError = ErrorFrameHeader;
            return FALSE;
        }
        if (Word(h + 4) != FrameMagic)
            return FALSE;
        size = Dword(h);
        // The stored size includes the 16-byte header, so 16 or less is a frame without chunks. It
        // succeeds and leaves the buffer alone.
        if (size <= 16) {
            if (m_bBlitAfterFrame && m_bBlitEmptyFrames)
                Blit(pDC);
            return TRUE;
        }
        size -= 16;
        // A frame cannot be longer than the rest of the file.
        const DWORD pos = m_pFile->GetPosition(), length = m_pFile->GetLength();
        // The position is compared first because the subtraction is unsigned and would wrap to a
        // huge remainder if the position were past the end.
        if (pos > length || size > length - pos) {
            m_nError = ErrorData;
            return FALSE;
        }
        data.reset(new (std::nothrow) BYTE[size]);
        if (!data) {
            m_nError = ErrorMemory;
            return FALSE;
        }
        if (m_pFile->Read(data.get(), size) != size) {
            m_nError = ErrorData;
            return FALSE;
        }
    } catch (const CFileException&) {
        m_nError = ErrorData;
        return FALSE;
    }
    // The decoders report no errors: data that ends early keeps what was decoded so far, and the
    // frame still counts as read.
    RunChunks(data.get(), size);
    data.reset();
    if (m_bBlitAfterFrame)
        Blit(pDC);
    return TRUE;
}

// Chunks run in order; a chunk whose size leaves the frame ends the frame.
void CFlicPlayer::RunChunks(const BYTE* data, size_t size)
{
    const BYTE* p = data;
    const BYTE* end = data + size;
    while (end - p >= 6) {
        const DWORD chunkSize = Dword(p);
        const WORD type = Word(p + 4);
        // The chunk size includes its own 6-byte header. A smaller value would put the end of the
        // body before its start, and 0 would repeat the same chunk for ever.
        if (chunkSize < 6 || chunkSize > size_t(end - p))
            break;
        const BYTE* body = p + 6;
        const BYTE* bodyEnd = p + chunkSize;
        switch (type) {
        case ColorChunk:
            if (m_bPaletteChunks)
                DecodeColors(body, bodyEnd);
            break;
        case DeltaChunk: DecodeDelta(body, bodyEnd); break;
        case BlackChunk: std::memset(m_pPixels.get(), m_colorMap[0], size_t(m_nWidth) * m_nHeight); break;
        case ByteRunChunk: DecodeByteRun(body, bodyEnd); break;
        case CopyChunk: DecodeCopy(body, bodyEnd); break;
        // Unknown chunk types are stepped over by their size.
        default: break;
        }
        p = bodyEnd;
    }
}

// Each packet holds a count of entries to skip, a count of colours and the RGB triples. Skips add
// up: skip 10 with 3 colours sets entries 10 to 12, and the next packet's skip counts from 13.
void CFlicPlayer::DecodeColors(const BYTE* p, const BYTE* end)
{
    if (end - p < 2)
        return;
    int packets = Word(p);
    p += 2;
    int index = 0;
    while (packets-- > 0 && end - p >= 2) {
        index += p[0];
        // A count byte of 0 means 256, which one byte cannot hold.
        const int count = p[1] ? p[1] : 256;
        p += 2;
        const int have = int(std::min<ptrdiff_t>(count, (end - p) / 3));
        // Indices past the last palette entry are dropped.
        const int take = std::clamp(256 - index, 0, have);
        if (take > 0)
            SetColors(index, take, p);
        // Dropped colours are stepped over as well, so the next packet is read from its true
        // start. With 10 colours at index 250, 6 are set and 30 bytes are passed.
        p += size_t(have) * 3;
        index += count;
        if (have < count)
            break;
    }
}

// True colour: the animation's colours become the player's palette as they
// are, and the colour map stays the identity.
void CFlicPlayer::SetColors(int first, int count, const BYTE* rgb)
{
    m_bFirstPalette = FALSE;
    for (int i = 0; i < count && first + i < 256; ++i) {
        m_colors[first + i] = RGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        m_colorMap[first + i] = BYTE(first + i);
    }
}

// Changes the previous picture in place. The top two bits of a line's leading word select its
// meaning: 11 skips lines, 10 sets the last pixel of the line and is followed by the packet count,
// and anything else is the packet count itself.
void CFlicPlayer::DecodeDelta(const BYTE* p, const BYTE* end)
{
    const int width = m_nWidth, height = m_nHeight;
    BYTE* pixels = m_pPixels.get();
    if (end - p < 2)
        return;
    int lines = Word(p);
    p += 2;
    int y = 0;
    // Only lines that carry packets use up the line count; skip words do not.
    while (lines > 0 && y < height) {
        if (end - p < 2)
            return;
        WORD w = Word(p);
        p += 2;
        // The word is negative as a signed value, so y moves down: 0xFFFE is -2 and skips 2 lines.
        // Going back to the loop test catches a skip past the bottom before a row address is
        // formed.
        if ((w & 0xC000) == 0xC000) {
            // A negative count of lines to skip.
            y += -int(int16_t(w));
            continue;
        }
        // Packets write pixels in pairs, so the last pixel of an odd width comes in the low byte
        // of this word.
        if ((w & 0xC000) == 0x8000) {
            if (width > 0)
                pixels[size_t(y) * size_t(width) + size_t(width - 1)] = m_colorMap[w & 0xFF];
            if (end - p < 2)
                return;
            w = Word(p);
            p += 2;
        }
        BYTE* row = pixels + size_t(y) * size_t(width);
        int x = 0;
        for (int packets = w; packets > 0; --packets) {
            if (end - p < 2)
                return;
            x += p[0];
            // The count is signed and counts pairs of pixels. Positive means that many pairs
            // follow, negative repeats one pair, and 0 just moves x. The bytes 5 and 0xFE skip 5
            // pixels, then write the next pair twice, 4 pixels in all.
            const int count = int8_t(p[1]);
            p += 2;
            if (count > 0) {
                const int n = 2 * count;
                if (end - p < n)
                    return;
                for (int i = 0; i < n; ++i, ++x)
                    if (x >= 0 && x < width)
                        row[x] = m_colorMap[p[i]];
                // Pixels beyond the right edge are dropped, but their bytes are consumed, which
                // keeps the next packet aligned.
                p += n;
            } else if (count < 0) {
                if (end - p < 2)
                    return;
                const BYTE lo = m_colorMap[p[0]], hi = m_colorMap[p[1]];
                p += 2;
                for (int i = 0; i < -count; ++i) {
                    if (x >= 0 && x < width)
                        row[x] = lo;
                    ++x;
                    if (x >= 0 && x < width)
                        row[x] = hi;
                    ++x;
                }
            }
        }
        ++y;
        --lines;
    }
}

// Fills the whole picture row by row from the top. A row ends when its width is reached, and a run
// that goes past it is cut there and does not spill into the next row.
void CFlicPlayer::DecodeByteRun(const BYTE* p, const BYTE* end)
{
    const int width = m_nWidth;
    BYTE* row = m_pPixels.get();
    for (int y = 0; y < m_nHeight; ++y, row += width) {
        if (p >= end)
            return;
        ++p;  // the packet count is not needed
        int x = 0;
        while (x < width) {
            if (p >= end)
                return;
            // The signs are the reverse of the delta chunk's: 0xFD is -3 and copies the next 3
            // bytes, while 5 repeats the next byte 5 times.
            const int c = int8_t(*p++);
            if (c < 0) {
                const int n = int(std::min<ptrdiff_t>(-c, end - p));
                for (int i = 0; i < n; ++i, ++x)
                    if (x < width)
                        row[x] = m_colorMap[p[i]];
                p += n;
            } else {
                if (p >= end)
                    return;
                const BYTE v = m_colorMap[*p++];
                for (int i = 0; i < c; ++i, ++x)
                    if (x < width)
                        row[x] = v;
            }
        }
    }
}

void CFlicPlayer::DecodeCopy(const BYTE* p, const BYTE* end)
{
    // Short data replaces the start of the picture and leaves the rest as it was.
    const size_t n = std::min(size_t(m_nWidth) * m_nHeight, size_t(end - p));
    BYTE* pixels = m_pPixels.get();
    for (size_t i = 0; i < n; ++i)
        pixels[i] = m_colorMap[p[i]];
}

// Gives 0, black, outside the picture or before a buffer exists.
COLORREF CFlicPlayer::GetPixelColor(int x, int y) const
{
    if (!m_pPixels || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_colors[m_pPixels[size_t(y) * m_nWidth + size_t(x)]];
}

void CFlicPlayer::Blit(CDC* pDC)
{
    if (!pDC || !m_pPixels || !m_nWidth || !m_nHeight)
        return;
    // The frame is a top-down 8-bit DIB; its rows are padded to four bytes
    // in a copy only when the width needs it.
    struct {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    } info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nWidth;
    // A negative height marks the rows as running from the top.
    info.bmiHeader.biHeight = -m_nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i)
        info.bmiColors[i] = RGBQUAD{GetBValue(m_colors[i]), GetGValue(m_colors[i]), GetRValue(m_colors[i]), 0};
    const BYTE* bits = m_pPixels.get();
    std::vector<BYTE> padded;
    // Rounds the width up to a multiple of four: 321 becomes 324 and needs the padded copy, 320
    // stays and the buffer is drawn directly.
    const size_t stride = (size_t(m_nWidth) + 3) & ~size_t(3);
    if (stride != size_t(m_nWidth)) {
        padded.resize(stride * size_t(m_nHeight));
        for (int y = 0; y < m_nHeight; ++y)
            std::memcpy(padded.data() + size_t(y) * stride, bits + size_t(y) * size_t(m_nWidth), size_t(m_nWidth));
        bits = padded.data();
    }
    // Stretching changes the size alone; the top left corner is m_x, m_y either way.
    const int w = m_bStretch ? int(m_rcDest.right - m_rcDest.left) : m_nWidth;
    const int h = m_bStretch ? int(m_rcDest.bottom - m_rcDest.top) : m_nHeight;
    pDC->StretchDIBits(m_x, m_y, w, h, 0, 0, m_nWidth, m_nHeight, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                       DIB_RGB_COLORS, SRCCOPY);
}
