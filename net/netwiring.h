// Start-up wiring of the network layer: the dial dialog, the reaction to a
// new connection, the start-up probe of dial-up networking, the set-up
// wizard and the main frame's Connect and Internet Providers commands.
// app/layers.cpp lists it; the program calls it before the application
// starts.
#pragma once

void RegisterNetLayer();
