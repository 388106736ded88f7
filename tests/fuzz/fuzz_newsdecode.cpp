// Group-list lines and encoded body lines from anywhere: the first byte picks
// the reader, the rest is split into lines at line feeds. The base64 decoder
// must give the same bytes however the text is cut into lines; a uuencoded
// line gives as many bytes as its count character says.
#include "news/decoders.h"
#include "news/newsservers.h"
#include "news/newssource.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += char(data[i]);
    }
    return lines;
}

std::string Decode(CStreamDecoder& decoder, const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        const BYTE* p = decoder.DecodeLine(line.data(), int(line.size()));
        out.append(reinterpret_cast<const char*>(p), size_t(decoder.GetDecodedLength()));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<std::string> lines = Lines(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        CNewsServerInfo record("news.example", 0);
        for (const std::string& line : lines) {
            // The reply's text ends at a NUL.
            const std::string text(line.c_str());
            const int nIndex = record.AddGroup(nullptr, "news.example", text.c_str());
            if (nIndex >= 0 && record.FindGroup(record.GetGroup(nIndex)->GetGroup()) != nIndex)
                std::abort();
        }
        break;
    }
    case 1: {
        CBase64Decoder byLines;
        const std::string split = Decode(byLines, lines);
        std::string joined;
        for (const std::string& line : lines)
            joined += line;
        CBase64Decoder whole;
        if (Decode(whole, {joined}) != split)
            std::abort();
        break;
    }
    default: {
        CUudecoder decoder;
        for (const std::string& line : lines) {
            decoder.DecodeLine(line.data(), int(line.size()));
            const int nPromised = line.empty() ? 0 : ((static_cast<unsigned char>(line[0]) - 32) & 63);
            if (decoder.GetDecodedLength() != nPromised)
                std::abort();
        }
        break;
    }
    }
    return 0;
}
