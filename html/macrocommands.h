// The macro commands this folder carries out itself, and what they share.
#pragma once
#include "html/macrotag.h"

class CWnd;

// The built-in handler of a command word; empty for the words the tool
// layers handle.
MacroCommandFn BuiltInMacroCommand(int nWord);

// The window that owns the macro's questions: the one with the keyboard
// focus, else the main window.
CWnd* GetMacroMessageOwner();

// Warns when the restart program the update pages rely on is missing.
void CheckRestartProgram();

// Hands a download to the registered downloader; FALSE when none is
// registered or it could not start.
BOOL StartMacroDownload(CMacroMachine* pMachine, const CString& strAddress, const CString& strPath);
