// CXbmDecoder: parses the C source of an X bitmap as it arrives and writes
// its rows as a two-colour image: black pixels on a transparent background.
#pragma once
#include "scene/imagedecoder.h"
#include <memory>

class CXbmDecoder : public CImageDecoder {
public:
    CXbmDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CXbmDecoder() override;

    BYTE* GetBuffer() override { return m_pText.get() + m_nHeld; }
    int GetBufferSpace() override { return m_bFailed ? BufferSize - 2 : BufferSize - 2 - m_nHeld; }
    void Process(int n) override;
    void End() override { FinishImage(); }

    enum { BufferSize = 32768 };
    // Sizes as the header gave them; 0 until it was read.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool HasFailed() const { return m_bFailed; }

private:
    // 1: header read and image made; 0: more text needed; -1: never an XBM.
    int ReadHeader(int& consumed);
    bool MakeImage();

    std::unique_ptr<BYTE[]> m_pText;  // kept NUL-terminated
    int m_nHeld = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    int m_nBytesPerRow = 0;
    int m_nRow = -1;  // DIB row being filled, from the bottom
    int m_nColumn = 0;
    BYTE* m_pWrite = nullptr;
    bool m_bFailed = false;
    bool m_bDone = false;
};
