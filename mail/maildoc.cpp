/*
 * Deletes messages and folders through the mail store and passes the news on, and builds a form
 * view over the shared folders. A deletion changes the store first; then the window and the views
 * are told, and for messages the next one is picked from the rows that are left. A refused
 * deletion ends before anyone is told. The document owns its mail store but keeps only a plain
 * pointer to the window.
 */
#include "mail/maildoc.h"

#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "mail/mailwindow.h"
#include "mail/msgheader.h"
#include "platform/ui/frame.h"
#include "resources/controls.h"
#include "resources/templates.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CMailView, CFormView)

CMailDoc::CMailDoc() : m_pMailStore(std::make_unique<CMailStore>()) {}

CMailDoc::~CMailDoc() = default;

void CMailDoc::SetMailStore(std::unique_ptr<CMailStore> pMailStore)
{
    // The new store takes over the folders before the assignment destroys the old one, so
    // pMailStore must not be null.
    pMailStore->SetFolders(m_pMailStore->GetFolders());
    m_pMailStore = std::move(pMailStore);
}

IMailWindow& CMailDoc::Window()
{
    // With no window set, calls go to one shared plain IMailWindow, so the callers need no null
    // check.
    static IMailWindow s_none;
    return m_pWindow ? *m_pWindow : s_none;
}

int CMailDoc::DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, BOOL bStay,
                             CMsgHeader** ppNext)
{
    if (ppNext)
        *ppNext = nullptr;
    CMailStore::CDeletion done;
    if (!m_pMailStore->DeleteMessages(pFolder, selection, done))
        return deleteRefused;
    Window().NotifyFoldersChanged();
    // The hint refers to done without copying it, so both must live until UpdateAllViews returns.
    CMessagesGone gone(pFolder, done);
    UpdateAllViews(nullptr, hintMessagesGone, &gone);

    const int nCount = pFolder->GetMessageCount();
    if (nCount == 0)
        return deleteNothingLeft;
    // With five rows and rows 3 and 4 deleted, nFirstRow is 3 and three rows are left: min(3, 2)
    // picks row 2, now the last.
    CMsgHeader* pNext = pFolder->GetHeaderAt(std::min(done.nFirstRow, nCount - 1));
    pFolder->m_nCurrentIndex = pFolder->IndexOfMessage(pNext);
    if (ppNext)
        *ppNext = pNext;
    if (!bStay) {
        pNext->m_bRead = 1;
        Window().ShowMessage(pNext);
    }
    return deleteNextShown;
}

void CMailDoc::DeleteFolder(CDMFolderEntry* pFolder)
{
    m_pMailStore->DeleteFolder(pFolder);
    if (CDMFolder* pStore = m_pMailStore->GetFolders())
        pStore->Save();
    UpdateAllViews(nullptr, hintFoldersGone);
    Window().NotifyFoldersChanged();
}

CMailView::CMailView() : CFormView(IDD_MAIL_FORM) {}

CMailView::~CMailView()
{
    // Pairs with GetFolders in Create; a view whose Create never got that far has nothing to
    // release.
    if (m_pStore)
        Mailboxes().ReleaseFolders();
}

BOOL CMailView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, LPVOID lpParam)
{
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, lpParam))
        return FALSE;
    m_folders.CreateOver(this, IDC_MAIL_FORM_FOLDERS, IDC_MAIL_FORM_FOLDERS);
    CRect rc(0, 0, 0, 0);
    if (CWnd* pArea = GetDlgItem(IDC_MAIL_FORM_MESSAGES)) {
        pArea->GetWindowRect(&rc);
        ScreenToClient(&rc);
        pArea->ShowWindow(SW_HIDE);
    }
    m_messages.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rc, this, IDC_MAIL_FORM_MESSAGES);

    // The frame takes the form's size, its borders around it and 10 pixels
    // more in height.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        CRect rcWindow, rcClient;
        pFrame->GetWindowRect(&rcWindow);
        pFrame->GetClientRect(&rcClient);
        const int cx = m_sizeTemplate.cx + rcWindow.Width() - rcClient.Width();
        const int cy = m_sizeTemplate.cy + rcWindow.Height() - rcClient.Height() + 10;
        pFrame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    m_pStore = Mailboxes().GetFolders();
    m_folderNames.RemoveAll();
    for (int i = 0; m_pStore && i < m_pStore->GetFolderCount(); ++i)
        if (const CDMFolderEntry* pEntry = m_pStore->GetFolderAt(i))
            m_folderNames.Add(pEntry->m_strName);
    return TRUE;
}

void CMailView::OnInitialUpdate()
{
    CRect rc;
    GetClientRect(&rc);
    SetScrollSizes(MM_TEXT, rc.Size());
    CFormView::OnInitialUpdate();
}
