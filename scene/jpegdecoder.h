// CJpegDecoder: decodes JPEG images incrementally with the JPEG library
// (libjpeg 6 interface). The library reads through a suspending data source
// over the decoder's input buffer, its rows are quantized to 256 colours in
// one pass as the library's own quantizer does it, and progressive files are
// shown pass by pass in buffered-image mode while their data is still
// arriving; data that comes as fast as it is taken goes straight to the
// final picture.
#pragma once
#include "scene/imagedecoder.h"
#include <memory>

class CJpegDecoder : public CImageDecoder {
public:
    CJpegDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CJpegDecoder() override;

    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void Process(int n) override;
    void End() override;

    // Bytes the library wants skipped: what is held goes at once, the rest
    // is taken from data that arrives later.
    void Skip(long n);
    // The library asked for more input than is held.
    void Stall() { m_bStalled = true; }

    enum State {
        Create = 0,
        ReadHeader = 1,
        StartDecompress = 2,
        StartPass = 3,
        ReadRows = 4,
        FinishPass = 5,
        Finished = 6
    };
    int GetState() const { return m_nState; }

    enum {
        BufferSize = 32768,
        // A marker segment may be up to 64 KB: the buffer grows to hold one
        // whole rather than wait for room that never comes.
        MaxBufferSize = 4 * 32768,
        // An arithmetic-coded file is held whole before it is decoded.
        MaxWholeFileSize = 32 << 20,
        RowBufferSize = 8192,
    };

    struct Library;  // the library's structures, kept out of this header

private:
    void RunStates();
    bool MakeImage();
    void Fail() { m_nState = Finished; }

    bool m_bStalled = false;
    bool m_bWholeFile = false;  // decoding waits for the end of the data
    bool m_bEnding = false;     // the end of the data has come
    // The last Process call got less than the room offered.
    bool m_bDrained = true;
    // The scan number of the last progressive pass shown.
    int m_nScanShown = 0;
    int m_nState = Create;
    std::unique_ptr<BYTE[]> m_pBuffer;
    int m_nCapacity = BufferSize;
    int m_nHeld = 0;
    long m_nPendingSkip = 0;
    std::unique_ptr<BYTE[]> m_pRow;      // colour indices
    std::unique_ptr<BYTE[]> m_pSamples;  // the library's samples of the row
    std::unique_ptr<Library> m_pLib;
};
