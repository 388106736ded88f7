// Every registration the program makes at start-up: the resources, then each
// layer's services, windows and commands, lowest layer first. The program's
// main registers them all once; the wiring test goes through the same list,
// so it sees exactly the program's wiring.
#pragma once
#include <vector>

struct LayerRegistration {
    const char* pszName;
    void (*pfnRegister)();
};

// In the order the program makes them.
const std::vector<LayerRegistration>& VelnaroLayers();
void RegisterVelnaroLayers();
