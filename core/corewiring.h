// The core's registration: the program's session as the user services
// (users file, login, placements, the current user's name, directories and
// rights) and the main frame's user commands. Start-up calls it once, after
// the layers above have registered.
#pragma once

void RegisterCoreLayer();

// The message of a save, delete or rename the user chose that is one of the
// program's own files or folders (platform/base/ownfiles.h), with the path.
extern const char kOwnFileText[];
