/*
 * Keeps a monitor's list of news sources, owns them, and mirrors each addition in an outline whose
 * changes reach the views as update hints. An archive is read into temporary owning arrays and
 * becomes the source list only once its contents have been checked, with an older row-and-object
 * layout converted on the way. Teardown has a fixed order: retrieval connections first, then
 * outline rows, then the sources both refer to. The menu commands and the free functions at the
 * end build a source and offer it to AddSource, which either takes it over or leaves it for them
 * to delete.
 */
#include "news/newsdoc.h"

#include "core/alerts.h"
#include "core/newsprefsdata.h"
#include "core/velnaroapp.h"
#include "mail/mailframe.h"
#include "mail/msgwindows.h"
#include "news/newsoutline.h"
#include "news/newsserversdlg.h"
#include "news/newswizard.h"
#include "news/newssource.h"
#include "news/nntpheader.h"
#include "news/nntpsock.h"
#include "platform/base/archive.h"
#include "platform/base/damagedfile.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/registered.h"
#include "platform/base/safefile.h"
#include "platform/base/stringtable.h"
#include "platform/ui/afxres.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/view.h"
#include "resources/commands.h"
#include "resources/strings.h"
#include "scene/monitors.h"
#include "scene/scenedata.h"

#include <memory>
#include <vector>

// The serial registration lets the archive create these row objects by class when it reads a list,
// which is how Serialize can recognise the old layout from the first object.
IMPLEMENT_SERIAL(CNewsSourceNodeInfo, CObject, 1)
IMPLEMENT_DYNCREATE(CNewsDoc, CDocument)

BEGIN_MESSAGE_MAP(CNewsDoc, CDocument)
    ON_COMMAND(ID_NEWS_ADD_WEB_SOURCE, OnAddWebSource)
    ON_COMMAND(ID_NEWS_ADD_GROUP_SOURCE, OnAddGroupSource)
    ON_COMMAND(ID_NEWS_ADD_FOLDER_SOURCE, OnAddFolderSource)
    ON_COMMAND(ID_NEWS_ADD_SOURCE, OnAddNewsSource)
    ON_UPDATE_COMMAND_UI(ID_NEWS_ADD_SOURCE, OnUpdateAddNewsSource)
END_MESSAGE_MAP()

namespace {

// Deletes what an array still holds when loading stops half way.
class CArrayOwner {
public:
    // Holds a reference, so the array must outlive the owner. Declaring the owner right after its
    // array ensures this, since locals are destroyed in reverse order.
    explicit CArrayOwner(CObArray& array) : m_array(array) {}
    ~CArrayOwner()
    {
        // Null entries are harmless to delete, so ConvertOldFormat can blank a slot to keep an
        // object out of this loop. A caller that has handed all its objects on empties the array
        // first, and nothing is deleted here.
        for (int i = 0; i < m_array.GetSize(); ++i)
            delete m_array.GetAt(i);
        m_array.RemoveAll();
    }
    CArrayOwner(const CArrayOwner&) = delete;
    CArrayOwner& operator=(const CArrayOwner&) = delete;

private:
    CObArray& m_array;
};

// Objects enter the array as they are delivered, not at the end, so if reading throws, the
// caller's CArrayOwner already holds the earlier ones and frees them.
void ReadObjects(CArchive& ar, CObArray& array)
{
    ReadOwnedList(
        ar, nullptr, [&array](CObject* pObject) { array.Add(pObject); }, TRUE);
}

}  // namespace

void SetNewsSourceSite(INewsSourceSite* pSite) { Registered<INewsSourceSite>() = pSite; }

INewsSourceSite& NewsSourceSite() { return RegisteredOrDefault<INewsSourceSite>(); }

// CNewsSourceNodeInfo

void CNewsSourceNodeInfo::Serialize(CArchive& ar)
{
    // The stored order is kind, null object reference, index, then the two unused values. The
    // reading half below must consume exactly the same sequence, or every later object in the
    // archive is misread.
    if (ar.IsStoring()) {
        ar << m_nKind;
        ar.WriteObject(nullptr);
        ar << m_nIndex << m_nUnused1 << m_nUnused2;
        return;
    }
    ar >> m_nKind;
    // The row's object is always stored as a null reference.
    delete ar.ReadOwnedObject(nullptr, TRUE);
    ar >> m_nIndex >> m_nUnused1 >> m_nUnused2;
}

// CNewsDoc

CNewsDoc::CNewsDoc() = default;

CNewsDoc::~CNewsDoc()
{
    // The connections go without a word to the views, which then let go of
    // the rows.
    m_retrievals.DeleteConnections();
    // The hint goes out while the outline and the sources still exist, because DeleteContents on
    // the next line destroys what the views were showing.
    UpdateAllViews(nullptr, kNewsHintOutlineGone);
    DeleteContents();
}

void CNewsDoc::DeleteContents()
{
    // A connection holds its source and the rows show it: both go first.
    if (m_retrievals.GetConnectionCount() > 0)
        m_retrievals.StopRetrieval();
    ClearOutline();
    for (int i = 0; i < m_sources.GetSize(); ++i)
        delete m_sources.GetAt(i);
    m_sources.RemoveAll();
}

void CNewsDoc::ClearOutline()
{
    m_outline.Rows().Select(-1, FALSE);
    // Takes the front entry each time instead of counting an index, because removing a source's
    // row shortens the very list the condition tests.
    while (!m_outline.GetSourceList().empty())
        m_outline.RemoveSourceRow(m_outline.GetSourceList().front()->GetSource());
    // Removes rows that belong to no source, such as the loading text FillOutline puts in.
    m_outline.Rows().DeleteAllRows();
}

void CNewsDoc::FillOutline()
{
    ClearOutline();
    // The outline was just emptied, so this placeholder is row 0. It is drawn before redrawing is
    // switched off, and the source rows are added while it stays in place.
    m_outline.Rows().AddRow("Loading saved news from disk...");
    RedrawTree();
    CWaitCursor wait;
    SetRedraw(FALSE);
    for (int i = 0; i < GetSourceCount(); ++i)
        m_outline.AddSourceRow(GetSource(i));
    // Relies on the source rows having gone in after the placeholder, which leaves it at index 0.
    m_outline.Rows().DeleteRow(0);
    SetRedraw(TRUE);
    RedrawTree();
}

CView* CNewsDoc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos ? GetNextView(pos) : nullptr;
}

INewsWindowFrame* CNewsDoc::GetNewsFrameWnd() const
{
    CView* pView = GetFirstView();
    // Null in three cases: no view, a view without a parent frame, or a frame that does not
    // implement INewsWindowFrame. Callers must test the result.
    return pView ? dynamic_cast<INewsWindowFrame*>(pView->GetParentFrame()) : nullptr;
}

// ---- what the outline and the retrievals tell the views

void CNewsDoc::RepaintRow(int nRow)
{
    // The hint lives on the stack for the length of the call, so a view must read the row number
    // during its update and not keep the pointer.
    CNewsViewHint hint(nRow);
    UpdateAllViews(nullptr, kNewsHintRepaintRow, &hint);
}

void CNewsDoc::SetRedraw(BOOL bRedraw)
{
    CNewsViewHint hint(bRedraw ? 1 : 0);
    UpdateAllViews(nullptr, kNewsHintRedraw, &hint);
}

void CNewsDoc::RedrawTree() { UpdateAllViews(nullptr, kNewsHintRedrawTree); }

void CNewsDoc::BusyStarted()
{
    CNewsViewHint hint(1);
    UpdateAllViews(nullptr, kNewsHintBusy, &hint);
}

void CNewsDoc::BusyEnded()
{
    CNewsViewHint hint(0);
    UpdateAllViews(nullptr, kNewsHintBusy, &hint);
}

BOOL CNewsDoc::DisplaysReadArticles()
{
    // Without an application object, read articles count as displayed.
    return g_pApp ? g_pApp->GetUserPreferences()->m_news.m_bDisplayRead != 0 : TRUE;
}

void CNewsDoc::MailReadStatesChanged(CFolderNewsSource* pSource, const std::vector<CMsgHeader*>& headers, int bRead)
{
    // The mail window shares the store: its list and folder pane show the
    // marks of the messages themselves (a message's Message-Id may be
    // missing, or shared by a copy in the same folder) and it saves the
    // store, once for them all; without it (or when its folder holds none
    // of them) the news window saves it.
    auto* pMail = g_pApp ? dynamic_cast<CMailFrame*>(g_pApp->GetToolFrame(CVelnaroApp::toolMail)) : nullptr;
    // A nonzero result means the mail window has marked the messages and takes care of the save,
    // so saving again through the news frame is skipped.
    if (pMail && pSource && pMail->MarkMessagesRead(pSource->m_nFolderId, headers, bRead))
        return;
    if (INewsWindowFrame* pFrame = GetNewsFrameWnd())
        pFrame->SaveMailFolders();
}

HWND CNewsDoc::GetNewsFrame()
{
    CView* pView = GetFirstView();
    CFrameWnd* pFrame = pView ? pView->GetParentFrame() : nullptr;
    return pFrame ? pFrame->m_hWnd : nullptr;
}

void CNewsDoc::ShowArticle(CMsgHeader* pHeader)
{
    // Nothing opens unless there is a view, its frame is a news window and a header was given.
    if (CView* pView = GetFirstView(); pView && GetNewsFrameWnd() && pHeader)
        OpenMessageReader(pView->GetParentFrame(), pHeader, messageKindNews);
}

BOOL CNewsDoc::AskToAddNewsServer()
{
    CView* pView = GetFirstView();
    CString strCaption;
    strCaption.LoadString(IDS_APP_TITLE);
    if (VelnaroMessageBox(pView ? pView->m_hWnd : nullptr,
                          "There is no server information set for this news group and there are no news servers "
                          "set.  If you know the name of your news server please add it before continuing.\n\n"
                          "Would you like to add a news server now?",
                          strCaption, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return FALSE;
    // TRUE needs both a Yes to the question and the server dialog closed with OK; cancelling
    // either one gives FALSE.
    return RunNewsServersDialog(pView ? pView->GetParentFrame() : nullptr) == IDOK;
}

BOOL CNewsDoc::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }

CNewsSource* CNewsDoc::GetSource(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_sources.GetSize())
        return nullptr;
    // The unchecked cast holds because AddSource, Serialize and ConvertOldFormat each test an
    // object with dynamic_cast before it enters m_sources. Any new way of filling the array must
    // do the same.
    return static_cast<CNewsSource*>(m_sources.GetAt(nIndex));
}

int CNewsDoc::RemoveReadArticles(CNewsOutline* pOutline)
{
    // TakeReadArticles moves the headers out of their sources into this vector, so from here on
    // this method must delete them. Sources of other kinds are passed over.
    std::vector<CNNTPMsgHeader*> read;
    for (int i = 0; i < GetSourceCount(); ++i)
        if (auto* pSource = DYNAMIC_DOWNCAST(CNNTPNewsSource, GetSource(i)))
            pSource->TakeReadArticles(read);
    // The rows go while their headers still live: taking a row out of the
    // indexes reads its header.
    if (pOutline && !read.empty())
        pOutline->RemoveArticleRows(read, 1);
    for (CNNTPMsgHeader* pHeader : read)
        delete pHeader;
    return int(read.size());
}

void CNewsDoc::OnCloseDocument()
{
    if (CWnd* pFrame = g_pApp ? g_pApp->GetNewsFrame() : nullptr)
        pFrame->SendMessage(WM_NEWS_STATUSTEXT, 0, LPARAM("Removing read articles from this news monitor..."));
    // The site's setting is tested first, so nothing is removed when it is off, and the save runs
    // only if at least one article went. Both happen before the base class closes the document,
    // while sources and rows are still there.
    if (NewsSourceSite().DeletesReadArticles() && RemoveReadArticles(&m_outline) > 0) {
        SetModifiedFlag();
        SaveModified();
    }
    CDocument::OnCloseDocument();
}

void CNewsDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(m_sources.GetSize()));
        for (int i = 0; i < m_sources.GetSize(); ++i)
            ar.WriteObject(m_sources.GetAt(i));
        return;
    }
    // The first list decides the layout by the class of its first object: a CNewsSourceNodeInfo
    // means the old form, in which a second list with the actual objects follows. Anything else is
    // taken as a plain list of sources.
    CObArray first;
    CArrayOwner firstOwner(first);
    ReadObjects(ar, first);
    // An empty list leaves the document as it was, including its modified flag.
    if (first.GetSize() == 0)
        return;
    // Every entry is checked before the present contents are deleted. A null or an object of
    // another class throws, and firstOwner then frees what was read.
    if (!dynamic_cast<CNewsSourceNodeInfo*>(first.GetAt(0))) {
        // The current layout holds sources only.
        for (int i = 0; i < first.GetSize(); ++i)
            if (!dynamic_cast<CNewsSource*>(first.GetAt(i)))
                ar.ThrowArchive(CArchiveException::badClass);
        DeleteContents();
        m_sources.Append(first);
        // Append copied only the pointers, so the temporary array must be emptied, or firstOwner
        // would delete sources the document now owns.
        first.RemoveAll();
        // Clears the flag OnOpenDocument sets before reading: a file already in the current layout
        // needs no rewrite.
        SetModifiedFlag(FALSE);
        return;
    }
    CObArray objects;
    CArrayOwner objectsOwner(objects);
    ReadObjects(ar, objects);
    ConvertOldFormat(first, objects);
}

// Rows give the order and objects give the content, joined by m_nIndex. Rows of kind 1 index 0,
// kind 0 index 2, kind 1 index 1 yield the sources objects[0] and objects[1], and objects[2]
// becomes an article of objects[0] if that is a group source. The document ends up marked
// modified, so a later save writes the current layout.
void CNewsDoc::ConvertOldFormat(CObArray& rows, CObArray& objects)
{
    CObArray sources;
    CArrayOwner sourcesOwner(sources);
    // The source that following article rows belong to; it does not own. An article row before any
    // source finds null here, and its header is deleted.
    CNewsSource* pCurrent = nullptr;
    // A damaged file may point two rows at one object: it is taken once.
    std::vector<bool> taken(size_t(objects.GetSize()), false);
    for (int i = 0; i < rows.GetSize(); ++i) {
        const auto* pRow = dynamic_cast<CNewsSourceNodeInfo*>(rows.GetAt(i));
        if (!pRow || pRow->m_nIndex < 0 || pRow->m_nIndex >= objects.GetSize() || taken[size_t(pRow->m_nIndex)])
            continue;
        CObject* pObject = objects.GetAt(pRow->m_nIndex);
        taken[size_t(pRow->m_nIndex)] = true;
        // Blanking the slot moves ownership to this loop, so objectsOwner will not delete the
        // object a second time.
        objects.SetAt(pRow->m_nIndex, nullptr);
        if (pRow->m_nKind == 1) {
            if (auto* pSource = dynamic_cast<CNewsSource*>(pObject)) {
                sources.Add(pSource);
                pCurrent = pSource;
                continue;
            }
        } else if (auto* pHeader = dynamic_cast<CNNTPMsgHeader*>(pObject)) {
            if (auto* pGroup = dynamic_cast<CNNTPNewsSource*>(pCurrent)) {
                pGroup->AddArticle(pHeader);
                continue;
            }
        }
        // Reached by an object nobody took: one whose class does not fit its row's kind, or a
        // header whose current source is not a news group.
        delete pObject;
    }
    DeleteContents();
    m_sources.Append(sources);
    sources.RemoveAll();
    // Rows and objects left over are deleted by their owners.
    SetModifiedFlag(TRUE);
}

BOOL CNewsDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    BOOL bKeptAside = FALSE;
    const DataFileRead result = ReadArchiveFile(
        lpszPathName,
        [this](CArchive& ar) {
            // Runs once the archive is ready to be read. The flag is set first and only a
            // current-layout load clears it, so a zero-length file opens as an empty monitor that
            // counts as modified.
            DeleteContents();
            SetModifiedFlag(TRUE);
            CWaitCursor wait;
            if (ar.GetFile()->GetLength() != 0)
                Serialize(ar);
        },
        readCallerKeepsDamaged, &bKeptAside);
    if (result == DataFileRead::loaded)
        return TRUE;
    if (result == DataFileRead::damaged) {
        // Emptied, then kept aside before any save can write over it; the
        // user is told which file and where it went.
        DeleteContents();
        KeepDamagedFile(lpszPathName);
    } else if (!bKeptAside) {
        // The general failure message appears only when the reader did not report through
        // bKeptAside that it kept the file aside.
        CString strText;
        LookupString(AFX_IDP_FAILED_TO_OPEN_DOC, strText);
        AfxMessageBox(strText, MB_ICONEXCLAMATION);
    }
    return FALSE;
}

BOOL CNewsDoc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // A monitor that has no file yet: the user is asked, and names one.
    if (GetPathName().IsEmpty())
        return CDocument::SaveModified();
    CWaitCursor wait;
    if (CWnd* pFrame = g_pApp ? g_pApp->GetNewsFrame() : nullptr)
        pFrame->SendMessage(WM_NEWS_STATUSTEXT, 0, LPARAM("Saving modified news monitor to disk"));
    // A bare file name belongs in the user's directory. Any other is a path
    // the user gave (the monitor's file typed, the save dialog's choice),
    // which is never one of the program's own files.
    CString strPath = GetPathName();
    // A name without a slash gets the user directory put in front, joined exactly as the strings
    // stand, so the directory must end in its own separator: "a.mon" with "/home/u/" gives
    // "/home/u/a.mon". A name such as "/data/a.mon" is used unchanged and adds the userChosen
    // flag.
    const BOOL bBare = strPath.Find('/') < 0;
    if (bBare) {
        const CString strUser = GetSceneUserDir();
        if (!strUser.IsEmpty())
            strPath = strUser + strPath;
    }
    // Saved under its own name: the path the document holds stays as it is.
    const UINT nSaveFlags = m_nSaveFlags;
    if (!bBare)
        m_nSaveFlags |= CSafeFile::userChosen;
    const BOOL bSaved = OnSaveDocument(strPath);
    // Restored whatever the outcome, so userChosen applies to this one save only.
    m_nSaveFlags = nSaveFlags;
    return bSaved;
}

void CNewsDoc::SetTitle(LPCTSTR)
{
    // The title passed in is ignored; the name comes from the monitor list. If the list has no
    // entry for the index, the old title stays, but the frames are still told to refresh.
    if (m_nMonitorIndex < 0 || m_nMonitorIndex > kMonitorCount)
        return;
    CMonitorList monitors;
    if (const CMonitorInfo* pMonitor = monitors.GetMonitor(m_nMonitorIndex))
        m_strTitle = pMonitor->m_strName;
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (CView* pView = GetNextView(pos); pView && pView->GetParentFrame())
            pView->GetParentFrame()->OnUpdateFrameTitle(TRUE);
}

// On success the document owns the source and the index is returned. On -1 the object still
// belongs to the caller, who must delete it; that covers a wrong class, null and a censored
// source.
int CNewsDoc::AddSource(CObject* pObject, int)
{
    auto* pSource = dynamic_cast<CNewsSource*>(pObject);
    if (!pSource || IsSourceCensored(pSource))
        return -1;
    const int nIndex = m_sources.Add(pSource);
    SetModifiedFlag(TRUE);
    SetRedraw(FALSE);
    m_outline.AddSourceRow(pSource);
    SetRedraw(TRUE);
    // Sent after the outline has the row and redrawing is back on, so a view reacting to it finds
    // the new row in place.
    UpdateAllViews(nullptr, kNewsHintSourceAdded, pSource);
    return nIndex;
}

void CNewsDoc::AddEditedSource(CNewsSource* pSource)
{
    // A cancelled dialog short-circuits the test, so the source never reaches AddSource. Both
    // refusals leave it unowned and end in the delete.
    if (pSource->EditProperties(GetFirstView()) != IDOK || AddSource(pSource) < 0)
        delete pSource;
}

void CNewsDoc::OnAddWebSource() { AddEditedSource(new CURLNewsSource(0)); }

void CNewsDoc::OnAddGroupSource() { AddEditedSource(new CNNTPNewsSource(0)); }

void CNewsDoc::OnAddFolderSource() { AddEditedSource(new CFolderNewsSource(0)); }

BOOL CNewsDoc::IsFirstMonitorFile() const
{
    CMonitorList monitors;
    const CMonitorInfo* pFirst = monitors.GetMonitor(0);
    if (!pFirst)
        return FALSE;
    // Only the part after the last slash counts: "/home/u/a.mon" has its last slash at 7, and
    // Mid(8) gives "a.mon". The comparison is case-sensitive, and a document without a path never
    // matches.
    CString strName = GetPathName();
    const int nSlash = strName.ReverseFind('/');
    if (nSlash >= 0)
        strName = strName.Mid(nSlash + 1);
    return !strName.IsEmpty() && strName == pFirst->m_strMonitorFile;
}

void CNewsDoc::OnUpdateAddNewsSource(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsFirstMonitorFile()); }

void CNewsDoc::OnAddNewsSource()
{
    // Tested again here because the command can arrive without the menu state having been updated
    // first.
    if (IsFirstMonitorFile())
        return;
    CView* pView = GetFirstView();
    INewsWindowFrame* pFrame = GetNewsFrameWnd();
    CNewsSource* pSource = nullptr;
    // A group counts as taken only when both server and group name match, ignoring case, so the
    // same group from two servers is allowed. For group sources the location holds the server.
    auto isTaken = [this](const CString& strServer, const CString& strGroup) {
        for (int i = 0; i < GetSourceCount(); ++i)
            if (const auto* p = dynamic_cast<const CNNTPNewsSource*>(GetSource(i));
                p && p->m_strGroup.CompareNoCase(strGroup) == 0 &&
                CString(p->GetLocation()).CompareNoCase(strServer) == 0)
                return TRUE;
        return FALSE;
    };
    if (RunNewsSourceWizard(pView, pSource, pFrame ? pFrame->GetMailFolders() : nullptr, isTaken) == ID_WIZFINISH &&
        pSource) {
        if (AddSource(pSource) >= 0)
            return;
    }
    // Reached when the wizard was cancelled or AddSource refused the source; deleting null is
    // harmless if the wizard made none.
    delete pSource;
}

namespace {

// The source joins the news document, or goes.
void AddToNewsDocument(CNewsSource* pSource)
{
    CNewsDoc* pDoc = NewsSourceSite().GetNewsDocument();
    if (!pDoc || pDoc->AddSource(pSource) < 0)
        delete pSource;
}

}  // namespace

int AddNNTPNewsSource(const char* pszGroup, const char* pszName, int bUpdateNow)
{
    // The name goes on a GROUP command line.
    if (!IsValidGroupName(pszGroup))
        return 0;
    CNewsDoc* pDoc = NewsSourceSite().GetNewsDocument();
    if (!pDoc)
        return 0;
    // The smart pointer keeps ownership until AddSource has accepted the source, so a refusal
    // frees it on return. Only after that is it released to the document.
    auto pSource = std::make_unique<CNNTPNewsSource>(0);
    pSource->SetLocation(NewsSourceSite().GetFirstNewsServer());
    pSource->SetName(pszName ? pszName : pszGroup);
    pSource->SetGroup(pszGroup);
    if (pDoc->AddSource(pSource.get()) < 0)
        return 0;
    CNNTPNewsSource* pAdded = pSource.release();
    // The update starts only for the exact value 1, and only once the source is part of the
    // document.
    if (bUpdateNow == 1)
        NewsSourceSite().UpdateSource(pAdded);
    return 0;
}

int AddURLNewsSource(const char* pszUrl, const char* pszName, int bStampNow)
{
    if (!pszUrl)
        return 0;
    auto* pSource = new CURLNewsSource(bStampNow);
    pSource->SetLocation(pszUrl);
    pSource->SetName(pszName);
    AddToNewsDocument(pSource);
    return 0;
}

int AddFolderNewsSource(int nFolderId, const char* pszFolderName, const char* pszName, int bStampNow)
{
    if (!pszName)
        return 0;
    auto* pSource = new CFolderNewsSource(bStampNow);
    // The folder id is what MailReadStatesChanged later passes to the mail window to find the
    // folder; the folder's name serves as the location.
    pSource->m_nFolderId = nFolderId;
    pSource->SetName(pszName);
    pSource->SetLocation(pszFolderName);
    AddToNewsDocument(pSource);
    return 0;
}
