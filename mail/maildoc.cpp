#include "mail/maildoc.h"

#include "mail/folderstore.h"
#include "mail/mailboxes.h"
#include "platform/ui/frame.h"
#include "resources/controls.h"
#include "resources/templates.h"

IMPLEMENT_DYNCREATE(CMailDoc, CDocument)
IMPLEMENT_DYNCREATE(CMailView, CFormView)

CMailView::CMailView() : CFormView(IDD_MAIL_FORM) {}

CMailView::~CMailView()
{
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
