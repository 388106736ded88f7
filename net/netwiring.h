// Start-up wiring of the network layer: the application's host for the
// network dialogs, the base directory, the dial dialog, the reaction to a
// new connection, the start-up probe of dial-up networking, the set-up
// wizard and the main frame's Connect and Internet Providers commands.
// app/main.cpp calls it before the application starts.
#pragma once

void RegisterNetServices();
