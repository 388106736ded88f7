// Starts the application object in this process as the program's main does,
// with "velnaro" and the given words as its command line.
#pragma once
#include "app/layers.h"
#include "core/velnaroapp.h"

#include <cstring>

#include <vector>

inline BOOL StartApp(std::vector<const char*> args = {})
{
    std::vector<char*> argv{const_cast<char*>("velnaro")};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    theApp.SetCommandLine(int(argv.size()), argv.data());
    return theApp.InitInstance();
}

// The program's registrations, in its order, all but the network layer's: a
// test that starts the program without its set-up wizard registers the
// network once the application runs, as main does after such a start.
inline void RegisterLayersButTheNetwork()
{
    for (const LayerRegistration& layer : VelnaroLayers())
        if (std::strcmp(layer.pszName, "network") != 0)
            layer.pfnRegister();
}
