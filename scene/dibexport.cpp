// The image outside the program: hexadecimal text and the clipboard.
#include "scene/dib.h"
#include "platform/base/str.h"
#include "platform/ui/clipboard.h"
#include <string>
#include <vector>

// Each byte gives two lowercase digits, high half first, so 0x4D becomes "4d"; an empty block
// appends nothing.
void CDIB::AppendHex(CString& text) const
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(2 * m_nBlockSize, '0');
    for (size_t i = 0; i < m_nBlockSize; ++i) {
        const BYTE b = m_pBlock[i];
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 15];
    }
    text += hex.c_str();
}

void CDIB::CopyToClipboard(CWnd*) const
{
    // Below 1064 bytes the block has no full header and colour table, and the rewrite of 256
    // entries would run past its end.
    if (!m_pBlock || m_nBlockSize < size_t(DIB_INFO_SIZE))
        return;
    // The clipboard's form holds colours: palette indices are resolved.
    if (m_nColorUsage != DIB_PAL_COLORS) {
        SetClipboardDib(m_pBlock.get(), DWORD(m_nBlockSize));
        return;
    }
    // The colours are resolved in a copy, so this image keeps its palette indices.
    std::vector<BYTE> block(m_pBlock.get(), m_pBlock.get() + m_nBlockSize);
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + DIB_HEADER_SIZE);
    for (int i = 0; i < 256; ++i) {
        BYTE r, g, b;
        ColorOf(i, r, g, b);
        table[i] = RGBQUAD{b, g, r, 0};
    }
    SetClipboardDib(block.data(), DWORD(block.size()));
}
