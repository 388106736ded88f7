// The library as the user session sees it: each login saves the leaving
// user's library and loads the one the new user sees; the exit saves it.
#pragma once

// Gives the user session's login and exit the library of this layer.
void RegisterSceneUserLibrary();
