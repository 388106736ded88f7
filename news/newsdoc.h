// The news monitor's document: the sources of the monitor that is open, read
// from and written to its .mon file, the outline of their rows and the NNTP
// retrievals that fill it. Files of the older layout, which kept the news
// tree's rows beside the objects, are read and written back in the current
// one. What the outline and the retrievals change reaches the views as
// hints; the views paint it.
#pragma once
#include "news/newsretrievals.h"
#include "platform/base/collections.h"
#include "platform/ui/doc.h"

class CDMFolder;
class CWnd;
class CDMFolderEntry;
class CNewsDoc;
class CNewsSource;
class CFolderNewsSource;
class CNNTPNewsSource;

// What the news monitor's document, its commands and its view ask of the
// news window's frame (news/newsframe.h, which stands above them): the mail
// folders the mailing-list sources file into, and the monitor shown.
class INewsWindowFrame {
public:
    virtual ~INewsWindowFrame() = default;
    // The frame's window, which owns the message windows it opens.
    virtual CWnd* GetFrameWindow() { return nullptr; }
    virtual CDMFolder* GetMailFolders() const { return nullptr; }
    // The folder the source watches (FindWatchedFolder), null when gone.
    virtual CDMFolderEntry* FindMailFolder(const CFolderNewsSource& /*source*/) const { return nullptr; }
    virtual void SaveMailFolders() {}
    // The monitor's index in the monitor list; -1 for none.
    virtual int GetMonitorIndex() const { return -1; }
    // Opens a monitor file (or, without one, a new monitor) in the window.
    virtual CNewsDoc* OpenMonitorDocument(LPCTSTR /*lpszPath*/, BOOL /*bMakeVisible*/) { return nullptr; }
};

// A row of the older layout's news tree: kind 1 is a source row, the others
// article rows; the index points into the file's object list.
class CNewsSourceNodeInfo : public CObject {
    DECLARE_SERIAL(CNewsSourceNodeInfo)
public:
    CNewsSourceNodeInfo() = default;
    void Serialize(CArchive& ar) override;

    LONG m_nKind = 0;
    LONG m_nIndex = 0;
    LONG m_nUnused1 = 0;
    LONG m_nUnused2 = 0;
};

// Updates the document sends its views (UpdateAllViews): the hint's kind,
// and for some a CNewsViewHint with its value.
enum : LPARAM {
    // A source joined the outline (the hint object is the source).
    kNewsHintSourceAdded = 0,
    // The row whose number the hint holds needs painting.
    kNewsHintRepaintRow = 5,
    // The tree's drawing goes off (hint value 0) or on again (1).
    kNewsHintRedraw = 6,
    // The whole tree needs painting.
    kNewsHintRedrawTree = 7,
    // Headers began to arrive (hint value 1): the view repaints the tree now
    // and then; or they stopped (0).
    kNewsHintBusy = 8,
    // The outline is going with the document: the views let go of its rows.
    kNewsHintOutlineGone = 9,
};

class CNewsViewHint : public CObject {
public:
    explicit CNewsViewHint(int nValue) : m_nValue(nValue) {}
    int m_nValue;
};

class CNewsDoc : public CDocument, private INewsRetrievalsOwner {
    DECLARE_DYNCREATE(CNewsDoc)
public:
    CNewsDoc();
    ~CNewsDoc() override;

    void DeleteContents() override;
    // Read articles go first when the user's news preferences say so; the
    // monitor is then saved without asking.
    void OnCloseDocument() override;
    BOOL OnNewDocument() override;
    void Serialize(CArchive& ar) override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL SaveModified() override;
    // The title is the open monitor's name; the text given is not used.
    void SetTitle(LPCTSTR lpszTitle) override;

    // -1 for a source refused (null, not a source, or barred by the content
    // filter); otherwise the document owns it from now on.
    int AddSource(CObject* pSource, int nHint = 0);
    int GetSourceCount() const { return m_sources.GetSize(); }
    // Takes every read article out of the newsgroup sources: their rows
    // leave the outline first, then the headers are deleted. How many went.
    int RemoveReadArticles(CNewsOutline* pOutline);
    CNewsSource* GetSource(int nIndex) const;

    // The rows of the sources, and the NNTP connections that fill them.
    CNewsOutline& GetOutline() { return m_outline; }
    const CNewsOutline& GetOutline() const { return m_outline; }
    CNewsRetrievals& Retrievals() { return m_retrievals; }
    // The outline anew: a row for each source, the articles below.
    void FillOutline();
    // The frame of the view that shows the document, or null.
    INewsWindowFrame* GetNewsFrameWnd() const;

    // The monitor the window shows: 0 the temporary one, 1..8 the numbered
    // ones; the window sets it when it opens a monitor.
    void SetMonitorIndex(int nIndex) { m_nMonitorIndex = nIndex; }
    int GetMonitorIndex() const { return m_nMonitorIndex; }

    CObArray m_sources;

protected:
    void ConvertOldFormat(CObArray& rows, CObArray& objects);
    afx_msg void OnAddWebSource();
    afx_msg void OnAddGroupSource();
    afx_msg void OnAddFolderSource();
    afx_msg void OnAddNewsSource();
    afx_msg void OnUpdateAddNewsSource(CCmdUI* pCmdUI);
    // The first monitor's news file takes no new sources.
    BOOL IsFirstMonitorFile() const;
    void AddEditedSource(CNewsSource* pSource);
    // The view the document's dialogs and boxes belong to, or null.
    CView* GetFirstView() const;
    // The rows go before the sources they show.
    void ClearOutline();

    // What the outline and the retrievals tell: hints to the views.
    void RepaintRow(int nRow) override;
    void SetRedraw(BOOL bRedraw) override;
    void RedrawTree() override;
    void SetModified() override { SetModifiedFlag(TRUE); }
    BOOL DisplaysReadArticles() override;
    void MailReadStatesChanged(CFolderNewsSource* pSource, const std::vector<CMsgHeader*>& headers, int bRead) override;
    HWND GetNewsFrame() override;
    void ShowArticle(CMsgHeader* pHeader) override;
    void BusyStarted() override;
    void BusyEnded() override;
    BOOL AskToAddNewsServer() override;

    int m_nMonitorIndex = -1;
    // The retrievals go first: their connections' ends report into the outline.
    CNewsOutline m_outline{this};
    CNewsRetrievals m_retrievals{m_outline, this};
    DECLARE_MESSAGE_MAP()
};

// What the news window gives the add routines: the document, the configured
// news server, and updating a source at once. Registered by the window.
class INewsSourceSite {
public:
    virtual ~INewsSourceSite() = default;
    virtual CNewsDoc* GetNewsDocument() { return nullptr; }
    // The first configured news server; empty when none.
    virtual CString GetFirstNewsServer() { return CString(); }
    virtual void UpdateSource(CNNTPNewsSource* pSource) { (void)pSource; }
    // The news preference "Delete read articles".
    virtual BOOL DeletesReadArticles() { return FALSE; }
};
// Null puts the default back.
void SetNewsSourceSite(INewsSourceSite* pSite);
INewsSourceSite& NewsSourceSite();

// Make a source of each kind and add it to the news document; a source that
// cannot be added is deleted. Group names that a server would not take are
// refused. Each returns 0.
int AddNNTPNewsSource(const char* pszGroup, const char* pszName, int bUpdateNow);
int AddURLNewsSource(const char* pszUrl, const char* pszName, int bStampNow);
// A mailing-list source keeps the name of its folder as its location.
int AddFolderNewsSource(int nFolderId, const char* pszFolderName, const char* pszName, int bStampNow);
