// The core's registration: the program's session as the user services
// (users file, login, placements, the current user's name, directories and
// rights) and the main frame's user commands. Start-up calls it once, after
// the layers above have registered.
#pragma once

void RegisterCoreLayer();
