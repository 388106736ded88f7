// Starts the application object in this process as the program's main does,
// with "velnaro" and the given words as its command line.
#pragma once
#include "core/velnaroapp.h"

#include <vector>

inline BOOL StartApp(std::vector<const char*> args = {})
{
    std::vector<char*> argv{const_cast<char*>("velnaro")};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    theApp.SetCommandLine(int(argv.size()), argv.data());
    return theApp.InitInstance();
}
