// Where the scene data lives: the run-time resource directory, the bare-name
// rule for files named in scene lists and on the command line, and the
// installation's default data copied into a fresh home at first start.
#pragma once
#include <string>

class CString;

// The run-time resource directory, ending in "/". The application sets it
// from its directory manager; until then it is $VELNARO_HOME/rtres/ (else the
// per-user data directory's velnaro/rtres/).
std::string GetSceneResourceDir();
void SetSceneResourceDir(const std::string& dir);

// A name that stays inside its directory: not empty, no "/", "\" or ":"
// and not "." or "..".
bool IsBareFileName(const char* name);

// The resource directory + name, or empty when the name is not bare.
std::string SceneResourcePath(const char* name);

// The text after the last backslash, slash or colon; the whole path without.
CString GetFileNamePart(const CString& path);

// The installation's default data: $VELNARO_SHARE_DIR, else share/velnaro
// beside or above the program's directory (build or install tree); empty
// when none is found.
std::string FindDefaultDataDir();

// Copies every file of the default data into home (which ends in "/") that
// is not there yet, keeping the sub-directories. FALSE when a copy failed.
bool InstallDefaultData(const std::string& shareDir, const std::string& home);
