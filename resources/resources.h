// Registers the program's resources (strings, menus, accelerators, tool bars,
// dialog templates and the files of Qt's resource system). Called once at
// start-up, before the application object's initialisation, and by tests.
#pragma once

void RegisterVelnaroResources();
