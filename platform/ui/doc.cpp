/*
 * Runs the life of documents, from opening and saving to closing, with templates that build a
 * document together with its frame and view. CSingleDocTemplate::OpenDocumentFile makes or reuses
 * one document, finds or creates its frame, calls OnNewDocument or OnOpenDocument and ends with
 * the frame's first update. Documents and views point at each other, and the view list decides how
 * long a document lives: when it runs empty while m_bAutoDelete is set, the document closes and
 * deletes itself. Code that may drop the last view must switch that flag off first or leave the
 * document alone afterwards.
 */
#include "platform/ui/doc.h"
#include "platform/ui/wnd_p.h"

#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/base/archive.h"
#include "platform/base/exceptions.h"
#include "platform/base/file.h"
#include "platform/base/lasterror.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgbox.h"
#include "platform/base/stringtable.h"
#include "platform/ui/view.h"
#include "platform/ui/wndtable.h"
#include "platform/base/damagedfile.h"
#include "platform/base/safefile.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {
// "%1" in a prompt replaced, as the class library formats its messages.
CString FormatPrompt(UINT nID, LPCTSTR arg)
{
    CString s;
    LookupString(nID, s);
    // Only the first "%1" is replaced. In "Save changes to %1?" it is found at 16, so the result
    // is the first 16 characters, arg, and the rest from 18, "?". A text without the mark is
    // returned as it is.
    int at = s.Find("%1");
    if (at >= 0)
        s = s.Left(at) + arg + s.Mid(at + 2);
    return s;
}
}

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views outlive this object here, so their back pointers are cleared directly. Going
    // through RemoveView would call OnChangedViewList and could start a second deletion.
    for (CView* v : m_viewList)
        v->m_pDocument = nullptr;
    m_viewList.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    // A view without a parent frame is skipped, and a frame holding several views of this document
    // is told once for each.
    for (CView* v : m_viewList)
        if (CFrameWnd* f = v->GetParentFrame())
            f->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName;
    CString title = m_strPathName;
    // The title is the part after the last slash: "/data/plan.txt" has it at 5, so Mid(6) gives
    // "plan.txt". A path without a slash becomes the title whole.
    int slash = title.ReverseFind('/');
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    // Adding the same view twice would list it twice, and RemoveView takes out one entry only.
    if (!pView || pView->m_pDocument == this)
        return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    // This must stay the last step: with the list now empty, the call may end in "delete this".
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the view's index plus one, because index 0 as a pointer would be null, which
    // means the end.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& pos) const
{
    size_t i = reinterpret_cast<uintptr_t>(pos);
    // A position past the end, left over from a longer list, ends the walk instead of reading
    // outside the vector. With two views the positions run 1, 2, null.
    if (i == 0 || i > m_viewList.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* v = m_viewList[i - 1];
    pos = i < m_viewList.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 1)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // The loop runs over a copy, so a view that adds or removes views in OnUpdate does not
    // invalidate the iteration.
    std::vector<CView*> views = m_viewList;
    for (CView* v : views)
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

BOOL CDocument::OnNewDocument()
{
    // The contents go before the flag is cleared, so a DeleteContents override that marks the
    // document modified has no lasting effect.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    BOOL bKeptAside = FALSE;
    const DataFileRead result = ReadArchiveFile(
        lpszPathName,
        [this](CArchive& ar) {
            // The modified flag doubles as a sign that the old contents are gone. OpenDocumentFile
            // clears it before the call; if it finds it set after a failure, it starts an empty
            // document, and if it is still clear it keeps the old one.
            DeleteContents();
            SetModifiedFlag(TRUE);
            Serialize(ar);
        },
        readCallerKeepsDamaged, &bKeptAside);
    if (result == DataFileRead::loaded) {
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    if (result == DataFileRead::damaged) {
        // A damaged document is emptied, then kept aside and the user told
        // which and where.
        DeleteContents();
        KeepDamagedFile(lpszPathName);
    } else if (!bKeptAside) {
        AfxMessageBox(FormatPrompt(AFX_IDP_FAILED_TO_OPEN_DOC, lpszPathName), MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_OPEN_DOC);
    }
    return FALSE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    // The document replaces its file only once it is written whole.
    CSafeFile file;
    CFileException error;
    // The flags come from DoSave, which adds userChosen for a path picked in the dialog.
    if (!file.OpenReplace(lpszPathName, m_nSaveFlags, &error)) {
        // A refused choice was told in its own words.
        if (error.m_lOsError != LONG(ERROR_OWN_FILE))
            AfxMessageBox(FormatPrompt(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName), MB_ICONEXCLAMATION,
                          AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // The archive is closed before the commit, so that what it still buffers reaches the file
        // first. An exception from either step leads to the abort below.
        ar.Close();
        file.Commit();
    } catch (const CException&) {
        file.Abort();
        AfxMessageBox(FormatPrompt(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName), MB_ICONEXCLAMATION,
                      AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    // Reached only after the commit, so a failed save leaves the document modified and the user is
    // asked again on closing.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;  // the views going must not delete us in between
    while (!m_viewList.empty()) {
        CView* v = m_viewList.front();
        CFrameWnd* frame = v->GetParentFrame();
        // The handle is taken before the destruction, because the frame object may be gone
        // afterwards while a handle can still be tested with IsWindow.
        const HWND hFrame = frame ? frame->m_hWnd : nullptr;
        if (frame)
            frame->DestroyWindow();
        else
            v->DestroyWindow();
        // Normally the view has left the list along with its window, and the loop goes on with the
        // next one. If it is still at the front, the loop would never end without the steps below.
        if (m_viewList.empty() || m_viewList.front() != v)
            continue;
        // A frame that refused to go keeps its views, and they keep the
        // document: nothing of it is emptied or deleted.
        if (hFrame && IsWindow(hFrame)) {
            m_bAutoDelete = autoDelete;
            return;
        }
        // A view that survived its frame is no longer ours.
        RemoveView(v);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // The flag's value from before the loop decides, so an owner that cleared it keeps the object,
    // emptied and without views. Callers must not use the document after this call unless they
    // know the flag is off.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified()
{
    // TRUE means the caller may go on: nothing to save, saved, or the user declined. A save that
    // fails or whose file dialog is cancelled gives FALSE as well, so closing stops and the
    // changes are kept.
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        LookupString(AFX_IDS_UNTITLED, name);
    // The question is the document's frame's, whichever window has the
    // focus: a close of that frame asked meanwhile waits for the answer.
    CFrameWnd* pFrame = nullptr;
    for (CView* v : m_viewList)
        if ((pFrame = v->GetParentFrame()) != nullptr)
            break;
    switch (AfxMessageBox(pFrame, FormatPrompt(AFX_IDP_ASK_TO_SAVE, name), MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString path = lpszPathName ? lpszPathName : "";
    // A null or empty path means the user picks one, which is how both Save As and the first save
    // of an unnamed document arrive here.
    const BOOL bChosen = path.IsEmpty();
    if (bChosen) {
        CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, AfxGetMainWnd());
        if (dlg.DoModal() != IDOK)
            return FALSE;
        path = dlg.GetPathName();
    }
    const UINT nSaveFlags = m_nSaveFlags;
    if (bChosen)
        m_nSaveFlags |= CSafeFile::userChosen;
    const BOOL bSaved = OnSaveDocument(path);
    // The flags are put back whether or not the save worked, so userChosen does not carry over to
    // a later save under the known path.
    m_nSaveFlags = nSaveFlags;
    if (!bSaved)
        return FALSE;
    // The document takes the new name only after a successful save. With bReplace FALSE it writes
    // a copy and keeps its own path and title.
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : (LPCTSTR)m_strPathName); }

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own handlers come first; the template sees only the commands they leave.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::OnFileClose()
{
    // A document shown in a frame closes as the frame's close box closes
    // it, through the frame's own close: the frame may ask and refuse, and
    // the document goes only with it.
    for (CView* v : m_viewList)
        if (CFrameWnd* frame = v->GetParentFrame()) {
            frame->SendMessage(WM_CLOSE);
            // The close may have deleted this document and its view list, so the loop must not
            // continue.
            return;
        }
    if (SaveModified())
        OnCloseDocument();
}

// Templates.
CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // Loaded once: a later call keeps the strings already there.
    if (m_strDocStrings.IsEmpty())
        LookupString(m_nIDResource, m_strDocStrings);
}

BOOL CDocTemplate::GetDocString(CString& r, DocStringIndex index) const
{
    r.Empty();
    CString s = m_strDocStrings;
    // The entries are separated by line feeds, and each round drops one. With "App\nPlan\nText",
    // docName is 1: "App\n" is cut off and the text up to the next line feed is "Plan". A missing
    // or empty entry gives FALSE with r empty.
    for (int i = 0; i < int(index); ++i) {
        int nl = s.Find('\n');
        if (nl < 0)
            return FALSE;
        s = s.Mid(nl + 1);
    }
    int nl = s.Find('\n');
    r = nl < 0 ? s : s.Left(nl);
    return !r.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* obj = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(obj);
    // An object of another class is deleted here, since nobody else would own it.
    if (!doc) {
        delete obj;
        return nullptr;
    }
    // This call is virtual, so a single-document template also records the document as its only
    // one.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext ctx;
    ctx.m_pCurrentFrame = pOther;
    ctx.m_pCurrentDoc = pDoc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    if (!m_pFrameClass)
        return nullptr;
    CObject* obj = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx))
        return nullptr;  // a frame whose window failed has deleted itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc)
        pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc)
        pDoc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    // GetNextDoc moves the position on before the document is asked, and the first refusal ends
    // the walk with the remaining documents unasked.
    while (pos)
        if (CDocument* d = GetNextDoc(pos); d && !d->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* d = GetNextDoc(pos);
        if (d)
            d->OnCloseDocument();
        // The position was advanced before the close, which may delete the document. Once the
        // template holds no documents, the walk stops whatever position is left.
        pos = GetFirstDocPosition() == nullptr ? nullptr : pos;
    }
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document is not deleted, only detached; otherwise its destructor would later call
    // RemoveDocument on a dead template.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // A document that was replaced as the only one may still leave later, and must not clear its
    // successor's entry.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(uintptr_t(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    CDocument* d = pos ? m_pOnlyDoc : nullptr;
    // There is at most one document, so any walk ends after a single step.
    pos = nullptr;
    return d;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        LookupString(AFX_IDS_UNTITLED, title);
    pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = nullptr;
    CFrameWnd* frame = nullptr;
    BOOL created = FALSE;
    if (m_pOnlyDoc) {
        doc = m_pOnlyDoc;
        // The present document is reused for the new contents, so its changes are settled first; a
        // refusal leaves everything as it was.
        if (!doc->SaveModified())
            return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* v = doc->GetNextView(pos))
            frame = v->GetParentFrame();
        if (!frame)
            frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    } else {
        doc = CreateNewDocument();
        created = TRUE;
    }
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    if (!frame) {
        BOOL autoDelete = doc->m_bAutoDelete;
        // If the frame fails, its view may leave the list while it is torn down. With the flag on,
        // that would delete the document, and the delete below would be a second one.
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            delete doc;
            return nullptr;
        }
    }
    // OnNewDocument and OnOpenDocument may destroy the frame, so later steps test this handle
    // before they use the pointer.
    HWND hFrame = frame->m_hWnd;
    if (!lpszPathName) {
        // A document that stays after a refused new one keeps its title.
        const CString oldTitle = doc->GetTitle();
        SetDefaultTitle(doc);
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            // A document made for this call goes with its frame: when the last view leaves, it
            // deletes itself. A reused one stays open.
            if (created && IsWindow(hFrame))
                frame->DestroyWindow();
            else if (!created)
                doc->SetTitle(oldTitle);
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        // The flag is cleared so that, after a failure, a set flag can only come from the load
        // itself. If the old contents were not touched, the saved value is restored.
        BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(lpszPathName)) {
            if (created) {
                if (IsWindow(hFrame))
                    frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                doc->SetModifiedFlag(wasModified);
            } else {
                // The old contents are already gone, so the reused document becomes a new,
                // untitled one rather than showing a half-read file under the old name.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
            }
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    CWinApp* app = AfxGetApp();
    // Only a newly created document's frame can become the main window, and only if the
    // application has none yet.
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
