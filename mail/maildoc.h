// The mail window's document and the view its template names: the mail
// data lives in the folder store, and the frame shows its own panes (the
// folder pane and the message list) in place of the template's view.
#pragma once
#include "mail/foldertree.h"
#include "platform/base/collections.h"
#include "platform/ui/doc.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/view.h"

class CDMFolder;

class CMailDoc : public CDocument {
    DECLARE_DYNCREATE(CMailDoc)
public:
    CMailDoc() = default;
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }
};

// The form of template 402: "Folders" and "Messages" over two trees (1144
// and 109), on the user's shared folder store.
class CMailView : public CFormView {
    DECLARE_DYNCREATE(CMailView)
public:
    CMailView();
    ~CMailView() override;

    // Makes the form and its trees, fits the frame around the form and
    // takes the names of the store's folders.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, LPVOID lpParam = nullptr) override;
    // The scroll sizes are the client size: the form never scrolls.
    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange*) override {}

    CDMFolder* m_pStore = nullptr;
    CStringArray m_folderNames;
    CFolderTree m_folders;
    CTreeWnd m_messages;
};
