#include "html/htmlfuzzbody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzHtml(data, size);
    return 0;
}
