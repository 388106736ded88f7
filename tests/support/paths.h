// Where the tests find the source tree (fixtures) and the build tree.
#pragma once
#include <cstdlib>
#include <string>

namespace testpaths {
inline std::string SourceDir()
{
    const char* dir = std::getenv("VELNARO_SOURCE_DIR");
    return dir ? dir : ".";
}
}
