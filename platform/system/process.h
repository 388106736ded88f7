// Starting outside programs: always with an argument vector, never through a
// shell. Programs named by the caller ("notepad", the virus scanner, helper
// applications ...) go through one table of configured commands. Every word
// (the program, its arguments, the working directory) is the file system's
// bytes, as NativePath and DiskPath (platform/base) give a path, and reaches
// the program as it is, one argument each.
#pragma once
#include "platform/base/msgdefs.h"
#include <cstddef>
#include <string>
#include <vector>

using ArgVector = std::vector<std::string>;

// The program file's full name for a null module, cut to nSize - 1 bytes;
// its length, or 0 (last error 126) for the built-in modules (module.h),
// which have no file of their own.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Splits a Windows command line into words: blanks separate, double quotes
// group; nothing else is special.
ArgVector SplitCommandLine(const std::string& commandLine);

// Maps a program name to the command that stands in for it. "notepad" (with or
// without ".exe") is the user's text editor: $VISUAL, else $EDITOR, else
// xdg-open. "restart" is the program that starts this one again: this
// program's own file (the installed one, when it was replaced while this
// process ran), given the word that names this process, so that it waits
// for this process to end (WaitForRestartedProcess). A configured name maps
// to its command (a configured "restart" gets the word too); an unmapped name
// that is not an existing path gives an empty vector.
ArgVector MapNamedProgram(const std::string& name);
void SetNamedProgram(const std::string& name, const ArgVector& command);
void ClearNamedPrograms();

// The program file the name starts (mapped as above, found on the PATH when
// the command names no folder); empty when there is no executable file.
std::string FindNamedProgram(const std::string& name);

// A file that comes with the program (the watcher of started programs, the
// sound output module): it lies in lib/velnaro beside or above the program's
// folder (the build tree keeps programs one or two folders down, an
// installation in bin/). Its path; empty when it is not there.
std::string FindProgramPart(const std::string& name);

// In a program started as "restart": when one of its arguments is the word
// naming the process it restarts, takes that word out of argv and waits
// until that process has ended (its files written and closed), then answers
// TRUE. The wait is bounded (30 s; SetRestartWaitLimit, for tests, changes
// it and returns the old limit): a process that is stopped or never ends
// keeps nobody from a window. A word naming this process or the system's
// first is not waited for. FALSE at once, argv unchanged, without the word.
// Call it first in main, before anything opens the program's data.
bool WaitForRestartedProcess(int& argc, char** argv);
int SetRestartWaitLimit(int nMilliseconds);

// Every start below runs the program in a session of its own, with only
// descriptors 0 to 2 of this process (whatever else it has open), and costs
// the same however much memory this process holds.

// Starts argv[0] (mapped as above) with the rest of the vector appended, not
// waiting for it (it is reaped once it has ended). Returns the process id, 0
// when it could not be started.
long long StartProgram(const ArgVector& argv);

enum class ProgramRun { NotStarted, Finished, TimedOut };

// Starts argv[0] (mapped as above) in the directory and returns at once; it
// runs with nothing to read and nowhere to write, under the watcher
// "velnaro-watch" (FindProgramPart), which ends every process below it,
// also one that left the program's session, when told to. When the program
// has finished, or has been ended after nTimeoutMs with every process it
// started (so nothing it would still write can be mistaken later for a
// result), nMsg is posted to hWnd with the returned id as wParam and the
// outcome as lParam (WatchedProgramRun, WatchedProgramExitCode). 0 when the
// program could not be started (or the watcher is not there); nothing is
// posted then.
// From the first such start on, this process is the reaper of every process
// below it that loses its parent: a program that ends its watcher leaves
// nothing that could get away, and what it left is ended (off the
// user-interface thread) before its outcome is told. What comes to this
// process that way from a program started to run on its own is reaped once
// it has ended; so is a child of its own that left its session (one this
// process waits for by its id then finds nothing to wait for).
UINT_PTR StartWatchedProgram(const ArgVector& argv, const std::string& directory, int nTimeoutMs, HWND hWnd, UINT nMsg);
// How long a start waits for the watcher's word that the program runs
// (2 s): a watcher that has not said it by then is taken to have started the
// program. Changes it, for tests, and returns the old limit.
int SetWatcherWordLimit(int nMilliseconds);
inline ProgramRun WatchedProgramRun(LPARAM lParam) { return ProgramRun(LOWORD(DWORD(lParam))); }
// The exit code of a program that finished; -1 when a signal ended it.
inline int WatchedProgramExitCode(LPARAM lParam) { return short(HIWORD(DWORD(lParam))); }

// The bytes the system lets a started program's arguments take together
// (each word with its end and its pointer), once this program's environment,
// which the program inherits, is counted.
size_t GetProgramArgumentSpace();

// WinExec: > 31 on success; 2 (file not found) when the program cannot be started.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
