// CBmpDecoder: collects a whole BMP file and decodes it when the data ends.
#pragma once
#include "scene/imagedecoder.h"
#include <memory>
#include <vector>

class CBmpDecoder : public CImageDecoder {
public:
    CBmpDecoder(IImageDocument* document, CImageElement* element, CDIBPalette* palette);
    ~CBmpDecoder() override;

    BYTE* GetBuffer() override { return m_pInput.get(); }
    int GetBufferSpace() override { return BufferSize - 1; }
    void Process(int n) override;
    void End() override;

    enum { BufferSize = 32768 };

private:
    std::unique_ptr<BYTE[]> m_pInput;
    std::vector<BYTE> m_file;  // every byte received
};
