// The expander of compressed update files: any bytes either expand to
// exactly the length their header names or are refused, and plain bytes
// pass unchanged.
#include "platform/base/lzexpand.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::string out = "untouched";
    const bool ok = LzExpand(in, out);
    if (!IsLzCompressed(in)) {
        if (!ok || out != in)
            abort();
        return 0;
    }
    if (!ok) {
        if (out != "untouched")
            abort();
        return 0;
    }
    const uint32_t length =
        uint32_t(data[10]) | uint32_t(data[11]) << 8 | uint32_t(data[12]) << 16 | uint32_t(data[13]) << 24;
    if (out.size() != length)
        abort();
    return 0;
}
