/*
 * An edit control with its own right-click menu, whose commands it answers itself. Releasing the
 * right button tracks the menu with the control as owner; opening it makes the control run its
 * update handlers, and the choice then returns as a command. Editing commands act on the control
 * directly, while the browser, mail and search commands first take the trimmed selection from
 * GetSelectedWord and pass it to the application object or the layer services.
 */
#include "core/xedit.h"

#include "core/appservices.h"
#include "core/velnaroapp.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "resources/commands.h"
#include "resources/templates.h"

#include <cctype>

BEGIN_MESSAGE_MAP(CXEdit, CEdit)
    ON_WM_RBUTTONUP()
    ON_WM_INITMENUPOPUP()
    ON_COMMAND(ID_XEDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_XEDIT_CUT, OnEditCut)
    ON_COMMAND(ID_XEDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_XEDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_XEDIT_DELETE, OnEditDelete)
    ON_COMMAND(ID_XEDIT_SELECTALL, OnEditSelectAll)
    ON_COMMAND(ID_XEDIT_SPELLCHECK, OnSpellCheck)
    ON_COMMAND(ID_XEDIT_OPEN_BROWSER, OnOpenBrowser)
    ON_COMMAND(ID_COMPOSE_MAIL, OnComposeMail)
    ON_COMMAND(ID_XEDIT_SEARCH_INTERNET, OnSearchInternet)
    ON_COMMAND(ID_SEARCH_DICTIONARY, OnSearchDictionary)
    ON_COMMAND(ID_SEARCH_ENCYCLOPEDIA, OnSearchEncyclopedia)
    ON_UPDATE_COMMAND_UI(ID_XEDIT_UNDO, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_XEDIT_CUT, OnUpdateNeedSelection)
    ON_UPDATE_COMMAND_UI(ID_XEDIT_COPY, OnUpdateNeedSelection)
    ON_UPDATE_COMMAND_UI(ID_XEDIT_DELETE, OnUpdateNeedSelection)
    ON_UPDATE_COMMAND_UI(ID_XEDIT_PASTE, OnUpdateEditPaste)
END_MESSAGE_MAP()

namespace {
// Character classes of the byte's own value: text here is Windows-1252, and
// a byte above 0x7F must not reach the C library as a negative number.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
}  // namespace

CXEdit::CXEdit() = default;
CXEdit::~CXEdit() = default;

// Strips non-word characters from both ends and keeps those inside, so "don't" survives. For
// "(ab)." the start moves to 1 and the end from 5 to 3, leaving "ab". Text without a word
// character becomes empty.
void CXEdit::TrimToWord(CString& str)
{
    int nStart = 0;
    const int nLength = str.GetLength();
    while (nStart < nLength && !IsWordChar(str[nStart]))
        ++nStart;
    int nEnd = nLength;
    while (nEnd > nStart + 1 && !IsWordChar(str[nEnd - 1]))
        --nEnd;
    str = str.Mid(nStart, nEnd - nStart);
}

// Takes the selection as it is, which may be several words, and does not look for a word around
// the caret. No selection gives an empty string.
CString CXEdit::GetSelectedWord() const
{
    CString text;
    GetWindowText(text);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    CString word = nEnd > nStart ? text.Mid(nStart, nEnd - nStart) : CString();
    TrimToWord(word);
    return word;
}

void CXEdit::OnRButtonUp(UINT, CPoint point)
{
    // No default handling: the standard edit menu does not appear.
    CMenu menu;
    if (!menu.LoadMenu(IDR_XEDIT_POPUP))
        return;
    // The mouse position is relative to the control, but menus are placed in screen coordinates.
    ClientToScreen(&point);
    if (CMenu* pPopup = menu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
    SetFocus();
}

void CXEdit::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The control answers its own menu's enable queries.
    if (bSysMenu || !pPopupMenu)
        return;
    const UINT nCount = pPopupMenu->GetMenuItemCount();
    for (UINT i = 0; i < nCount && i != UINT(-1); ++i) {
        const UINT nID = pPopupMenu->GetMenuItemID(int(i));
        // Separators have the number 0 and submenus -1; neither has a command to update.
        if (nID == 0 || nID == UINT(-1))
            continue;
        CCmdUI ui;
        ui.m_nID = nID;
        ui.m_nIndex = i;
        ui.m_nIndexMax = nCount;
        ui.m_pMenu = pPopupMenu;
        // FALSE leaves items without an update handler as they are, such as Select All and the
        // searches.
        ui.DoUpdate(this, FALSE);
    }
}

void CXEdit::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(CanUndo()); }

// Shared by Cut, Copy and Delete, which have nothing to act on when the selection is empty.
void CXEdit::OnUpdateNeedSelection(CCmdUI* pCmdUI)
{
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    pCmdUI->Enable(nStart != nEnd);
}

void CXEdit::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(IsClipboardTextAvailable()); }

void CXEdit::OnEditUndo() { Undo(); }
void CXEdit::OnEditCut() { Cut(); }
void CXEdit::OnEditCopy() { Copy(); }
void CXEdit::OnEditPaste() { Paste(); }

void CXEdit::OnEditDelete()
{
    // Deletes what is selected, as the Delete key would; the rest of the
    // text stays.
    SendMessage(WM_SETREDRAW, FALSE);
    SendMessage(EM_SCROLLCARET);
    Clear();
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate();
    UpdateWindow();
}

void CXEdit::OnEditSelectAll() { SetSel(0, -1); }

// Checks the selection, or the whole text when nothing is selected, and writes the result back as
// the control's full text.
void CXEdit::OnSpellCheck()
{
    CString text;
    GetWindowText(text);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    if (nStart == nEnd) {
        MailServices().SpellCheckText(text, this, TRUE);
        SetWindowText(text);
        return;
    }
    CString part = text.Mid(nStart, nEnd - nStart);
    MailServices().SpellCheckText(part, this, TRUE);
    SetWindowText(text.Left(nStart) + part + text.Mid(nEnd));
}

void CXEdit::OnOpenBrowser()
{
    const CString word = GetSelectedWord();
    if (!g_pApp)
        return;
    // Without a word there is no address to open, so the main window gets the desk's browser
    // command instead.
    if (word.IsEmpty()) {
        // As the desk's globe does.
        if (CWnd* pMain = g_pApp->m_pMainWnd)
            pMain->SendMessage(WM_COMMAND, ID_DESK_BROWSER);
        return;
    }
    g_pApp->OpenURL(word);
    // Fetched after OpenURL, since the browser window may not have existed before.
    if (CFrameWnd* pBrowser = g_pApp->GetBrowserFrame())
        pBrowser->BringWindowToTop();
}

void CXEdit::OnComposeMail()
{
    const CString word = GetSelectedWord();
    if (!g_pApp)
        return;
    // The mail window is opened and activated first because the new message needs it as its
    // parent; an empty word still starts a message.
    CFrameWnd* pMail = g_pApp->OpenMailWindow();
    if (!pMail)
        return;
    pMail->ActivateFrame(-1);
    MailServices().ComposeMessageTo(pMail, word);
}

void CXEdit::OnSearchInternet()
{
    CString word = GetSelectedWord();
    // Only the result 1 leads on to the address below; with any other result nothing more is done
    // here.
    if (BrowserServices().DoInternetSearch(this, 0, word) != 1 || !g_pApp)
        return;
    // The word is appended directly, so entry 5 of the standard addresses must end where the
    // search text belongs.
    g_pApp->OpenURL(g_pApp->GetStandardUrl(5) + word);
}

// The dictionary and encyclopedia commands differ only in the number passed, 0 here and 1 below.
void CXEdit::OnSearchDictionary() { BrowserServices().DoReferenceSearch(this, 0, GetSelectedWord()); }

void CXEdit::OnSearchEncyclopedia() { BrowserServices().DoReferenceSearch(this, 1, GetSelectedWord()); }
