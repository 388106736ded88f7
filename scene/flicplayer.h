// CFlicPlayer: plays a 256-colour FLC animation frame by frame from an open
// file into a device context. The display is true colour, so the
// animation's colours are drawn as they are: colour index i of the file is
// entry i of the player's palette.
#pragma once
#include "platform/base/wintypes.h"
#include <memory>

class CDC;
class CFile;
class CString;

class CFlicPlayer {
public:
    CFlicPlayer();
    ~CFlicPlayer();
    CFlicPlayer(const CFlicPlayer&) = delete;
    CFlicPlayer& operator=(const CFlicPlayer&) = delete;

    enum Error {
        NoError = 0,
        ErrorMemory = 1,
        ErrorHeader = 2,
        ErrorOpen = 3,
        ErrorNotFlc = 4,
        ErrorFrameHeader = 5,
        ErrorData = 6
    };

    // For the owner: opens the animation file and reads its 128-byte header
    // (frame count, size, offsets of frames 1 and 2), setting the error code
    // on failure. The player is then ready for Rewind.
    BOOL Open(LPCTSTR lpszPath);

    BOOL DrawNextFrame(CDC* pDC);
    BOOL Restart(CDC* pDC);
    BOOL Rewind(CDC* pDC);
    BOOL ReadFrame(CDC* pDC);
    void Blit(CDC* pDC);

    int GetErrorCode() const { return m_nError; }
    static const char* GetErrorText(int code);

    // The frame buffer: width x height colour indices, rows from the top.
    const BYTE* GetPixels() const { return m_pPixels.get(); }
    COLORREF GetColor(int index) const { return m_colors[index & 0xFF]; }
    // The colour of the pixel at (x, y) as drawn.
    COLORREF GetPixelColor(int x, int y) const;

    BOOL m_bPlaying = FALSE;
    BOOL m_bBlitAfterFrame = TRUE;
    BOOL m_bBlitEmptyFrames = FALSE;
    BOOL m_bPaletteChunks = TRUE;
    BOOL m_bFirstPalette = TRUE;
    int m_nFrames = 0;
    int m_nFramesShown = 0;
    int m_nError = NoError;
    int m_x = 0;
    int m_y = 0;
    WORD m_nWidth = 0;
    WORD m_nHeight = 0;
    DWORD m_dwFrame1 = 0;
    DWORD m_dwFrame2 = 0;
    RECT m_rcDest = {};
    BOOL m_bStretch = FALSE;

    enum { FrameMagic = 0xF1FA, FileMagic = 0xAF12, HeaderSize = 128, MaxPixels = 4096 * 4096 };
    enum ChunkType { ColorChunk = 4, DeltaChunk = 7, BlackChunk = 13, ByteRunChunk = 15, CopyChunk = 16 };

private:
    bool AllocateBuffer();
    void RunChunks(const BYTE* data, size_t size);
    void SetColors(int first, int count, const BYTE* rgb);
    void DecodeColors(const BYTE* p, const BYTE* end);
    void DecodeDelta(const BYTE* p, const BYTE* end);
    void DecodeByteRun(const BYTE* p, const BYTE* end);
    void DecodeCopy(const BYTE* p, const BYTE* end);

    std::unique_ptr<CFile> m_pFile;
    std::unique_ptr<BYTE[]> m_pPixels;
    BYTE m_colorMap[256];
    COLORREF m_colors[256] = {};
};
