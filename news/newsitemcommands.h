// The news window's commands on the items selected in its outline: opening
// them (a double click), deleting sources, editing an item's properties,
// updating a source now, marking articles and mail messages read or unread,
// showing articles as one, composing and replying, saving the shown article,
// the monitor's properties, the rows of mail-folder sources, the search for
// a text in the rows, and the rules that enable each command. It reaches
// the window that shows the outline only through INewsItemsView.
#pragma once
#include "news/newsretrievals.h"

#include <memory>
#include <vector>

class CNewsDoc;
class INewsWindowFrame;
class CWnd;

// Selection kinds.
enum : int { kSelSource = 1, kSelArticle = 2, kSelGroup = 4, kSelMailMessage = 8 };

// What the commands ask of the window that shows the outline; the defaults
// have no document, no frame and no owner for dialogs.
class INewsItemsView : public INewsRetrievalsOwner {
public:
    virtual CNewsDoc* GetNewsDocument() const { return nullptr; }
    virtual INewsWindowFrame* GetNewsFrameWnd() const { return nullptr; }
    // The window that owns the commands' dialogs.
    virtual CWnd* GetDialogOwner() { return nullptr; }
};

class CNewsItemCommands {
public:
    // The outline and the retrievals must outlive this object.
    CNewsItemCommands(CNewsOutline& outline, CNewsRetrievals& retrievals, INewsItemsView* pView);
    CNewsItemCommands(const CNewsItemCommands&) = delete;
    CNewsItemCommands& operator=(const CNewsItemCommands&) = delete;

    // ---- the selection
    std::vector<int> GetSelectedRows() const;
    int GetSelectionKinds(const std::vector<int>& rows) const;
    // The context menu's resource for the selection.
    UINT ChooseContextMenu() const;
    // The first row from nStart on whose texts hold the text, or -1.
    int SearchRows(int nStart, const CString& strText, BOOL bMatchCase) const;

    // ---- the commands
    void ActivateSelection();
    void DeleteNewsSources();
    void EditItemProperties();
    void UpdateNow();
    // Marks every selected article and mail message read or unread.
    void MarkSelection(int bRead);
    int ViewGroupAsOneArticle();
    void ReplyByPosting();
    void ReplyByMail();
    // Asks for a newsgroup and a server, the object's when it is a
    // newsgroup source or an article; then opens the news compose window.
    void ComposeArticle(CObject* pObject);
    void ComposeMail();
    void EditMonitorProperties();
    // Save As: the shown article, once its text has come, as a mail file.
    void SaveShownArticle();

    // ---- mail-folder sources
    void AddFolderMessages(CFolderNewsSource* pSource, int nRow);
    void RefreshFolderSources();

    // ---- what enables the commands
    BOOL CanDeleteSources() const;
    // Whether a selected article or mail message is read (bRead) or unread.
    BOOL HasSelectedInReadState(BOOL bRead) const;
    BOOL CanUpdateNow() const;
    BOOL CanViewAsOne() const;
    BOOL CanReplyByPosting() const;
    BOOL CanReplyByMail() const;

private:
    // Column 0 of a source row: its name and its status text.
    void SetRowSourceText(int nRow, CNewsSource* pSource);
    // The message of a mail-folder row in the mail reading window, which
    // the news window owns.
    void ShowMailMessage(CMessageInfo* pInfo);

    CNewsOutline& m_outline;
    CNewsRetrievals& m_retrievals;
    INewsItemsView m_noView;
    INewsItemsView* m_pView;
    // The header a news compose window was opened on for a new article.
    std::unique_ptr<CNNTPMsgHeader> m_pNewArticle;
    // Counts the rebuilds of the mail-folder rows, which delete their
    // objects: a handler that waited on a box checks it before it goes on.
    int m_nFolderRebuilds = 0;
};
