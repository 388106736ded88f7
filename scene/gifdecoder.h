// CGifDecoder: decodes the first image of a GIF file incrementally. A byte-
// driven state machine that can stop after any byte and resume when more
// data arrives; rows go into the image as they complete, interlaced images
// showing coarse rows first.
#pragma once
#include "scene/imagedecoder.h"
#include <memory>

class CGifDecoder : public CImageDecoder {
public:
    CGifDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CGifDecoder() override;

    void Begin() override;
    BYTE* GetBuffer() override;
    int GetBufferSpace() override;
    void Process(int n) override;
    void End() override;

    enum State {
        StartFile = 0,
        ReadHeader = 1,
        CheckHeader = 2,
        ReadGlobalColors = 3,
        NextBlock = 4,
        ReadDescriptor = 5,
        CheckDescriptor = 6,
        ReadCodeSize = 7,
        ImageData = 8,
        Failed = 16,
        Done = 17,
        ExtensionLabel = 13,
        ExtensionData = 14,
        ExtensionEnd = 15,
        ReadLocalColors = 18,
        MakeImage = 19,
    };
    int GetState() const { return m_nState; }
    int GetTransparentIndex() const { return m_nTransparent; }

    enum { BufferSize = 32768 };

private:
    bool DecodeImageData();
    bool FinishRow();
    void InitCodes(int rootSize);

    std::unique_ptr<BYTE[]> m_pBuffer;
    int m_nHeld = 0;
    int m_nPos = 0;
    int m_nState = StartFile;
    int m_nCounter = 0;
    BYTE m_header[13] = {};
    BYTE m_descriptor[9] = {};
    BYTE m_globalColors[256 * 3] = {};
    BYTE m_localColors[256 * 3] = {};
    int m_nColorCount = 0;
    int m_nLocalColorCount = 0;
    int m_nTransparent = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPass = 4;
    int m_nRow = 0;
    // LZW
    int m_nRootSize = 0;
    int m_nCodeSize = 0;
    int m_nClearCode = 0;
    int m_nEndCode = 0;
    int m_nFirstFree = 0;
    int m_nNextFree = 0;
    int m_nCodeLimit = 0;
    int m_nOldCode = -1;
    int m_nFirstChar = 0;
    bool m_bAfterClear = true;
    // bit reader
    int m_nBlockLeft = 0;
    uint32_t m_nBits = 0;
    int m_nBitCount = 0;
    // extensions
    int m_nLabel = 0;
    int m_nExtLeft = 0;
    int m_nExtLength = 0;
    BYTE m_ext[256] = {};
    // tables and output
    WORD m_prefix[4096] = {};
    BYTE m_suffix[4096] = {};
    BYTE m_stack[4097] = {};
    int m_nStack = 0;
    std::unique_ptr<BYTE[]> m_pRow;
    int m_nRowFilled = 0;
};
