// The mail window's document and the view its template names: the mail
// data lives in the folder store, whose upkeep the document owns (the mail
// store); the frame shows its own panes (the folder pane and the message
// list) in place of the template's view, and the document tells them
// through hints what its work changed.
#pragma once
#include "mail/foldertree.h"
#include "mail/mailstore.h"
#include "platform/base/collections.h"
#include "platform/base/object.h"
#include "platform/ui/doc.h"
#include "platform/ui/treewnd.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

class CDMFolder;
class CDMFolderEntry;
class CMsgHeader;
class IMailWindow;

// The hints of the mail document's UpdateAllViews.
enum : LPARAM {
    // Messages left a folder (pHint: CMessagesGone).
    hintMessagesGone = 1,
    // Folders left the store: the tree's rows again.
    hintFoldersGone = 2,
};

class CMessagesGone : public CObject {
public:
    CMessagesGone(CDMFolderEntry* pFolder, const CMailStore::CDeletion& done) : m_pFolder(pFolder), m_done(done) {}
    CDMFolderEntry* m_pFolder;
    const CMailStore::CDeletion& m_done;
};

class CMailDoc : public CDocument {
    DECLARE_DYNCREATE(CMailDoc)
public:
    // The answers of private message WM_MAIL_DELETE (delete the selected messages).
    enum : int { deleteRefused = 0, deleteNextShown = 1, deleteNothingLeft = 2 };

    CMailDoc();
    ~CMailDoc() override;
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }

    CMailStore& GetMailStore() { return *m_pMailStore; }
    // A store of another make in place of the usual one (the folders stay).
    void SetMailStore(std::unique_ptr<CMailStore> pMailStore);
    // The window the document tells of what it did beyond its views.
    void SetMailWindow(IMailWindow* pWindow) { m_pWindow = pWindow; }

    // Deletes the selected messages of the folder (in the order they were
    // selected), asking first in Deleted; the heart of message
    // WM_MAIL_DELETE. The next message to select is the one that took the
    // place of the first deleted row (the last row when that was last); with
    // bStay FALSE it is marked read and shown. Answers deleteRefused,
    // deleteNextShown or deleteNothingLeft; *ppNext gets the next message
    // (null when none).
    int DeleteMessages(CDMFolderEntry* pFolder, const std::vector<CMsgHeader*>& selection, BOOL bStay,
                       CMsgHeader** ppNext = nullptr);
    // Deletes the folder with its sub-folders (their messages into Deleted)
    // and saves the store.
    void DeleteFolder(CDMFolderEntry* pFolder);

private:
    IMailWindow& Window();

    std::unique_ptr<CMailStore> m_pMailStore;
    IMailWindow* m_pWindow = nullptr;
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
