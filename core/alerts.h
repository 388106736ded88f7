// The program's one message box, and the settings code's boxes through it.
#pragma once
#include "platform/ui/msgbox.h"

class CString;
class CWnd;

// Every box the user sees above the platform is shown here: AfxMessageBox
// reaches it through the application's DoMessageBox (caption "Velnaro",
// owned by the window with the keyboard focus); a box that keeps a caption of
// its own (a tool's name, a question's title) calls it directly, with its
// owner. The build refuses any other call of MessageBox (cmake/msgboxes.cmake).
int VelnaroMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

// A window's own question (its close question, a save question before it
// goes): the box belongs to that window whichever window has the keyboard
// focus, so a close of the window asked while it is up is refused and the
// answer stays the user's. The caption is the program's unless the window
// keeps one of its own (the Telnet window's).
int AskInWindow(const CWnd* pWnd, LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption = nullptr);
int AskInWindow(const CWnd* pWnd, UINT nIDPrompt, UINT nType);

// The settings code's boxes: through AfxMessageBox; an error box is preceded
// by the error beep.
int VelnaroAlert(const CString& text, UINT type);

// A save that failed, told naming the file: "The <what> could not be saved
// to <path>: <what that means>." By default what it means is that the
// changes made since the last save are not in the file.
void TellNotSaved(LPCTSTR pszWhat, const CString& strPath, LPCTSTR pszMeaning = nullptr);
